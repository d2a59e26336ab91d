#include "panesplitter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

PaneSplitter::PaneSplitter(QWidget* parent) : QSplitter(Qt::Vertical, parent) {
    setHandleWidth(kBarHeight);
    setOpaqueResize(false);
    setChildrenCollapsible(false);
}

int PaneSplitter::dragPosition(int wanted) const {
    const int maxUpper = qMax(kMinDrag, height() - handleWidth() - kMinLower);
    return qBound(kMinDrag, wanted, maxUpper);
}

int PaneSplitter::releasePosition(int wanted) const {
    const int shown = dragPosition(wanted);
    return shown <= kMinDrag ? kCollapsed : shown;
}

void PaneSplitter::placeBar(int upperHeight) {
    const int total = height() - handleWidth();
    setSizes({upperHeight, qMax(kMinLower, total - upperHeight)});
}

QSplitterHandle* PaneSplitter::createHandle() {
    return new PaneSplitterHandle(this);
}

PaneSplitterHandle::PaneSplitterHandle(PaneSplitter* parent)
    : QSplitterHandle(Qt::Vertical, parent), m_owner(parent) {
    setCursor(Qt::SizeVerCursor);
}

int PaneSplitterHandle::wantedFrom(QMouseEvent* event) const {
    // The upper pane's height if the bar's top followed the pointer.
    const QPoint inSplitter = mapTo(m_owner, event->position().toPoint());
    return inSplitter.y() - m_grabOffset;
}

void PaneSplitterHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_grabOffset = event->position().toPoint().y();
    m_owner->showDragLine(m_owner->dragPosition(wantedFrom(event)));
}

void PaneSplitterHandle::mouseMoveEvent(QMouseEvent* event) {
    if (m_grabOffset < 0)
        return;
    m_owner->showDragLine(m_owner->dragPosition(wantedFrom(event)));
}

void PaneSplitterHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (m_grabOffset < 0 || event->button() != Qt::LeftButton)
        return;
    const int rest = m_owner->releasePosition(wantedFrom(event));
    m_grabOffset = -1;
    m_owner->showDragLine(-1);
    m_owner->placeBar(rest);
}

void PaneSplitterHandle::paintEvent(QPaintEvent*) {
    // A bevelled bar.
    QPainter p(this);
    QStyleOptionFrame opt;
    opt.initFrom(this);
    opt.lineWidth = 1;
    opt.state |= QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_Frame, &opt, &p, this);
}
