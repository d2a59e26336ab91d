#include "separateur.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

Separateur::Separateur(QWidget* parent) : QSplitter(Qt::Vertical, parent)
{
    setHandleWidth(kBarHeight);
    setOpaqueResize(false);
    setChildrenCollapsible(false);
}

int Separateur::dragPosition(int wanted) const
{
    const int maxUpper = qMax(kMinDrag, height() - handleWidth() - kMinLower);
    return qBound(kMinDrag, wanted, maxUpper);
}

int Separateur::releasePosition(int wanted) const
{
    const int shown = dragPosition(wanted);
    return shown <= kMinDrag ? kCollapsed : shown;
}

void Separateur::placeBar(int upperHeight)
{
    const int total = height() - handleWidth();
    setSizes({upperHeight, qMax(kMinLower, total - upperHeight)});
}

QSplitterHandle* Separateur::createHandle()
{
    return new PoigneeSeparateur(this);
}

PoigneeSeparateur::PoigneeSeparateur(Separateur* parent)
    : QSplitterHandle(Qt::Vertical, parent), m_owner(parent)
{
    setCursor(Qt::SizeVerCursor);
}

int PoigneeSeparateur::wantedFrom(QMouseEvent* event) const
{
    // The upper pane's height if the bar's top followed the pointer.
    const QPoint inSplitter = mapTo(m_owner, event->position().toPoint());
    return inSplitter.y() - m_grabOffset;
}

void PoigneeSeparateur::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_grabOffset = event->position().toPoint().y();
    m_owner->showDragLine(m_owner->dragPosition(wantedFrom(event)));
}

void PoigneeSeparateur::mouseMoveEvent(QMouseEvent* event)
{
    if (m_grabOffset < 0)
        return;
    m_owner->showDragLine(m_owner->dragPosition(wantedFrom(event)));
}

void PoigneeSeparateur::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_grabOffset < 0 || event->button() != Qt::LeftButton)
        return;
    const int rest = m_owner->releasePosition(wantedFrom(event));
    m_grabOffset = -1;
    m_owner->showDragLine(-1);
    m_owner->placeBar(rest);
}

void PoigneeSeparateur::paintEvent(QPaintEvent*)
{
    // A bevelled bar.
    QPainter p(this);
    QStyleOptionFrame opt;
    opt.initFrom(this);
    opt.lineWidth = 1;
    opt.state |= QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_Frame, &opt, &p, this);
}
