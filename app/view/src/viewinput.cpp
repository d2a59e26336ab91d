// The nomenclature view's keyboard, mouse and focus: caret moves and selection by key, click,
// drag (scrolling while outside the pane), double-click on a word, the pop-up menu.

#include "view/nomenclatureview.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include <algorithm>

namespace {

constexpr int kAutoScrollInterval = 50; // ms

} // namespace

void NomenclatureView::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (mods & (Qt::AltModifier | Qt::MetaModifier)) {
        event->ignore();
        return;
    }
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    if (ctrl && !shift && event->key() == Qt::Key_A) {
        m_goalColumn = -1;
        select(0, m_text.size());
        return;
    }

    const int key = event->key();
    // Ctrl goes only with Home and End: other Ctrl keys belong to the window's shortcuts.
    if (ctrl && key != Qt::Key_Home && key != Qt::Key_End) {
        event->ignore();
        return;
    }
    bool vertical = false;
    const qsizetype target = keyTarget(key, shift, ctrl, &vertical);
    if (target < 0) {
        event->ignore();
        return;
    }
    if (!vertical)
        m_goalColumn = -1;
    moveCaret(target, shift);
    event->accept();
}

qsizetype NomenclatureView::keyTarget(int key, bool shift, bool ctrl, bool* vertical) {
    const qsizetype line = m_text.lineOf(m_caret);
    switch (key) {
    case Qt::Key_Left:
        // Without Shift an arrow first collapses a selection onto its side.
        return !shift && m_anchor != m_caret ? selectionStart() : previousPosition(m_caret);
    case Qt::Key_Right:
        return !shift && m_anchor != m_caret ? selectionStart() + selectionLength()
                                             : nextPosition(m_caret);
    case Qt::Key_Up:
    case Qt::Key_Down:
        *vertical = true;
        return verticalMove(key == Qt::Key_Up ? -1 : 1);
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        const int rows = visibleLineCount();
        const int sign = key == Qt::Key_PageUp ? -1 : 1;
        *vertical = true;
        const qsizetype target = verticalMove(sign * rows);
        // The page turns with the caret, so the caret keeps its row on the screen.
        setTopLine(m_topLine + sign * rows);
        return target;
    }
    case Qt::Key_Home:
        return ctrl ? 0 : m_text.lineStart(line);
    case Qt::Key_End:
        return ctrl ? m_text.size() : m_text.lineEnd(line);
    default:
        return -1;
    }
}

void NomenclatureView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    m_goalColumn = -1;
    m_dragging = true;
    m_lastMousePos = event->position().toPoint();
    moveCaret(positionAt(m_lastMousePos), event->modifiers() & Qt::ShiftModifier);
}

void NomenclatureView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging || !(event->buttons() & Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    m_lastMousePos = event->position().toPoint();
    const QRect inner = viewport()->rect().adjusted(kMargin, kMargin, -kMargin - 1, -kMargin - 1);
    if (inner.contains(m_lastMousePos)) {
        m_autoScrollTimer.stop();
        moveCaret(positionAt(m_lastMousePos), true);
    } else {
        // Outside the text the selection follows the edge while the timer scrolls on.
        if (!m_autoScrollTimer.isActive())
            m_autoScrollTimer.start(kAutoScrollInterval, this);
        autoScroll();
    }
}

void NomenclatureView::autoScroll() {
    const QRect inner = viewport()->rect().adjusted(kMargin, kMargin, -kMargin - 1, -kMargin - 1);
    const QPoint p = m_lastMousePos;
    const int lineHeight = m_geometry.lineHeight();
    // The farther out the mouse, the faster the scroll.
    qsizetype lines = 0;
    if (p.y() < inner.top())
        lines = -(1 + (inner.top() - p.y()) / lineHeight);
    else if (p.y() > inner.bottom())
        lines = 1 + (p.y() - inner.bottom()) / lineHeight;
    qint64 pixels = 0;
    if (p.x() < inner.left())
        pixels = -(lineHeight + (inner.left() - p.x()));
    else if (p.x() > inner.right())
        pixels = lineHeight + (p.x() - inner.right());
    setTopLine(m_topLine + lines);
    setHorizontalOffset(m_xOffset + pixels);
    const QPoint edge(std::clamp(p.x(), inner.left(), inner.right()),
                      std::clamp(p.y(), inner.top(), inner.bottom()));
    select(m_anchor, positionAt(edge));
}

void NomenclatureView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    m_autoScrollTimer.stop();
}

void NomenclatureView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    m_goalColumn = -1;
    m_dragging = false;
    qsizetype end = 0;
    const qsizetype start = wordUnderPoint(event->position().toPoint(), &end);
    select(start, end);
    ensureVisible(m_caret);
}

void NomenclatureView::contextMenuEvent(QContextMenuEvent* event) {
    if (!m_menu) {
        event->ignore();
        return;
    }
    QPoint at = event->globalPos();
    if (event->reason() != QContextMenuEvent::Mouse)
        at = viewport()->mapToGlobal(characterRect(m_caret).bottomLeft());
    m_menu->exec(at);
    event->accept();
}

void NomenclatureView::setContextMenu(QMenu* menu) {
    m_menu = menu;
}

void NomenclatureView::giveFocus() {
    setFocus(Qt::OtherFocusReason);
}

void NomenclatureView::focusInEvent(QFocusEvent* event) {
    m_showSelection = true;
    restartBlink();
    viewport()->update();
    QAbstractScrollArea::focusInEvent(event);
}

void NomenclatureView::focusOutEvent(QFocusEvent* event) {
    // Our own pop-up menu takes the focus for a moment: the selection stays shown under it.
    if (event->reason() != Qt::PopupFocusReason) {
        m_showSelection = false;
        m_dragging = false;
        m_autoScrollTimer.stop();
        restartBlink();
        viewport()->update();
    }
    QAbstractScrollArea::focusOutEvent(event);
}
