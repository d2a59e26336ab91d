#pragma once

#include <QSplitter>
#include <QSplitterHandle>

/// The bar between the old-list pane and the nomenclature pane. While it is dragged a line
/// shows where it will go; on release the upper pane takes the new height, kept at least
/// kMinDrag pixels high, and a drag ending at kMinDrag or less collapses it to kCollapsed.
class PaneSplitter : public QSplitter {
    Q_OBJECT
public:
    static constexpr int kMinDrag = 30;
    static constexpr int kCollapsed = 3;
    static constexpr int kBarHeight = 10;
    /// The lower pane keeps at least this many pixels.
    static constexpr int kMinLower = 6;
    /// The old list's height in the window's design.
    static constexpr int kDefaultUpper = 176;

    explicit PaneSplitter(QWidget* parent = nullptr);

    /// Where a drag to `wanted` (the upper pane's height) shows its line.
    int dragPosition(int wanted) const;
    /// Where the bar comes to rest after a drag released at `wanted`.
    int releasePosition(int wanted) const;
    /// Shows or hides the line of a drag in progress (a negative position hides it).
    void showDragLine(int position) { setRubberBand(position); }
    /// Gives the upper pane `height` pixels and the lower pane the rest.
    void placeBar(int height);

protected:
    QSplitterHandle* createHandle() override;
};

/// The bar's handle: drags with a line instead of moving the panes, then applies the rule.
class PaneSplitterHandle : public QSplitterHandle {
    Q_OBJECT
public:
    explicit PaneSplitterHandle(PaneSplitter* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int wantedFrom(QMouseEvent* event) const;
    PaneSplitter* m_owner;
    int m_grabOffset = -1; // pointer's offset inside the bar while dragging, -1 when idle
};
