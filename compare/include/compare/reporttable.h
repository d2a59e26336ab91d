#pragma once

#include "compare/comparison.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

/// The report laid out as a table, one line per tariff row (one line for an act without any),
/// shared by the report window, its copy and its exports. No widget here.
namespace compare {

/// The table's columns, in the order of the CSV export.
enum Column {
    CodeColumn,
    LabelColumn,
    ActivityColumn,
    PhaseColumn,
    OldSector1Column,
    NewSector1Column,
    DifferenceSector1Column,
    PercentSector1Column,
    OldOtherSectorColumn,
    NewOtherSectorColumn,
    DifferenceOtherSectorColumn,
    PercentOtherSectorColumn,
    StateColumn,
    OtherChangesColumn,
    ColumnCount
};

/// How a cell is written: for the screen and the PDF (`+1,64 €`, `—` for a missing row, the
/// label on one line), or for a spreadsheet (`1,64`, nothing for a missing row).
enum class CellStyle { Display, Plain };

/// One line of the table: an act and one of its rows (row is none for an act without rows).
struct TableLine {
    std::size_t act = 0;
    std::optional<std::size_t> row;
};

/// The lines of the report, in its order.
std::vector<TableLine> tableLines(const Report& report);

/// The column's title as the CSV header writes it.
QString columnTitle(Column column);
/// The title on at most two lines (`Écart %\nhors s. 1`), so that the fourteen columns fit a
/// screen's or a page's width.
QString columnShortTitle(Column column);

/// The text of one cell.
QString cellText(const Report& report, const TableLine& line, Column column, CellStyle style);

/// The number a cell holds, for sorting: amounts and differences in cents, percents in tenths,
/// activity and phase as digits; nothing for a text.
std::optional<long long> cellNumber(const Report& report, const TableLine& line, Column column);

/// The report as a CSV file for a French spreadsheet: UTF-8 with a byte-order mark, `;` between
/// fields, CR LF after each line, decimal commas, fields quoted where they need it.
QByteArray reportCsv(const Report& report);
/// The same with the given lines only, in their order (the lines the table shows).
QByteArray reportCsv(const Report& report, const std::vector<TableLine>& lines);

/// One CSV field: quoted, inner quotes doubled, when it holds `;`, a quote or a line break.
QString csvField(const QString& field);

} // namespace compare
