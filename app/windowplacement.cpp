#include "windowplacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// The stored placement is a text anyone can edit. Qt's rectangles overflow on the extremes of
// 32 bits, and the window's back buffer follows its size: positions are kept to what a window
// system addresses (16 bits) and sizes to twice the virtual desktop, computed in 64 bits.
// A maximized frame hangs past the screen's edges and stays as stored, as does a window bigger
// than the screen while its title bar's buttons and its status bar are on one.
constexpr qint64 kLowestCoordinate = -32768;
constexpr qint64 kHighestCoordinate = 32767;

int coordinate(qint64 value) {
    return int(std::clamp(value, kLowestCoordinate, kHighestCoordinate));
}

int extent(qint64 value, int desktop) {
    return int(std::clamp(value, qint64(0), 2 * qint64(desktop)));
}

// The least of a title bar a screen must show for the window to be dragged from there, and the
// width its buttons take at its right end.
constexpr int kGrip = 100;
// The lowest pixels of the window a screen must show for its status bar to be read.
constexpr int kStatusBar = 20;

// Whether one screen shows at least `width` pixels across and half the height of `part`.
bool onAScreen(const QRect& part, int width, const QList<QScreen*>& screens) {
    for (const QScreen* screen : screens) {
        const QRect shown = part & screen->geometry();
        if (shown.height() >= (part.height() + 1) / 2 && shown.width() >= width)
            return true;
    }
    return false;
}

// Distance from `p` to `area` (0 inside), in 64 bits: the stored placement may be far out.
qint64 distance(QPoint p, const QRect& area) {
    const qint64 dx =
        std::max<qint64>({0, qint64(area.left()) - p.x(), p.x() - qint64(area.right())});
    const qint64 dy =
        std::max<qint64>({0, qint64(area.top()) - p.y(), p.y() - qint64(area.bottom())});
    return dx * dx + dy * dy;
}

QSize desktopSize(const QWidget* window) {
    const QScreen* screen = window->screen();
    return screen ? screen->virtualSize() : QSize(int(kHighestCoordinate), int(kHighestCoordinate));
}

} // namespace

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
    if (m_window->isMaximized() && m_window->screen()) {
        // What the maximized window covers of its screen. A window manager may change the
        // frame's margins as it maximizes (openbox drops the borders) after the new bounds
        // have arrived, and Qt reads them again only at the next change of bounds: the
        // client area plus the normal frame's margins would reach past the screen.
        const QRect covered = m_window->frameGeometry() & m_window->screen()->availableGeometry();
        if (!covered.isEmpty())
            return covered;
    }
    return m_window->frameGeometry();
}

void WindowPlacement::setLeft(int value) {
    QRect r = bounds();
    r.moveLeft(coordinate(value));
    apply(r);
}

void WindowPlacement::setTop(int value) {
    QRect r = bounds();
    r.moveTop(coordinate(value));
    apply(r);
}

void WindowPlacement::setWidth(int value) {
    QRect r = bounds();
    r.setWidth(extent(value, desktopSize(m_window).width()));
    apply(r);
}

void WindowPlacement::setHeight(int value) {
    QRect r = bounds();
    r.setHeight(extent(value, desktopSize(m_window).height()));
    apply(r);
}

QRect WindowPlacement::reachable(QRect outer) const {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return outer;
    int title = m_window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, m_window);
    if (m_exposed && m_window->windowHandle())
        title = std::max(title, m_window->windowHandle()->frameMargins().top());
    // Enough of the title bar on one screen to drag it: as stored, partly off-screen as a
    // maximized frame, unless the window is larger than that screen and its title bar's
    // buttons or its status bar are on none (a window dragged half off a screen stays so).
    const QRect bar(outer.left(), outer.top(), outer.width(), title);
    const int grip = std::min(outer.width(), kGrip);
    const QScreen* nearest = screens.front();
    for (const QScreen* screen : screens)
        if (distance(bar.center(), screen->geometry()) <
            distance(bar.center(), nearest->geometry()))
            nearest = screen;
    const QRect area = nearest->availableGeometry();
    if (onAScreen(bar, grip, screens)) {
        const QRect buttons(outer.right() + 1 - grip, outer.top(), grip, title);
        const QRect status(outer.left(), outer.bottom() + 1 - kStatusBar, outer.width(),
                           kStatusBar);
        const bool wide = outer.width() > area.width() && !onAScreen(buttons, grip / 2, screens);
        const bool tall = outer.height() > area.height() && !onAScreen(status, grip, screens);
        if (!wide && !tall)
            return outer;
    }
    // Otherwise the nearest screen takes it whole, as large as it may hold.
    QRect r(outer.topLeft(), outer.size().boundedTo(area.size()));
    r.moveLeft(std::clamp(r.left(), area.left(), area.right() + 1 - r.width()));
    r.moveTop(std::clamp(r.top(), area.top(), area.bottom() + 1 - r.height()));
    return r;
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

// On a busy X server the window manager may frame the window after it is first exposed, with
// margins Qt did not know yet when the bounds were applied: the frame then lands off by them.
// The bounds are applied again while the frame is not where it was put, unless something has
// placed the window since (the user, a maximize).
void WindowPlacement::settle(QRect wanted, int checks) {
    QTimer::singleShot(kSettleDelayMs, this, [this, wanted, checks] {
        if (m_pending != wanted || m_window->isMaximized() || m_window->isMinimized() ||
            m_window->isFullScreen() || !m_window->isVisible() ||
            m_window->frameGeometry() == wanted)
            return;
        apply(wanted);
        if (checks > 1)
            settle(wanted, checks - 1);
    });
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
        // A stored placement no screen shows the title bar of comes onto the nearest screen.
        apply(reachable(m_pending));
    } else if (event->type() == QEvent::Expose && !m_exposed && watched != m_window) {
        auto* handle = static_cast<QWindow*>(watched);
        if (handle->isExposed()) {
            m_exposed = true;
            apply(m_pending);
            settle(m_pending, kSettleChecks);
        }
    }
    return QObject::eventFilter(watched, event);
}
