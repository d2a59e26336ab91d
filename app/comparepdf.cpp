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

// One document being written: its fonts, its column layout, the measured lines and their pages.
class Document {
public:
    Document(QPdfWriter& pdf, const QStringList& intro)
        : m_pdf(pdf), m_intro(intro), m_cellFont(QStringLiteral("DejaVu Sans")) {
        m_cellFont.setPointSizeF(7);
        m_headFont = m_cellFont;
        m_headFont.setBold(true);
        m_titleFont = m_cellFont;
        m_titleFont.setPointSizeF(14);
        m_titleFont.setBold(true);
        m_textFont = m_cellFont;
        m_textFont.setPointSizeF(10);
        m_layout.page = QRectF(pdf.pageLayout().paintRectPixels(pdf.resolution()));
        m_layout.page.moveTo(0, 0);
        double x = m_layout.page.left();
        for (int c = 0; c < compare::ColumnCount; ++c) {
            m_layout.columnX[c] = x;
            x += kWidths[c] * m_layout.page.width();
        }
        m_layout.columnX[compare::ColumnCount] = m_layout.page.right();
        const QFontMetricsF cells(m_cellFont, &pdf);
        m_layout.padding = cells.height() * 0.25;
        m_layout.footer = cells.height() * 2.5;
    }

    // The cells and height of every line, then the first line of each page.
    void measure(const compare::Report& report, const std::vector<compare::TableLine>& lines) {
        const QFontMetricsF cells(m_cellFont, &m_pdf);
        const QFontMetricsF heads(m_headFont, &m_pdf);
        for (int c = 0; c < compare::ColumnCount; ++c) {
            m_titles << compare::columnTitle(compare::Column(c));
            m_headHeight = std::max(m_headHeight, cellHeight(heads, m_layout, c, m_titles.back()));
        }
        for (const compare::TableLine& line : lines) {
            QStringList row;
            double height = 0;
            for (int c = 0; c < compare::ColumnCount; ++c) {
                row << compare::cellText(report, line, compare::Column(c),
                                         compare::CellStyle::Display);
                height = std::max(height, cellHeight(cells, m_layout, c, row.back()));
            }
            m_cells.push_back(row);
            m_heights.push_back(height);
        }
        const double top = m_layout.page.top() + m_headHeight;
        double y = top + introHeight();
        for (std::size_t i = 0; i < m_heights.size(); ++i) {
            const bool pageHasLines = y > top + (m_pageStarts.size() == 1 ? introHeight() : 0);
            if (y + m_heights[i] > bottom() && pageHasLines) {
                m_pageStarts.push_back(i);
                y = top;
            }
            y += m_heights[i];
        }
    }

    void draw(const QString& footer) {
        QPainter painter(&m_pdf);
        const int pages = int(m_pageStarts.size());
        for (int page = 0; page < pages; ++page) {
            if (page > 0)
                m_pdf.newPage();
            double y = m_layout.page.top();
            if (page == 0)
                y = drawIntro(painter, y);
            painter.setFont(m_headFont);
            painter.fillRect(QRectF(m_layout.page.left(), y, m_layout.page.width(), m_headHeight),
                             QColor(0xD8, 0xE0, 0xEA));
            drawRow(painter, m_layout, y, m_headHeight, m_titles, false);
            y += m_headHeight;
            painter.setFont(m_cellFont);
            const std::size_t first = m_pageStarts[size_t(page)];
            const std::size_t end =
                page + 1 < pages ? m_pageStarts[size_t(page) + 1] : m_cells.size();
            for (std::size_t i = first; i < end; ++i) {
                drawRow(painter, m_layout, y, m_heights[i], m_cells[i], (i - first) % 2 == 1);
                y += m_heights[i];
            }
            const QRectF foot(m_layout.page.left(), bottom(), m_layout.page.width(),
                              m_layout.footer);
            painter.drawText(foot, Qt::AlignRight | Qt::AlignBottom,
                             QStringLiteral("Page %1 / %2").arg(page + 1).arg(pages));
            painter.drawText(foot, Qt::AlignLeft | Qt::AlignBottom, footer);
        }
    }

private:
    double bottom() const { return m_layout.page.bottom() - m_layout.footer; }

    double introHeight() const {
        const QFontMetricsF title(m_titleFont, &m_pdf);
        const QFontMetricsF text(m_textFont, &m_pdf);
        return title.height() * 1.6 + text.height() * 1.3 * double(m_intro.size() - 1);
    }

    // The title, then the editions, the summary and the filter; returns where the table starts.
    double drawIntro(QPainter& painter, double y) const {
        const QFontMetricsF title(m_titleFont, &m_pdf);
        const QFontMetricsF text(m_textFont, &m_pdf);
        painter.setFont(m_titleFont);
        painter.drawText(QPointF(m_layout.page.left(), y + title.ascent()), m_intro.front());
        y += title.height() * 1.6;
        painter.setFont(m_textFont);
        for (qsizetype i = 1; i < m_intro.size(); ++i) {
            painter.drawText(QPointF(m_layout.page.left(), y + text.ascent()), m_intro[i]);
            y += text.height() * 1.3;
        }
        return y;
    }

    QPdfWriter& m_pdf;
    QStringList m_intro;
    QFont m_cellFont, m_headFont, m_titleFont, m_textFont;
    Layout m_layout;
    QStringList m_titles;
    double m_headHeight = 0;
    std::vector<QStringList> m_cells;
    std::vector<double> m_heights;
    std::vector<std::size_t> m_pageStarts{0};
};

} // namespace

QByteArray reportPdf(const compare::Report& report, const std::vector<compare::TableLine>& lines,
                     const QString& editions, const QString& summary, const QString& filter) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(300);
        pdf.setTitle(QStringLiteral("Comparaison de l'ancienne liste : %1").arg(editions));
        pdf.setCreator(QStringLiteral("Vantori"));
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                      QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
        QStringList intro{
            QStringLiteral("Comparaison de l'ancienne liste avec la nouvelle nomenclature"),
            editions, summary};
        if (!filter.isEmpty())
            intro << filter;
        Document document(pdf, intro);
        document.measure(report, lines);
        document.draw(editions);
    }
    buffer.close();
    return bytes;
}

} // namespace comparepdf
