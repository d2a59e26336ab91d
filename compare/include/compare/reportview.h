#pragma once

#include "compare/comparison.h"
#include "compare/reporttable.h"

#include <QSize>
#include <QString>

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

/// The rules of the report's window that are not drawing: which lines its filters keep, how its
/// columns sort, what its copy writes, the sizes it stores, where an act's row is in the pane,
/// the name its export proposes. No widget here.
namespace compare {

/// The filters by state, in the order of the report's box.
enum class StateFilter {
    All,
    Changed,
    TariffChanged,
    ConditionsChanged,
    LabelChanged,
    NotesChanged,
    NewActs,
    Removed,
    Present,
    Unchanged,
    Count
};

/// The filter's name in its box, which the settings store: "Tous", "Modifiés", "Tarif modifié",
/// "Conditions modifiées", "Libellé modifié", "Notes modifiées", "Nouveaux", "Supprimés",
/// "Présents", "Inchangés".
QString stateFilterName(StateFilter filter);
/// The filter a stored name stands for (blanks around it ignored), or nothing.
std::optional<StateFilter> stateFilterNamed(const QString& name);
/// True when an act in `state` is shown under `filter`. « Modifiés » keeps every change: tariff,
/// conditions, label or notes.
bool stateMatches(unsigned state, StateFilter filter);

/// The text filter's form of a text: small letters, without accents, ligatures written out
/// (œ = oe), ’ = ', no-break space = space, blanks at the ends dropped.
QString foldedForFilter(const QString& text);
/// The act's code and label as the text filter reads them (folded, on two lines).
QString foldedActText(const ActComparison& act);
/// True when the act's code or label holds `folded` (a text foldedForFilter gave; empty holds).
bool textMatches(const ActComparison& act, const QString& folded);
/// The same with the act's foldedActText() at hand.
bool textMatches(const QString& foldedAct, const QString& folded);

/// The order of the table sorted by `column`: true when line `a` (at `aIndex` in the report's
/// order) comes before line `b`. Amounts, differences, activity and phase by value, with the
/// lines that hold no number after the others in either order; texts in French order, case
/// ignored; equal cells keep the report's order.
bool sortsBefore(const Report& report, const TableLine& a, std::size_t aIndex, const TableLine& b,
                 std::size_t bIndex, Column column, bool ascending);

/// The lines as the copy writes them for a spreadsheet: cells between tabs, a line break after
/// each line; a tab or a line break inside a cell becomes a blank.
QString copiedText(const Report& report, const std::vector<TableLine>& lines);

/// The report window's size as the settings store it (`TAILLE`): "width,height".
QString sizeSetting(QSize size);
/// The size a stored setting asks for, when it is two numbers within the bounds a window can
/// take (200 × 150 to 20000 × 20000); nothing otherwise.
std::optional<QSize> storedSize(const QString& setting);

/// Where an act's own row lies in a text: from the start of its line to the start of the row
/// after it.
struct RowSpan {
    std::size_t start = 0;
    std::size_t end = 0;
};
/// The row of the first act of `text` whose code is `code`, found again (the text shown may no
/// longer be the one compared); nothing when the text holds no such act.
std::optional<RowSpan> actRowIn(std::string_view text, std::string_view code);

/// The name the export proposes: `comparaison V67-V81.csv` from the editions, or from the two
/// files' names without their extensions (`comparaison GYNECO-CCAM.csv`).
QString proposedExportName(const Report& report, const QString& oldName, const QString& newName);

/// What the PDF says of the filters in force: "Filtre : Modifiés, texte « hystéro »", or nothing.
QString filterDescription(StateFilter filter, const QString& text);

} // namespace compare
