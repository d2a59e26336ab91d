// Painting of the nomenclature view: only the visible rows, straight from the text buffer. Each
// row is laid out into a batch of glyphs (plain and selected apart), its selection band and the
// caret are painted on the way, and the batch is drawn in two glyph runs at the end.

#include "view/nomenclatureview.h"

#include <QGlyphRun>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

/// What the rows of one paint share: the visible range of content x, the selection, and the
/// glyphs gathered so far.
struct NomenclatureView::PaintBatch {
    Fixed left = 0;  // content x (1/64 pixel) of the viewport's left edge
    Fixed right = 0; // and of its right edge
    int width = 0;
    qsizetype selStart = 0;
    qsizetype selEnd = 0;
    bool showSelection = false;
    QColor highlight;
    Fixed breakWidth = 0;

    QList<quint32> glyphs;
    QList<QPointF> positions;
    QList<quint32> selectedGlyphs;
    QList<QPointF> selectedPositions;
    std::vector<Fixed> xs; // x of each visited column of the current row, and of the next
    QRectF caret;

    qreal toViewX(Fixed x) const { return qreal(x - left) / TextGeometry::kUnit; }
};

void NomenclatureView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect area = event->rect();
    painter.fillRect(area, palette().color(QPalette::Base));
    const QRect inner = viewport()->rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
    painter.setClipRect(inner & area);

    PaintBatch batch;
    batch.width = viewport()->width();
    batch.left = Fixed(m_xOffset - kMargin) * TextGeometry::kUnit;
    batch.right = batch.left + Fixed(batch.width) * TextGeometry::kUnit;
    batch.selStart = selectionStart();
    batch.selEnd = batch.selStart + selectionLength();
    batch.showSelection = m_showSelection && batch.selStart != batch.selEnd;
    batch.highlight = palette().color(QPalette::Highlight);
    batch.breakWidth = m_geometry.advance(0, ' ');

    const int lineHeight = m_geometry.lineHeight();
    const qsizetype firstRow = std::max(0, (area.top() - kMargin) / lineHeight);
    const qsizetype lastRow = std::max(0, (area.bottom() - kMargin) / lineHeight);
    for (qsizetype row = firstRow; row <= lastRow && m_topLine + row < m_text.lineCount(); ++row)
        paintRow(painter, row, batch);
    drawBatch(painter, batch);
}

// Lays out the visible columns of `line` into the batch; returns the column after the last one
// laid out, sets `firstColumn`, and leaves batch.xs holding x of every column in between.
qsizetype NomenclatureView::layoutRow(qsizetype line, qreal baseline, qsizetype* firstColumn,
                                      PaintBatch& batch) const {
    const qsizetype start = m_text.lineStart(line);
    const qsizetype length = lineLength(line);
    const auto* chars = reinterpret_cast<const unsigned char*>(m_text.data() + start);
    const bool rowSelected =
        batch.showSelection && batch.selStart <= start + length && batch.selEnd > start;
    const qsizetype a = std::clamp<qsizetype>(batch.selStart - start, 0, length);
    const qsizetype b = std::clamp<qsizetype>(batch.selEnd - start, 0, length);

    Fixed x = 0;
    *firstColumn = m_geometry.columnAt(line, std::max<Fixed>(0, batch.left), &x);
    batch.xs.clear();
    qsizetype column = *firstColumn;
    while (column < length && x < batch.right) {
        batch.xs.push_back(x);
        const unsigned char byte = chars[column];
        if (byte != ' ' && byte != '\t') {
            const bool selected = rowSelected && column >= a && column < b;
            (selected ? batch.selectedGlyphs : batch.glyphs).push_back(m_geometry.glyph(byte));
            (selected ? batch.selectedPositions : batch.positions)
                .push_back(QPointF(batch.toViewX(x), baseline));
        }
        x = m_geometry.advance(x, byte);
        ++column;
    }
    batch.xs.push_back(x);
    return column;
}

// One row: its glyphs into the batch, its selection band painted, the caret noted.
void NomenclatureView::paintRow(QPainter& painter, qsizetype row, PaintBatch& batch) const {
    const qsizetype line = m_topLine + row;
    const int lineHeight = m_geometry.lineHeight();
    const int top = kMargin + int(row) * lineHeight;
    const qsizetype start = m_text.lineStart(line);
    const qsizetype length = lineLength(line);

    qsizetype firstColumn = 0;
    const qsizetype lastColumn = layoutRow(line, top + m_geometry.ascent(), &firstColumn, batch);
    const auto viewXOf = [&](qsizetype c) -> qreal {
        if (c < firstColumn)
            return -1;
        if (c > lastColumn)
            return batch.width + 1;
        return batch.toViewX(batch.xs[size_t(c - firstColumn)]);
    };

    // The marked stretches under the selection: the other occurrences of a search.
    Marks marks;
    marksOfRow(line, firstColumn, lastColumn, marks);
    for (const auto& [markStart, markEnd] : marks) {
        const qreal x0 = viewXOf(std::clamp<qsizetype>(markStart - start, 0, length));
        const qreal x1 = viewXOf(std::clamp<qsizetype>(markEnd - start, 0, length));
        if (x1 > x0)
            painter.fillRect(QRectF(x0, top, x1 - x0, lineHeight), markColor());
    }

    // The selected columns of this row, [a, b), and whether its line break is selected.
    const bool rowSelected =
        batch.showSelection && batch.selStart <= start + length && batch.selEnd > start;
    if (rowSelected) {
        const qsizetype a = std::clamp<qsizetype>(batch.selStart - start, 0, length);
        const qsizetype b = std::clamp<qsizetype>(batch.selEnd - start, 0, length);
        const bool breakSelected = line + 1 < m_text.lineCount() && batch.selEnd > start + length;
        const qreal x0 = viewXOf(a);
        qreal x1 = viewXOf(b);
        if (breakSelected && b == length && lastColumn == length)
            x1 += qreal(batch.breakWidth) / TextGeometry::kUnit;
        if (x1 > x0)
            painter.fillRect(QRectF(x0, top, x1 - x0, lineHeight), batch.highlight);
    }
    if (m_showSelection && m_caretOn && m_text.lineOf(m_caret) == line) {
        const qsizetype c = m_caret - start;
        if (c >= firstColumn && c <= lastColumn)
            batch.caret = QRectF(std::floor(viewXOf(c)), top, 1, lineHeight);
    }
}

// The gathered glyphs in two runs (plain, then selected), then the caret over them.
void NomenclatureView::drawBatch(QPainter& painter, const PaintBatch& batch) const {
    const auto draw = [&](const QList<quint32>& ids, const QList<QPointF>& at,
                          const QColor& color) {
        if (ids.isEmpty())
            return;
        QGlyphRun run;
        run.setRawFont(m_geometry.rawFont());
        run.setGlyphIndexes(ids);
        run.setPositions(at);
        painter.setPen(color);
        painter.drawGlyphRun(QPointF(0, 0), run);
    };
    draw(batch.glyphs, batch.positions, palette().color(QPalette::Text));
    draw(batch.selectedGlyphs, batch.selectedPositions, palette().color(QPalette::HighlightedText));
    if (!batch.caret.isNull())
        painter.fillRect(batch.caret, palette().color(QPalette::Text));
}
