#include "comparepdf.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace comparepdf {

namespace {

// Share of the table's width taken by each column, in the order of compare::Column.
constexpr double kWidths[compare::ColumnCount] = {0.06, 0.21,  0.045, 0.035, 0.055, 0.055, 0.055,
                                                  0.05, 0.055, 0.055, 0.055, 0.05,  0.08,  0.14};

struct Layout {
    QRectF page; // the printable area, in device units
    double columnX[compare::ColumnCount + 1];
    double padding = 0;
    double footer = 0; // height kept for the page number
};

QString headerText(int column) {
    QString title = compare::columnTitle(compare::Column(column));
    return title;
}

double cellHeight(const QFontMetricsF& metrics, const Layout& layout, int column,
                  const QString& text) {
    const double width = layout.columnX[column + 1] - layout.columnX[column] - 2 * layout.padding;
    const QRectF box = metrics.boundingRect(QRectF(0, 0, width, 1e9),
                                            Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    return box.height() + 2 * layout.padding;
}

void drawRow(QPainter& painter, const Layout& layout, double y, double height,
             const QStringList& cells, bool shaded) {
    const QRectF row(layout.page.left(), y, layout.page.width(), height);
    if (shaded)
        painter.fillRect(row, QColor(0xEE, 0xF2, 0xF7));
    for (int c = 0; c < compare::ColumnCount; ++c) {
        const QRectF cell(layout.columnX[c] + layout.padding, y + layout.padding,
                          layout.columnX[c + 1] - layout.columnX[c] - 2 * layout.padding,
                          height - 2 * layout.padding);
        const bool number =
            c >= compare::OldSector1Column && c <= compare::PercentOtherSectorColumn;
        painter.drawText(
            cell, Qt::TextWordWrap | Qt::AlignTop | (number ? Qt::AlignRight : Qt::AlignLeft),
            cells[c]);
    }
    painter.setPen(QColor(0xC0, 0xC0, 0xC0));
    painter.drawLine(QPointF(row.left(), row.bottom()), QPointF(row.right(), row.bottom()));
    painter.setPen(Qt::black);
}

} // namespace

QByteArray reportPdf(const compare::Report& report, const std::vector<compare::TableLine>& lines,
                     const QString& editions, const QString& summary, const QString& filter) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setResolution(300);
    pdf.setTitle(QStringLiteral("Comparaison de l'ancienne liste : %1").arg(editions));
    pdf.setCreator(QStringLiteral("Vantori"));
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                  QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));

    QPainter painter(&pdf);
    Layout layout;
    layout.page = QRectF(pdf.pageLayout().paintRectPixels(pdf.resolution()));
    layout.page.moveTo(0, 0);
    double x = layout.page.left();
    for (int c = 0; c < compare::ColumnCount; ++c) {
        layout.columnX[c] = x;
        x += kWidths[c] * layout.page.width();
    }
    layout.columnX[compare::ColumnCount] = layout.page.right();

    QFont cellFont(QStringLiteral("DejaVu Sans"));
    cellFont.setPointSizeF(7);
    QFont headFont = cellFont;
    headFont.setBold(true);
    QFont titleFont = cellFont;
    titleFont.setPointSizeF(14);
    titleFont.setBold(true);
    QFont textFont = cellFont;
    textFont.setPointSizeF(10);
    const QFontMetricsF cellMetrics(cellFont, &pdf);
    const QFontMetricsF headMetrics(headFont, &pdf);
    layout.padding = cellMetrics.height() * 0.25;
    layout.footer = cellMetrics.height() * 2.5;

    // The cells and heights of every line, then the pages they fill.
    QStringList titles;
    double headHeight = 0;
    for (int c = 0; c < compare::ColumnCount; ++c) {
        titles << headerText(c);
        headHeight = std::max(headHeight, cellHeight(headMetrics, layout, c, titles.back()));
    }
    std::vector<QStringList> cells;
    std::vector<double> heights;
    cells.reserve(lines.size());
    for (const compare::TableLine& line : lines) {
        QStringList row;
        double height = 0;
        for (int c = 0; c < compare::ColumnCount; ++c) {
            row << compare::cellText(report, line, compare::Column(c), compare::CellStyle::Display);
            height = std::max(height, cellHeight(cellMetrics, layout, c, row.back()));
        }
        cells.push_back(row);
        heights.push_back(height);
    }
    const QFontMetricsF titleMetrics(titleFont, &pdf);
    const QFontMetricsF textMetrics(textFont, &pdf);
    const int introLines = filter.isEmpty() ? 2 : 3;
    const double intro = titleMetrics.height() * 1.6 + textMetrics.height() * 1.3 * introLines;
    const double bottom = layout.page.bottom() - layout.footer;
    std::vector<std::size_t> pageStarts{0};
    double y = layout.page.top() + intro + headHeight;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (y + heights[i] > bottom &&
            y > layout.page.top() + headHeight + (pageStarts.size() == 1 ? intro : 0)) {
            pageStarts.push_back(i);
            y = layout.page.top() + headHeight;
        }
        y += heights[i];
    }

    const int pages = int(pageStarts.size());
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            pdf.newPage();
        y = layout.page.top();
        if (page == 0) {
            painter.setFont(titleFont);
            painter.drawText(QPointF(layout.page.left(), y + titleMetrics.ascent()),
                             QStringLiteral("Comparaison de l'ancienne liste avec la nouvelle "
                                            "nomenclature"));
            y += titleMetrics.height() * 1.6;
            painter.setFont(textFont);
            for (const QString& text : {editions, summary, filter}) {
                if (text.isEmpty())
                    continue;
                painter.drawText(QPointF(layout.page.left(), y + textMetrics.ascent()), text);
                y += textMetrics.height() * 1.3;
            }
        }
        painter.setFont(headFont);
        painter.fillRect(QRectF(layout.page.left(), y, layout.page.width(), headHeight),
                         QColor(0xD8, 0xE0, 0xEA));
        drawRow(painter, layout, y, headHeight, titles, false);
        y += headHeight;
        painter.setFont(cellFont);
        const std::size_t end = page + 1 < pages ? pageStarts[size_t(page) + 1] : lines.size();
        for (std::size_t i = pageStarts[size_t(page)]; i < end; ++i) {
            drawRow(painter, layout, y, heights[i], cells[i],
                    (i - pageStarts[size_t(page)]) % 2 == 1);
            y += heights[i];
        }
        painter.drawText(QRectF(layout.page.left(), bottom, layout.page.width(), layout.footer),
                         Qt::AlignRight | Qt::AlignBottom,
                         QStringLiteral("Page %1 / %2").arg(page + 1).arg(pages));
        painter.drawText(QRectF(layout.page.left(), bottom, layout.page.width(), layout.footer),
                         Qt::AlignLeft | Qt::AlignBottom, editions);
    }
    painter.end();
    buffer.close();
    return bytes;
}

} // namespace comparepdf
