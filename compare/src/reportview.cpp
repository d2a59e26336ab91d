/*
 * Logic behind a view of the report, kept free of any widget: which acts pass a state and text
 * filter, how two lines sort, and what is copied, stored or proposed as a file name. Text
 * filtering compares folded forms, so the typed text and the act must both go through the same
 * folding first. Sorting and copying take their cells from the report table's functions, and so
 * follow its columns and styles.
 */
#include "compare/reportview.h"

#include "text/cp1252.h"

#include <QCollator>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <array>

namespace compare {

namespace {

QString decoded(std::string_view s) {
    return cp1252::decode(s.data(), qsizetype(s.size()));
}

// Indexed by StateFilter, so the order must follow the enum. The names are also read back by
// stateFilterNamed, where the first of two equal names would win.
constexpr std::array<const char*, std::size_t(StateFilter::Count)> kFilterNames = {
    "Tous",
    "Modifiés",
    "Tarif modifié",
    "Conditions modifiées",
    "Libellé modifié",
    "Notes modifiées",
    "Nouveaux",
    "Supprimés",
    "Présents",
    "Inchangés"};

// Built once, at the first call, as a sort asks for it at each text comparison. Numeric mode puts
// "2" before "10"; texts that differ only in case compare equal.
const QCollator& frenchOrder() {
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::French, QLocale::France)};
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

} // namespace

QString stateFilterName(StateFilter filter) {
    return QString::fromUtf8(kFilterNames[std::size_t(filter)]);
}

// Surrounding blanks are ignored but case and accents count: " Tous " is found, "tous" is not.
std::optional<StateFilter> stateFilterNamed(const QString& name) {
    const QString wanted = name.trimmed();
    for (std::size_t i = 0; i < kFilterNames.size(); ++i)
        if (wanted == QString::fromUtf8(kFilterNames[i]))
            return StateFilter(i);
    return std::nullopt;
}

// The state is a set of flags, so an act whose tariff and label both changed passes either filter.
bool stateMatches(unsigned state, StateFilter filter) {
    switch (filter) {
    case StateFilter::Changed:
        return state & kChangedStates;
    case StateFilter::TariffChanged:
        return state & TariffChanged;
    case StateFilter::ConditionsChanged:
        return state & ConditionsChanged;
    case StateFilter::LabelChanged:
        return state & LabelChanged;
    case StateFilter::NotesChanged:
        return state & NotesChanged;
    case StateFilter::Present:
        return state & Present;
    case StateFilter::NewActs:
        return state & NewAct;
    case StateFilter::Removed:
        return state & Removed;
    case StateFilter::Unchanged:
        // Compared whole, not masked: one more flag and the act no longer counts as unchanged.
        return state == Unchanged;
    default:
        return true;
    }
}

QString foldedForFilter(const QString& text) {
    // Splits an accented letter into its base letter and a combining mark, which the end of the
    // loop drops: "Œdème" gives "oedeme". Ligatures and the no-break space are not split by this
    // form, hence their own cases.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        switch (c.unicode()) {
        case 0x0152: // Œ
        case 0x0153: // œ
            out += QStringLiteral("oe");
            continue;
        case 0x00C6: // Æ
        case 0x00E6: // æ
            out += QStringLiteral("ae");
            continue;
        case 0x00DF: // ß
            out += QStringLiteral("ss");
            continue;
        case 0x2018: // ‘
        case 0x2019: // ’
            out += QLatin1Char('\'');
            continue;
        case 0x00A0:
            out += QLatin1Char(' ');
            continue;
        default:
            break;
        }
        if (c.category() != QChar::Mark_NonSpacing)
            out += c.toLower();
    }
    // Trimmed last, once no-break spaces have become blanks; a filter made only of blanks ends up
    // empty and lets every act through.
    return out.trimmed();
}

QString foldedActText(const ActComparison& act) {
    return foldedForFilter(decoded(act.code)) + u'\n' + foldedForFilter(decoded(act.label));
}

// The filter text must already be folded. The empty case is tested here as well, to spare folding
// the act for nothing.
bool textMatches(const ActComparison& act, const QString& folded) {
    return folded.isEmpty() || textMatches(foldedActText(act), folded);
}

bool textMatches(const QString& foldedAct, const QString& folded) {
    // The line break between code and label is in no folded typed text: no match runs over it.
    return folded.isEmpty() || foldedAct.contains(folded);
}

// Numbers and texts always compare in ascending order, whatever `ascending` says: for a descending
// sort the caller has to reverse the result.
bool sortsBefore(const Report& report, const TableLine& a, std::size_t aIndex, const TableLine& b,
                 std::size_t bIndex, Column column, bool ascending) {
    const std::optional<long long> x = cellNumber(report, a, column);
    const std::optional<long long> y = cellNumber(report, b, column);
    if (x || y) {
        if (x && y && *x != *y)
            return *x < *y;
        // In descending order the line without a number comes first here, so that the reversal
        // puts it last.
        if (!x || !y) // the lines without a number last, in either order
            return ascending ? bool(x) : bool(y);
        return aIndex < bIndex;
    }
    const int order = frenchOrder().compare(cellText(report, a, column, CellStyle::Display),
                                            cellText(report, b, column, CellStyle::Display));
    // The index settles ties, so two different lines never compare equal and the order is
    // repeatable.
    return order != 0 ? order < 0 : aIndex < bIndex;
}

// One text line for each table line, with no header; a CR LF inside a cell becomes two blanks.
QString copiedText(const Report& report, const std::vector<TableLine>& lines) {
    QString text;
    for (const TableLine& line : lines) {
        QStringList cells;
        for (int c = 0; c < ColumnCount; ++c) {
            QString cell = cellText(report, line, Column(c), CellStyle::Plain);
            // A tab or a line break inside a cell would split it in the spreadsheet.
            for (QChar& ch : cell)
                if (ch == u'\t' || ch == u'\n' || ch == u'\r')
                    ch = u' ';
            cells << cell;
        }
        text += cells.join(u'\t') + u'\n';
    }
    return text;
}

QString sizeSetting(QSize size) {
    return QStringLiteral("%1,%2").arg(size.width()).arg(size.height());
}

// Reads back what sizeSetting writes, such as "800,600". Anything else gives nothing: a missing or
// third part, a part that is no integer, or a size out of bounds.
std::optional<QSize> storedSize(const QString& setting) {
    const QStringList parts = setting.split(u',');
    if (parts.size() != 2)
        return std::nullopt;
    bool wOk = false;
    bool hOk = false;
    const int w = parts[0].trimmed().toInt(&wOk);
    const int h = parts[1].trimmed().toInt(&hOk);
    // The limits themselves are accepted: 200 by 150 passes, 199 by 150 does not.
    if (!wOk || !hOk || w < 200 || h < 150 || w > 20000 || h > 20000)
        return std::nullopt;
    return QSize(w, h);
}

// Finds the first act with this code. The span is in bytes of `text`, not in decoded characters,
// and stops at the act's `rowEnd`, which can come before the end of its block.
std::optional<RowSpan> actRowIn(std::string_view text, std::string_view code) {
    for (const ccam::ActBlock& block : ccam::findActBlocks(text))
        if (ccam::blockCode(text, block) == code)
            return RowSpan{block.start, ccam::readAct(text, block).rowEnd};
    return std::nullopt;
}

QString proposedExportName(const Report& report, const QString& oldName, const QString& newName) {
    // Both versions are needed; with only one known, both halves of the name come from the files.
    if (report.oldEdition && report.newEdition)
        return QStringLiteral("comparaison V%1-V%2.csv")
            .arg(decoded(report.oldEdition->version), decoded(report.newEdition->version));
    // Only the last suffix is dropped: "a.b.txt" gives "a.b". Passing both names in one call keeps
    // a "%2" inside the first from being replaced by the second.
    return QStringLiteral("comparaison %1-%2.csv")
        .arg(QFileInfo(oldName).completeBaseName(), QFileInfo(newName).completeBaseName());
}

// Shows the text as typed, trimmed but not folded: Filtre : Nouveaux, texte « drain ». With no
// filter set the result is empty, without the heading word.
QString filterDescription(StateFilter filter, const QString& text) {
    QStringList parts;
    if (filter != StateFilter::All)
        parts << stateFilterName(filter);
    if (!text.trimmed().isEmpty())
        parts << QStringLiteral("texte «\u00A0%1\u00A0»").arg(text.trimmed());
    return parts.isEmpty() ? QString()
                           : QStringLiteral("Filtre\u00A0: ") + parts.join(QStringLiteral(", "));
}

} // namespace compare
