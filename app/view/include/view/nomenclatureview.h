#pragma once

#include "view/pane.h"
#include "view/textgeometry.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QMenu>
#include <QPointer>

class QPainter;

#include <cstdint>

/// The nomenclature pane as a widget: a read-only view that paints the visible rows straight
/// from its TextBuffer, decoding only what it draws, so that it stays instant at any file size.
/// Owns the text, the caret and anchor of the selection, and the scroll position (first row
/// shown and pixel offset); holds no copy of the text in any other form.
class NomenclatureView : public QAbstractScrollArea, public NomenclaturePane {
    Q_OBJECT

public:
    /// An empty view with the pane's look (aqua background, Verdana 8 points).
    explicit NomenclatureView(QWidget* parent = nullptr);
    ~NomenclatureView() override;

    // NomenclaturePane
    /// This widget.
    QWidget* widget() override { return this; }
    /// Replaces the text; caret at 0, nothing selected, scrolled to the top, then a notification.
    void setText(TextBuffer text) override;
    /// The text shown.
    const TextBuffer& text() const override { return m_text; }
    /// Start of the selection (the smaller of anchor and caret).
    qsizetype selectionStart() const override;
    /// Length of the selection in positions (a line break counts two).
    qsizetype selectionLength() const override;
    /// Selects [start, start + length), caret at the end, and scrolls the caret into view.
    void setSelection(qsizetype start, qsizetype length) override;
    /// Scrolls as little as needed for the caret to be in view.
    void scrollToCaret() override;
    /// Gives the keyboard focus to the view.
    void giveFocus() override;
    /// Marks what the finder finds in the visible rows, and repaints.
    void setMarkFinder(MarkFinder finder) override;
    /// The marked stretches of the rows on screen, as painted.
    Marks visibleMarks() const;
    /// The background of marked stretches.
    static QColor markColor();

    /// The caret's position (the moving end of the selection).
    qsizetype caretPosition() const { return m_caret; }
    /// The fixed end of the selection.
    qsizetype anchorPosition() const { return m_anchor; }

    /// The menu shown on a right-click or the menu key (not owned; nullptr: none).
    void setContextMenu(QMenu* menu);
    /// The menu set by setContextMenu.
    QMenu* contextMenu() const { return m_menu; }

    /// Rows that fit entirely in the viewport (at least 1): the distance of Page Up and Down.
    int visibleLineCount() const;
    /// The cell of the character at `position` in viewport coordinates (at a line's end, a
    /// caret-wide cell); may lie outside the viewport.
    QRect characterRect(qsizetype position) const;
    /// The position nearest to `point` (viewport coordinates), never inside a line break.
    qsizetype positionAt(const QPoint& point) const;
    /// Distance between two tab stops, in pixels.
    qreal tabStopDistance() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class NomenclatureViewAccessible;
    using Fixed = TextGeometry::Fixed;
    struct PaintBatch;

    // Blank band inside the frame, on every side, as the pane has always had.
    static constexpr int kMargin = 2;

    qsizetype normalized(qsizetype position) const;
    // The marks of `line` between two of its columns.
    void marksOfRow(qsizetype line, qsizetype firstColumn, qsizetype endColumn, Marks& out) const;
    qsizetype lineLength(qsizetype line) const;
    qsizetype previousPosition(qsizetype position) const;
    qsizetype nextPosition(qsizetype position) const;
    qsizetype verticalMove(qsizetype lines);
    /// Where `key` moves the caret, or -1 for a key the pane does not take.
    qsizetype keyTarget(int key, bool shift, bool ctrl, bool* vertical);
    void wordAt(qsizetype position, qsizetype* start, qsizetype* end) const;
    qsizetype wordUnderPoint(const QPoint& point, qsizetype* end) const;

    void moveCaret(qsizetype position, bool extend);
    void select(qsizetype anchor, qsizetype caret);
    void ensureVisible(qsizetype position);
    void setTopLine(qsizetype line);
    void setHorizontalOffset(std::int64_t pixels);
    qsizetype maxTopLine() const;
    std::int64_t maxHorizontalOffset() const;
    void updateScrollBars();
    void updateFontMetrics();
    void startWidthPass();
    Fixed widestInGroup(qsizetype group, Fixed widest) const;
    void restartBlink();
    void autoScroll();

    // Painting (viewpaint.cpp): one row at a time into a batch of glyphs, then the batch.
    void paintRow(QPainter& painter, qsizetype row, PaintBatch& batch) const;
    qsizetype layoutRow(qsizetype line, qreal baseline, qsizetype* firstColumn,
                        PaintBatch& batch) const;
    void drawBatch(QPainter& painter, const PaintBatch& batch) const;

    TextBuffer m_text;
    TextGeometry m_geometry;
    qsizetype m_anchor = 0;
    qsizetype m_caret = 0;
    // Column kept by a run of Up/Down/Page moves, in characters; -1 when none runs.
    qsizetype m_goalColumn = -1;

    qsizetype m_topLine = 0;
    std::int64_t m_xOffset = 0; // pixels
    // Scroll bars count in these units so that their int ranges never overflow.
    std::int64_t m_lineUnit = 1;
    std::int64_t m_pixelUnit = 1;
    bool m_syncingBars = false;

    // Widest line in 1/64 pixel.
    Fixed m_contentWidth = 0;

    bool m_showSelection = false;
    bool m_caretOn = true;
    QBasicTimer m_blinkTimer;

    bool m_dragging = false;
    QPoint m_lastMousePos;
    QBasicTimer m_autoScrollTimer;

    QPointer<QMenu> m_menu;
    MarkFinder m_markFinder;
};
