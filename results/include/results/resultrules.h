#pragma once

#include "ccam/actindex.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <string_view>

/// The rules of the result list that need neither a window nor a search: what a line belongs
/// to, the act's own row, the act code a search text stands for, the cell a row shows, and the
/// summary line's text.
namespace results {

/// The most rows the list keeps; the lines beyond are counted, not kept.
inline constexpr qsizetype kRowCap = 10000;

/// What a line belongs to: the act, heading or row of the modifiers appendix of the act index
/// that holds its start.
struct LineOwner {
    std::size_t unit = 0;
    bool act = false;
    bool heading = false;
    /// The line is the act's own code row: the first line of the act's block, where its code
    /// cell is (never true for a heading).
    bool ownRow = false;
};

/// The owner of the line starting at `lineStart`, or nothing for a line before the first act
/// or heading. The index must have read past `lineStart` (or be done).
std::optional<LineOwner> ownerOfLine(const ccam::ActIndex& index, std::size_t lineStart);
/// The owner of a line that lies in unit `unit` of the index.
LineOwner ownerInUnit(const ccam::ActIndex& index, std::size_t unit, std::size_t lineStart);

/// The act code a search text stands for: the text without blanks at either end, in capitals,
/// when it is four letters A to Z and three digits; nothing otherwise.
std::optional<QString> actCodeOf(const QString& searchText);

/// Where the cell the Texte column shows lies in a line (without its line break), from its
/// start: the third cell (the label of an act, the text of a note or a heading) without the
/// quote that opens or closes a quoted cell; for a line whose third cell is empty (a tariff row
/// of a further activity, a line inside a quoted cell), the whole line without blanks at either
/// end.
struct Span {
    qsizetype start = 0;
    qsizetype end = 0;
    friend bool operator==(const Span&, const Span&) = default;
};
Span shownCell(std::string_view line);

/// A count as the list writes it: French thousands with a blank (« 10 000 »).
QString countText(qsizetype n);

/// The summary line: « Aucune occurrence », « 1 ligne dans 1 acte », « 326 lignes dans 214
/// actes »; beyond the cap « … 10 000 premières lignes sur N » after it; « … » at the end while
/// the count goes on.
QString summaryText(qsizetype lines, qsizetype acts, qsizetype kept, bool done);

/// The status bar's answer to « Aller à l'acte » when the box holds no act of the text:
/// « Aucun acte JKQX999 », the box's text without blanks at either end.
QString noActText(const QString& searchText);

} // namespace results
