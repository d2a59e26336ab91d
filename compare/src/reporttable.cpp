/*
 * Turns a finished comparison into the cells of a flat table, for the screen and for a CSV file. A
 * table line holds only indexes into the report's acts and rows, so it has meaning only with the
 * report it was made from, and only while those lists stay as they are. Each cell is worked out
 * again on request: text in one of two styles, or a number for sorting. The CSV goes through the
 * same cell function as the screen, in the plain style, so both share one choice of columns.
 */
#include "compare/reporttable.h"

#include "text/cp1252.h"

#include <QByteArray>
#include <QStringList>

namespace compare {

namespace {

// The size goes along with the pointer because a view need not end with a zero byte.
QString decoded(std::string_view s) {
    return cp1252::decode(s.data(), qsizetype(s.size()));
}

// The label on one line: each run of blanks holding a line break becomes one blank.
QString oneLine(const QString& text) {
    // The common case: with no line feed nothing can change, so the text is returned as it is.
    if (!text.contains(QLatin1Char('\n')))
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        // A run of blanks is judged as a whole: "Pose \n  d'un  drain" becomes "Pose d'un  drain",
        // where the first run shrinks to one blank and the double blank without a break stays.
        if (text[i].isSpace()) {
            qsizetype j = i;
            bool hasBreak = false;
            while (j < text.size() && text[j].isSpace())
                hasBreak |= text[j++] == QLatin1Char('\n');
            out += hasBreak ? QString(QLatin1Char(' ')) : text.mid(i, j - i);
            i = j;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// The side's presence is tested before its cell is read, so a side the row lacks gives a dash or a
// blank, not an empty amount.
QString tariffText(const ActComparison& act, const RowComparison& row, bool newSide, int sector,
                   CellStyle style) {
    if (!(newSide ? row.inNew : row.inOld)) {
        // A new act or a listed code had no old row to lose: its old side stays blank.
        const bool missing = !(act.state & (NewAct | Present));
        // The dash is for the eye only; the plain style leaves the cell empty so that a
        // spreadsheet column holds no stray sign.
        return style == CellStyle::Display && missing ? QStringLiteral("—") : QString();
    }
    const std::string_view cell = newSide ? row.newTariff[sector] : row.oldTariff[sector];
    // For a spreadsheet, an amount is a number whatever blanks or stray quotes it holds
    // (`248, 15` is 248,15).
    if (style == CellStyle::Plain)
        if (const std::optional<long long> cents = parseAmount(cleanCell(cell)))
            return plainAmount(*cents);
    // Reached by the display style, and by a plain cell that does not parse as an amount: its
    // cleaned text is kept rather than lost.
    return decoded(cleanCell(cell));
}

QString differenceText(const RowComparison& row, int sector, bool percent, CellStyle style) {
    const std::optional<long long>& value =
        percent ? row.percentTenths[sector] : row.differenceCents[sector];
    // No value gives a blank cell, whereas a difference of zero is a value and is still written.
    if (!value)
        return {};
    if (style == CellStyle::Display)
        return percent ? formatPercent(*value) : formatEuros(*value);
    return percent ? plainPercent(*value) : plainAmount(*value);
}

} // namespace

// Keeps the report's order. Acts with 2, 0 and 1 rows give the lines (0,0), (0,1), (1,none),
// (2,0).
std::vector<TableLine> tableLines(const Report& report) {
    std::vector<TableLine> lines;
    // Two lines an act is only an estimate; the vector grows if there are more.
    lines.reserve(report.acts.size() * 2);
    for (std::size_t a = 0; a < report.acts.size(); ++a) {
        const std::size_t rows = report.acts[a].rows.size();
        // An act without rows still gets one line, otherwise its code, label and state would
        // vanish from the table.
        if (rows == 0)
            lines.push_back({a, std::nullopt});
        for (std::size_t r = 0; r < rows; ++r)
            lines.push_back({a, r});
    }
    return lines;
}

QString columnTitle(Column column) {
    // Indexed by Column, so the order must follow the enum. A title too many does not compile, but
    // one too few leaves a null entry without an error.
    static const char* const kTitles[ColumnCount] = {"Code",
                                                     "Libellé",
                                                     "Activité",
                                                     "Phase",
                                                     "Ancien tarif secteur 1",
                                                     "Nouveau tarif secteur 1",
                                                     "Écart secteur 1",
                                                     "Écart % secteur 1",
                                                     "Ancien tarif hors secteur 1",
                                                     "Nouveau tarif hors secteur 1",
                                                     "Écart hors secteur 1",
                                                     "Écart % hors secteur 1",
                                                     "État",
                                                     "Autres changements"};
    return QString::fromUtf8(kTitles[column]);
}

QString columnShortTitle(Column column) {
    // Same order as the full titles, to be changed together with them. The line breaks make
    // two-line headings, which is why the CSV header takes the full titles instead.
    static const char* const kShort[ColumnCount] = {"Code",
                                                    "Libellé",
                                                    "Activité",
                                                    "Phase",
                                                    "Ancien\ns. 1",
                                                    "Nouveau\ns. 1",
                                                    "Écart\ns. 1",
                                                    "Écart %\ns. 1",
                                                    "Ancien\nhors s. 1",
                                                    "Nouveau\nhors s. 1",
                                                    "Écart\nhors s. 1",
                                                    "Écart %\nhors s. 1",
                                                    "État",
                                                    "Autres changements"};
    return QString::fromUtf8(kShort[column]);
}

// Works in two steps: columns that belong to the act are answered first, since they exist even on
// a line without a row; the second switch may then count on a row.
QString cellText(const Report& report, const TableLine& line, Column column, CellStyle style) {
    const ActComparison& act = report.acts[line.act];
    // Null for an act without rows; otherwise it points into the report, nothing is copied.
    const RowComparison* row = line.row ? &act.rows[*line.row] : nullptr;
    switch (column) {
    case CodeColumn:
        return decoded(act.code);
    case LabelColumn:
        // The plain style keeps the label's line breaks; the CSV quotes them and the clipboard
        // copy blanks them out.
        return style == CellStyle::Display ? oneLine(decoded(act.label)) : decoded(act.label);
    case StateColumn:
        return stateText(act.state);
    case OtherChangesColumn:
        return otherChangesText(act, row);
    default:
        break;
    }
    // Every case below dereferences the row, so this test must stay ahead of them.
    if (!row)
        return {};
    switch (column) {
    case ActivityColumn:
        return decoded(row->activity);
    case PhaseColumn:
        return decoded(row->phase);
    case OldSector1Column:
    case NewSector1Column:
        // Old and new share one case; comparing the column picks the side.
        return tariffText(act, *row, column == NewSector1Column, Sector1, style);
    case OldOtherSectorColumn:
    case NewOtherSectorColumn:
        return tariffText(act, *row, column == NewOtherSectorColumn, OtherSector, style);
    case DifferenceSector1Column:
    case PercentSector1Column:
        return differenceText(*row, Sector1, column == PercentSector1Column, style);
    case DifferenceOtherSectorColumn:
    case PercentOtherSectorColumn:
        return differenceText(*row, OtherSector, column == PercentOtherSectorColumn, style);
    default:
        return {};
    }
}

// The sort key of a cell. The unit depends on the column (differences and percentages are stored
// on different scales), so only numbers of the same column can be compared. Nothing is returned
// for text columns, which leaves the caller to compare their text.
std::optional<long long> cellNumber(const Report& report, const TableLine& line, Column column) {
    if (!line.row)
        return std::nullopt;
    const RowComparison& row = report.acts[line.act].rows[*line.row];
    switch (column) {
    case ActivityColumn:
        return parseAmount(row.activity);
    case PhaseColumn:
        return parseAmount(row.phase);
    case OldSector1Column:
        // A side the row lacks has no number, whatever its tariff field holds.
        return row.inOld ? parseAmount(row.oldTariff[Sector1]) : std::nullopt;
    case NewSector1Column:
        return row.inNew ? parseAmount(row.newTariff[Sector1]) : std::nullopt;
    case OldOtherSectorColumn:
        return row.inOld ? parseAmount(row.oldTariff[OtherSector]) : std::nullopt;
    case NewOtherSectorColumn:
        return row.inNew ? parseAmount(row.newTariff[OtherSector]) : std::nullopt;
    case DifferenceSector1Column:
        return row.differenceCents[Sector1];
    case PercentSector1Column:
        return row.percentTenths[Sector1];
    case DifferenceOtherSectorColumn:
        return row.differenceCents[OtherSector];
    case PercentOtherSectorColumn:
        return row.percentTenths[OtherSector];
    default:
        return std::nullopt;
    }
}

// Quotes a field only if it holds the separator, a quote or a line break: a;"b" becomes "a;""b""",
// and an empty field stays empty.
QString csvField(const QString& field) {
    static const QString kSpecial = QStringLiteral(";\"\r\n");
    bool quote = false;
    for (const QChar c : field)
        quote |= kSpecial.contains(c);
    if (!quote)
        return field;
    QString out = field;
    // Inner quotes are doubled before the outer pair is added, otherwise the outer pair would be
    // doubled too.
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QByteArray reportCsv(const Report& report) {
    return reportCsv(report, tableLines(report));
}

// Writes the given lines in the given order, so a filtered or sorted view can be exported as it
// stands. The header is written even when there are no lines, and each record ends with CR LF, the
// last one included.
QByteArray reportCsv(const Report& report, const std::vector<TableLine>& lines) {
    QString text;
    QStringList fields;
    for (int c = 0; c < ColumnCount; ++c)
        fields << csvField(columnTitle(Column(c)));
    text += fields.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    for (const TableLine& line : lines) {
        // The list is reused from line to line; without this each record would also repeat the
        // cells before it.
        fields.clear();
        for (int c = 0; c < ColumnCount; ++c)
            fields << csvField(cellText(report, line, Column(c), CellStyle::Plain));
        text += fields.join(QLatin1Char(';')) + QStringLiteral("\r\n");
    }
    // The three bytes are the UTF-8 byte order mark, by which spreadsheets such as Excel recognise
    // the encoding and show the accents properly.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

} // namespace compare
