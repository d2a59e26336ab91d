/*
 * Shows a result list that is still growing as a four-column table, and paints the search hits in
 * bold. The list's rows come in two runs, front then rest, and both can grow; the model remembers
 * how many of each it has announced and update inserts the difference. Cell texts are decoded on
 * demand, those of an act being cached by unit, while hits are searched when the delegate asks for
 * them through HitsRole. The list is borrowed: setList has to detach it before its owner destroys
 * it.
 */
#include "resultlistmodel.h"

#include "ccam/ccamtext.h"
#include "text/cp1252.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace {

// The most characters a Texte cell shows and copies: a whole note, not a line of megabytes.
constexpr qsizetype kShownChars = 2000;
// Cells kept of the acts shown; dropped all at once beyond.
constexpr std::size_t kCachedUnits = 4096;
// The mark of an act's own code row, before its code.
const QString kOwnMark = QStringLiteral("▸ ");

QString decoded(std::string_view bytes) {
    return cp1252::decode(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

} // namespace

// A null list gives an empty table. The cache is cleared because its unit numbers belong to the
// previous list's index.
void ResultListModel::setList(const results::ResultList* list,
                              std::shared_ptr<SearchSession> session) {
    beginResetModel();
    m_list = list;
    m_session = std::move(session);
    m_front = list ? int(list->frontCount()) : 0;
    m_rest = list ? int(list->rowCount() - list->frontCount()) : 0;
    m_cells.clear();
    endResetModel();
}

// Called after the list has advanced; it handles growth alone. With front going from 3 to 5 and
// rest from 10 to 14, it inserts rows 3 to 4, then rows 15 to 18. The front comes first because
// the second range counts from the updated m_front.
void ResultListModel::update() {
    if (!m_list)
        return;
    const int front = int(m_list->frontCount());
    const int rest = int(m_list->rowCount()) - front;
    if (front > m_front) {
        beginInsertRows({}, m_front, front - 1);
        m_front = front;
        endInsertRows();
    }
    if (rest > m_rest) {
        beginInsertRows({}, m_front + m_rest, m_front + rest - 1);
        m_rest = rest;
        endInsertRows();
    }
}

int ResultListModel::rowCount(const QModelIndex& parent) const {
    // Counts the announced rows, not the list's own, so the view sees no row before its insertion
    // is signalled.
    return parent.isValid() ? 0 : m_front + m_rest;
}

int ResultListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

// The reference may die at a later call, which can empty the cache; callers copy the string they
// need at once.
const ResultListModel::UnitCells& ResultListModel::cellsOf(std::uint32_t unit) const {
    if (const auto it = m_cells.find(unit); it != m_cells.end())
        return it->second;
    // Emptying before the insertion holds the cache to kCachedUnits entries. A unit dropped this
    // way is simply read again.
    if (m_cells.size() >= kCachedUnits)
        m_cells.clear();
    UnitCells cells;
    const std::string_view text = m_list->text().view();
    const ccam::ActIndex::Unit u = m_list->index().unit(unit);
    // A unit is a heading, a modifier or an act. The first two fill the code alone, so their
    // tariff and label stay empty.
    if (u.heading) {
        cells.code = QString::fromStdString(
            ccam::headingNumberShown(ccam::readHeading(text, u.block).number));
    } else if (u.modifier) {
        cells.code = decoded(ccam::readModifier(text, u.block).letter); // the appendix's row
    } else {
        cells.code = decoded(ccam::blockCode(text, u.block));
        // The tariff is taken from the act's first row; an act without rows shows none.
        const ccam::Act act = ccam::readAct(text, u.block);
        if (!act.rows.empty())
            cells.tariff = decoded(ccam::trimmed(act.rows.front().sector1));
        cells.label = decoded(act.label);
    }
    return m_cells.emplace(unit, std::move(cells)).first->second;
}

// Returns the text of the row's cell and, when asked, its hits as a flat list of start and length
// pairs counted in the returned text. An own row with fewer than two tabs returns the act's label
// and adds no hits.
QString ResultListModel::shownText(const results::Row& row, QList<int>* hits) const {
    const TextBuffer& text = m_list->text();
    const qsizetype start = text.lineStart(row.line);
    const std::string_view line =
        text.view().substr(size_t(start), size_t(text.lineEnd(row.line) - start));
    const results::Span cell = results::shownCell(line);
    // An own row whose code cell is quoted over several lines (`"DGKA268`) holds no label: the
    // act's label, read from its row.
    if (row.own && std::count(line.begin(), line.end(), '\t') < 2)
        return cellsOf(row.unit).label;
    // Cuts a long cell at kShownChars bytes, which are as many characters in this single-byte
    // encoding.
    const qsizetype end = std::min(cell.end, cell.start + kShownChars);
    QString shown = decoded(line.substr(size_t(cell.start), size_t(end - cell.start)));
    shown.replace(u'\t', u' '); // one character for one: the hits' places stay
    // Callers that want plain text pass null and are spared the search.
    if (hits && m_session && end > cell.start) {
        std::vector<Selection> found;
        // The session works in positions of the whole text, hence the line's start added to both
        // ends.
        m_session->occurrencesIn(start + cell.start, start + end, found);
        // The painter takes the first pair as the leftmost hit when it decides how far to shift
        // the text.
        std::sort(found.begin(), found.end(),
                  [](const Selection& a, const Selection& b) { return a.start < b.start; });
        for (const Selection& s : found) {
            // Clips a hit to the shown part and makes it relative to the cell. With the line at
            // 1000 and the cell from 10 to 50, a hit at 1005 of length 8 gives from 0 and to 3, so
            // its first five characters are left out.
            const qsizetype from = std::max(s.start - start, cell.start) - cell.start;
            const qsizetype to = std::min(s.start + s.length - start, end) - cell.start;
            if (to > from)
                *hits << int(from) << int(to - from);
        }
    }
    return shown;
}

QString ResultListModel::plainCell(int row, int column) const {
    const results::Row& r = m_list->row(row);
    switch (column) {
    case Line:
        // Lines are counted from 0 in the text and from 1 on screen.
        return QString::number(r.line + 1);
    case Code:
        return r.unit == results::kNoUnit ? QString() : cellsOf(r.unit).code;
    case Text:
        return shownText(r, nullptr);
    case Tariff:
        return r.unit == results::kNoUnit ? QString() : cellsOf(r.unit).tariff;
    default:
        return {};
    }
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
    if (!m_list || !index.isValid() || index.row() >= rowCount())
        return {};
    const results::Row& r = m_list->row(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // The mark is added here and not in plainCell, so copied rows carry the bare code; the
        // accessible text says it in words instead.
        if (index.column() == Code && r.own)
            return kOwnMark + plainCell(index.row(), Code);
        return plainCell(index.row(), index.column());
    case Qt::AccessibleTextRole:
        if (index.column() == Code && r.own)
            return plainCell(index.row(), Code) + QStringLiteral(" (ligne de l'acte)");
        return plainCell(index.row(), index.column());
    case Qt::TextAlignmentRole:
        if (index.column() == Line || index.column() == Tariff)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case HitsRole:
        if (index.column() == Text) {
            QList<int> hits;
            shownText(r, &hits);
            return QVariant::fromValue(hits);
        }
        return {};
    case HitCountRole:
        return int(r.hits);
    case OwnRowRole:
        return bool(r.own);
    default:
        return {};
    }
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    switch (section) {
    case Line:
        return QStringLiteral("Ligne");
    case Code:
        return QStringLiteral("Code");
    case Text:
        return QStringLiteral("Texte");
    case Tariff:
        return QStringLiteral("Tarif");
    default:
        return {};
    }
}

// The header line is written even when there is no list or no row. Row numbers out of range are
// skipped.
QString ResultListModel::copiedText(const QList<int>& rows) const {
    QString out = QStringLiteral("Ligne\tCode\tTexte\tTarif\n");
    if (!m_list)
        return out;
    for (int row : rows) {
        if (row < 0 || row >= rowCount())
            continue;
        for (int c = 0; c < ColumnCount; ++c) {
            out += plainCell(row, c);
            // A tab between cells and a line feed after the last one.
            out += c + 1 < ColumnCount ? u'\t' : u'\n';
        }
    }
    return out;
}

// Changing the option's font, rather than painting differently, makes size hints count the bold
// width too.
void ResultTextDelegate::initStyleOption(QStyleOptionViewItem* option,
                                         const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() == ResultListModel::Code && index.data(ResultListModel::OwnRowRole).toBool())
        option->font.setBold(true);
}

// A cell without hits goes to the standard painting. Otherwise the style draws the cell without
// its text, and the text is laid out here with the hits in bold.
void ResultTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const QList<int> hits = index.data(ResultListModel::HitsRole).value<QList<int>>();
    if (hits.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QString text = opt.text;
    // Emptied so that the style draws the background and selection but not the text, which would
    // show under the one drawn below.
    opt.text.clear();
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget)
                           .adjusted(3, 0, -3, 0); // the style's text margin
    QTextLayout layout(text, opt.font);
    QList<QTextLayout::FormatRange> formats;
    for (qsizetype i = 0; i + 1 < hits.size(); i += 2) {
        QTextLayout::FormatRange range;
        range.start = hits[i];
        range.length = hits[i + 1];
        range.format.setFontWeight(QFont::Bold);
        formats << range;
    }
    layout.setFormats(formats);
    QTextOption textOption;
    // One unwrapped line holds the whole text, so the position of a hit is a plain distance from
    // its left end.
    textOption.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(textOption);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return;
    const bool selected = opt.state & QStyle::State_Selected;
    const QPalette::ColorGroup group =
        opt.state & QStyle::State_Enabled
            ? (opt.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive)
            : QPalette::Disabled;
    painter->save();
    painter->setClipRect(area);
    painter->setPen(
        opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    const qreal y = area.top() + (area.height() - line.height()) / 2;
    // A hit beyond the cell's width (a code cited at the end of a long note): the text is
    // shifted so that the hit shows, a third of the way in, after an ellipsis.
    const qreal hitStart = line.cursorToX(hits[0]);
    const qreal hitEnd = line.cursorToX(hits[0] + hits[1]);
    qreal shift = 0;
    // In a cell 300 wide, a hit from 900 to 940 aims at 900 - 100 = 800, moved to the nearest
    // character boundary. A hit that starts near the left but is wider than the cell gives a shift
    // of 0, and the text stays put without an ellipsis.
    if (hitEnd > area.width()) // from a character's start, so that no glyph shows cut
        shift = line.cursorToX(line.xToCursor(hitStart - area.width() / 3.0));
    if (shift > 0) {
        const QString ellipsis = QStringLiteral("… ");
        const qreal room = QFontMetricsF(opt.font).horizontalAdvance(ellipsis);
        painter->drawText(QRectF(area), int(Qt::AlignLeft | Qt::AlignVCenter), ellipsis);
        // Text is kept out of the ellipsis's place. With the ellipsis 12 wide, the shift of 800
        // becomes 788: the character at 800 lands just after the ellipsis and the hit at 112.
        painter->setClipRect(QRectF(area).adjusted(room, 0, 0, 0));
        shift -= room;
    }
    // A shift smaller than the ellipsis turns negative above; taking 0 then keeps the text from
    // moving right of the cell's edge.
    line.draw(painter, QPointF(area.left() - std::max<qreal>(shift, 0), y));
    painter->restore();
}
