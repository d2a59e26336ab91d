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

struct Layout {
    QRectF page; // the printable area, in device units
    double columnX[compare::ColumnCount + 1];
    double padding = 0;
    double footer = 0; // height kept for the page number
};

// The tariff columns: amounts, whose width they take; a text there (« Non pris en charge »)
// wraps instead.
bool isTariffColumn(int column) {
    return column >= compare::OldSector1Column && column <= compare::PercentOtherSectorColumn;
}

double cellHeight(const QFontMetricsF& metrics, const Layout& layout, int column,
                  const QString& text) {
    const double width = layout.columnX[column + 1] - layout.columnX[column] - 2 * layout.padding;
    // Most cells hold one line: measuring the wrap of each would cost most of the export.
    if (!text.contains(u'\n') && metrics.horizontalAdvance(text) <= width)
        return metrics.height() + 2 * layout.padding;
    const QRectF box = metrics.boundingRect(QRectF(0, 0, width, 1e9),
                                            Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    return box.height() + 2 * layout.padding;
}

// The narrowest width that writes `text` on at most two lines, cut at a blank (or where it
// holds a line break).
double twoLineWidth(const QFontMetricsF& metrics, const QString& text) {
    if (text.contains(u'\n')) {
        double widest = 0;
        for (const QString& line : text.split(u'\n'))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        return widest;
    }
    double best = metrics.horizontalAdvance(text);
    for (qsizetype i = text.indexOf(u' '); i >= 0; i = text.indexOf(u' ', i + 1))
        best = std::min(best, std::max(metrics.horizontalAdvance(text.left(i)),
                                       metrics.horizontalAdvance(text.mid(i + 1))));
    return best;
}

// Each column as wide as its widest cell and its title on two lines; the label and the other
// changes share what is left, the other changes no wider than they need. Longer states wrap at
// their commas, texts in the tariff columns at their blanks.
void fitColumns(Layout& layout, const QFontMetricsF& cells, const QFontMetricsF& heads,
                const QStringList& titles, const std::vector<QStringList>& rows) {
    double want[compare::ColumnCount];
    for (int c = 0; c < compare::ColumnCount; ++c)
        want[c] = twoLineWidth(heads, titles[c]);
    for (const QStringList& row : rows) {
        for (int c = 0; c < compare::ColumnCount; ++c) {
            if (c == compare::StateColumn) {
                for (const QString& part : row[c].split(QStringLiteral(", ")))
                    want[c] = std::max(want[c], cells.horizontalAdvance(part + u','));
            } else if (!row[c].isEmpty() && !(isTariffColumn(c) && row[c].size() > 10)) {
                want[c] = std::max(want[c], cells.horizontalAdvance(row[c]));
            }
        }
    }
    // A column no line fills takes no width (« Autres changements » mostly).
    const auto othersUsed = std::count_if(rows.begin(), rows.end(), [](const QStringList& row) {
        return !row[compare::OtherChangesColumn].isEmpty();
    });
    if (othersUsed == 0)
        want[compare::OtherChangesColumn] = -2 * layout.padding;
    const double total = layout.page.width();
    double fixed = 0;
    for (int c = 0; c < compare::ColumnCount; ++c) {
        want[c] += 2 * layout.padding;
        if (c != compare::LabelColumn && c != compare::OtherChangesColumn)
            fixed += want[c];
    }
    // What the fixed columns leave, the label keeping at least a fifth of the page (on a page
    // too narrow for that, the fixed columns shrink).
    const double left = std::max(total - fixed, total / 5);
    // The other changes take up to half of it when a tenth of the lines or more hold some, a
    // fifth when fewer do: the few long ones wrap rather than widen every page.
    const bool fewOthers = std::size_t(othersUsed) * 10 < rows.size();
    const double others = std::min(want[compare::OtherChangesColumn], left / (fewOthers ? 5 : 2));
    const double label = left - others;
    const double scale = (total - left) / std::max(1.0, fixed);
    double x = layout.page.left();
    for (int c = 0; c < compare::ColumnCount; ++c) {
        layout.columnX[c] = x;
        x += c == compare::LabelColumn          ? label
             : c == compare::OtherChangesColumn ? others
                                                : want[c] * std::min(1.0, scale);
    }
    layout.columnX[compare::ColumnCount] = x;
}

void drawRow(QPainter& painter, const Layout& layout, double y, double height,
             const QStringList& cells, bool shaded) {
    const QRectF row(layout.page.left(), y, layout.page.width(), height);
    if (shaded)
        painter.fillRect(row, QColor(0xEE, 0xF2, 0xF7));
    for (int c = 0; c < compare::ColumnCount; ++c) {
        if (layout.columnX[c + 1] - layout.columnX[c] <= 2 * layout.padding)
            continue; // a column without width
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

// Lines a label takes at most on the page; the CSV holds it whole.
constexpr int kLabelLines = 3;

// `text` cut to `lines` lines of `width`, an ellipsis at the cut (the longest prefix that fits,
// by halving).
QString cutToLines(const QFontMetricsF& metrics, double width, const QString& text, int lines) {
    const double most = metrics.height() * lines + 0.5;
    const auto height = [&](const QString& t) {
        return metrics.boundingRect(QRectF(0, 0, width, 1e9), Qt::TextWordWrap, t).height();
    };
    if (height(text) <= most)
        return text;
    qsizetype low = 0;
    qsizetype high = text.size();
    while (high - low > 1) {
        const qsizetype mid = (low + high) / 2;
        (height(text.left(mid).trimmed() + u'…') <= most ? low : high) = mid;
    }
    return text.left(low).trimmed() + u'…';
}

bool tell(const Progress& progress, std::size_t done, std::size_t total) {
    return !progress || progress(int(total == 0 ? 100 : done * 100 / total));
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
        const QFontMetricsF cells(m_cellFont, &pdf);
        m_layout.padding = cells.height() * 0.25;
        m_layout.footer = cells.height() * 2.5;
    }

    // The cells and height of every line, then the first line of each page.
    // False when the progress asked to stop.
    bool measure(const compare::Report& report, const std::vector<compare::TableLine>& lines,
                 const Progress& progress) {
        const QFontMetricsF cells(m_cellFont, &m_pdf);
        const QFontMetricsF heads(m_headFont, &m_pdf);
        for (int c = 0; c < compare::ColumnCount; ++c)
            m_titles << compare::columnShortTitle(compare::Column(c));
        m_cells.reserve(lines.size());
        for (const compare::TableLine& line : lines) {
            if (m_cells.size() % 512 == 511 && !tell(progress, m_cells.size(), lines.size() * 3))
                return false;
            QStringList row;
            for (int c = 0; c < compare::ColumnCount; ++c)
                row << compare::cellText(report, line, compare::Column(c),
                                         compare::CellStyle::Display);
            m_cells.push_back(row);
        }
        fitColumns(m_layout, cells, heads, m_titles, m_cells);
        const double labelWidth = m_layout.columnX[compare::LabelColumn + 1] -
                                  m_layout.columnX[compare::LabelColumn] - 2 * m_layout.padding;
        for (QStringList& row : m_cells) {
            QString& label = row[compare::LabelColumn];
            if (cells.horizontalAdvance(label) > labelWidth * (kLabelLines - 1))
                label = cutToLines(cells, labelWidth, label, kLabelLines);
        }
        for (int c = 0; c < compare::ColumnCount; ++c)
            m_headHeight = std::max(m_headHeight, cellHeight(heads, m_layout, c, m_titles[c]));
        const double oneLine = cells.height() + 2 * m_layout.padding;
        m_heights.reserve(m_cells.size());
        for (const QStringList& row : m_cells) {
            double height = oneLine;
            for (int c = 0; c < compare::ColumnCount; ++c)
                height = std::max(height, cellHeight(cells, m_layout, c, row[c]));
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
        return true;
    }

    // False when the progress asked to stop.
    bool draw(const QString& footer, const Progress& progress) {
        QPainter painter(&m_pdf);
        const int pages = int(m_pageStarts.size());
        for (int page = 0; page < pages; ++page) {
            // Drawing takes about two thirds of the time.
            if (!tell(progress, m_cells.size() + 2 * m_pageStarts[size_t(page)],
                      m_cells.size() * 3))
                return false;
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
        return true;
    }

    Laid laid() const {
        Laid out;
        const double width = m_layout.page.width();
        for (int c = 0; c < compare::ColumnCount; ++c)
            out.columnShares.push_back((m_layout.columnX[c + 1] - m_layout.columnX[c]) / width);
        for (const QStringList& row : m_cells)
            out.labels << row[compare::LabelColumn];
        out.pages = int(m_pageStarts.size());
        return out;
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

void setUp(QPdfWriter& pdf, const QString& editions) {
    pdf.setResolution(300);
    pdf.setTitle(QStringLiteral("Comparaison de l'ancienne liste\u00A0: %1").arg(editions));
    pdf.setCreator(QStringLiteral("Vantori"));
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                  QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
}

QStringList introOf(const QString& editions, const QString& summary, const QString& filter) {
    QStringList intro{
        QStringLiteral("Comparaison de l'ancienne liste avec la nouvelle nomenclature"), editions,
        summary,
        QStringLiteral("s. 1\u00A0: secteur 1 / adhérent OPTAM\u00A0; hors s. 1\u00A0: hors "
                       "secteur 1 / hors adhérent OPTAM")};
    if (!filter.isEmpty())
        intro << filter;
    return intro;
}

} // namespace

Laid layOut(const compare::Report& report, const std::vector<compare::TableLine>& lines) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    setUp(pdf, {});
    Document document(pdf, introOf({}, {}, {}));
    document.measure(report, lines, {});
    return document.laid();
}

QByteArray reportPdf(const compare::Report& report, const std::vector<compare::TableLine>& lines,
                     const QString& editions, const QString& summary, const QString& filter,
                     const Progress& progress) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        setUp(pdf, editions);
        Document document(pdf, introOf(editions, summary, filter));
        if (!document.measure(report, lines, progress) || !document.draw(editions, progress))
            return {};
    }
    buffer.close();
    return bytes;
}

} // namespace comparepdf
