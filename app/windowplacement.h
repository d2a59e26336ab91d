#pragma once

#include "settings/FonctionsINI.h"

#include <QObject>
#include <QRect>

class QWidget;

/// The main window's outer bounds (frame and title bar included) for the placement store.
/// Frame margins are known only once the window is mapped: until then the bounds are kept
/// aside and applied, exactly, when the window is first exposed. Bounds that would leave the
/// title bar, its buttons or the status bar on no screen are brought onto the nearest one when
/// the window is first shown. A maximized window's bounds are what it covers of its screen.
class WindowPlacement : public QObject, public PlacedWindow {
public:
    WindowPlacement(QWidget* window, QRect designBounds);

    int left() const override { return bounds().left(); }
    int top() const override { return bounds().top(); }
    int width() const override { return bounds().width(); }
    int height() const override { return bounds().height(); }
    void setLeft(int value) override;
    void setTop(int value) override;
    void setWidth(int value) override;
    void setHeight(int value) override;

    /// The outer bounds: what the window has once shown, else what it is to have.
    QRect bounds() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// `outer`, or, when no screen would show enough of its title bar to drag it, its buttons
    /// or its status bar, the same size (as much as fits) on the nearest screen.
    QRect reachable(QRect outer) const;
    void apply(QRect outer);
    void watchWindow();
    void settle(QRect wanted, int checks);
    static constexpr int kSettleChecks = 4;
    static constexpr int kSettleDelayMs = 250;

    QWidget* m_window;
    QRect m_pending; // outer bounds wanted before the window is mapped
    bool m_exposed = false;
};
