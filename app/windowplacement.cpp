#include "windowplacement.h"

#include <QEvent>
#include <QMargins>
#include <QWidget>
#include <QWindow>

WindowPlacement::WindowPlacement(QWidget* window, QRect designBounds)
    : QObject(window), m_window(window), m_pending(designBounds) {
    apply(designBounds);
    watchWindow();
}

QRect WindowPlacement::bounds() const {
    if (!m_exposed)
        return m_pending;
    if (m_window->isMinimized()) {
        // The bounds it will have when restored.
        const QMargins m =
            m_window->windowHandle() ? m_window->windowHandle()->frameMargins() : QMargins();
        return m_window->normalGeometry().marginsAdded(m);
    }
    return m_window->frameGeometry();
}

void WindowPlacement::setLeft(int value) {
    QRect r = bounds();
    r.moveLeft(value);
    apply(r);
}

void WindowPlacement::setTop(int value) {
    QRect r = bounds();
    r.moveTop(value);
    apply(r);
}

void WindowPlacement::setWidth(int value) {
    QRect r = bounds();
    r.setWidth(value);
    apply(r);
}

void WindowPlacement::setHeight(int value) {
    QRect r = bounds();
    r.setHeight(value);
    apply(r);
}

void WindowPlacement::apply(QRect outer) {
    m_pending = outer;
    QMargins m;
    if (m_exposed && m_window->windowHandle())
        m = m_window->windowHandle()->frameMargins();
    // move() places the outer frame; resize() sets the client area.
    m_window->resize(qMax(1, outer.width() - m.left() - m.right()),
                     qMax(1, outer.height() - m.top() - m.bottom()));
    m_window->move(outer.topLeft());
}

void WindowPlacement::watchWindow() {
    m_window->installEventFilter(this);
    if (QWindow* handle = m_window->windowHandle())
        handle->installEventFilter(this);
}

bool WindowPlacement::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::WinIdChange) {
        if (QWindow* handle = m_window->windowHandle())
            handle->installEventFilter(this);
    } else if (watched == m_window && event->type() == QEvent::Show && !m_exposed) {
        if (QWindow* handle = m_window->windowHandle())
            handle->installEventFilter(this);
    } else if (event->type() == QEvent::Expose && !m_exposed && watched != m_window) {
        auto* handle = static_cast<QWindow*>(watched);
        if (handle->isExposed()) {
            m_exposed = true;
            apply(m_pending);
        }
    }
    return QObject::eventFilter(watched, event);
}
