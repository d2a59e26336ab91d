#pragma once

#include "ccam/ccamtext.h"

#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The comparison of an old list of acts with a new nomenclature: for each act still in the
/// list, whether it was removed, whether its tariffs, conditions, modifiers or label changed, and
/// by how much; then the new edition's acts of the list's families that the list's file lacks.
/// Texts in and out of the rules are Windows-1252 bytes; the French texts for the user are
/// QStrings. No widget here.
namespace compare {

/// An act's state: a set of these flags, Unchanged when none is set.
enum State : unsigned {
    Unchanged = 0,
    TariffChanged = 1,
    LabelChanged = 2,
    Removed = 4,
    /// A condition (refund, prior agreement, exemption, grouping) or a modifier list changed on
    /// what both editions share.
    ConditionsChanged = 8,
    /// An act of the new edition that the old list's file lacks, of a family it holds.
    NewAct = 16,
    /// A bare code of the list (no label, no tariff): nothing to compare, the act is there.
    Present = 32,
    /// The act's notes gained or lost a line (compared when the list holds notes at all).
    NotesChanged = 64,
};

/// Every state that counts as a change (the filter « Modifiés »).
constexpr unsigned kChangedStates = TariffChanged | LabelChanged | ConditionsChanged | NotesChanged;

/// The two tariffs of a row: secteur 1 and hors secteur 1.
enum Sector { Sector1, OtherSector, SectorCount };

/// One (activity, phase) of an act, old and new side by side (texts as in the Report).
struct RowComparison {
    std::string_view activity;
    std::string_view phase;
    bool inOld = false;
    bool inNew = false;
    std::array<std::string_view, SectorCount> oldTariff;
    std::array<std::string_view, SectorCount> newTariff;
    /// New minus old, when both tariffs are amounts.
    std::array<std::optional<long long>, SectorCount> differenceCents;
    /// The difference in tenths of a percent of the old amount (none when that amount is 0).
    std::array<std::optional<long long>, SectorCount> percentTenths;
    /// Changes of the fields after the tariffs and of the modifiers, in French
    /// ("Accord préalable : non → oui; Modificateurs activité 1 : + 3").
    QString otherChanges;
    /// True when a tariff of this row differs, or the row exists on one side only.
    bool tariffChanged = false;
    /// True when a condition or the modifier list of this row differs.
    bool conditionsChanged = false;
};

/// One act of the old list and what became of it.
struct ActComparison {
    std::string_view code;
    /// The new label, or the old one when the act was removed.
    std::string_view label;
    /// The old label, when it differs from the new one.
    std::string_view oldLabel;
    unsigned state = Unchanged;
    /// Old rows in the list's order, then the rows only the new text has; a removed act's old
    /// rows, a new act's or a present code's new rows. Empty for an act that has a tariff row on
    /// neither side.
    std::vector<RowComparison> rows;
    /// The change of the act's own modifier list ("Modificateurs de l'acte : + 3").
    QString actChanges;
    /// The change of its notes ("Notes : + « Avec ou sans : … » ; code cité retiré : GELE001").
    QString notesChanges;
    /// Byte offsets of the act's own row in the new text, when it is there: its start and the
    /// start of the row after it.
    std::optional<std::size_t> newOffset;
    std::size_t newRowEnd = 0;
};

/// How many acts are in each state; an act both re-tariffed and relabelled counts in both.
struct Summary {
    std::size_t acts = 0;
    std::size_t tariffChanged = 0;
    std::size_t conditionsChanged = 0;
    std::size_t labelChanged = 0;
    std::size_t notesChanged = 0;
    std::size_t removed = 0;
    std::size_t newActs = 0;
    std::size_t present = 0;
    std::size_t unchanged = 0;
    /// Lines of a list naming no edition that were read as no act.
    std::size_t unreadLines = 0;
};

/// The whole comparison, in the old list's order. Its texts point into the acts it keeps and
/// into the three texts compared, which must outlive it.
struct Report {
    std::vector<ActComparison> acts;
    /// The acts read from the old list and from the new text, which the comparisons point into.
    std::vector<ccam::Act> oldActs;
    std::vector<ccam::Act> newActs;
    Summary summary;
    std::optional<ccam::Edition> oldEdition;
    std::optional<ccam::Edition> newEdition;
    /// False when the new text holds no act at all (a wrong file): then no act is compared.
    bool newTextHasActs = true;
    /// The first of the list's lines read as no act (Summary::unreadLines), trimmed.
    std::string firstUnreadLine;
};

/// The lines of a list naming no edition (a list typed by hand) that hold text but no act: how
/// many, and the first of them trimmed. None for an export or an extract naming its edition.
struct UnreadLines {
    std::size_t count = 0;
    std::string first;
};
UnreadLines unreadLines(std::string_view list);

/// The change between two acts' notes, as « Autres changements » writes it: the lines added,
/// then removed (blanks and quotes aside), then the codes they cite added or gone; empty when
/// the notes say the same.
QString notesChange(const ccam::Act& oldAct, const ccam::Act& newAct);

/// The acts still in the old list `current`, in its order, each code once, with their notes. An
/// act whose act line is found unchanged in `loaded` (the list as it was read from its file)
/// takes its rows from there, so that rows a review left behind never fall to the act above;
/// any other act line is read from `current` itself. A line of a code typed by hand (small
/// letters, `CODE;`, `CODE,`, `CODE libellé`) is a bare code.
std::vector<ccam::Act> listedActs(std::string_view loaded, std::string_view current);

/// Compares the acts still in the old list with the new nomenclature text. When the loaded list
/// names its edition (an export or an extract of one), the new text's acts it lacks whose first
/// four letters are those of one of its acts follow, as new acts.
Report compareLists(std::string_view loadedList, std::string_view currentList,
                    std::string_view newText);

/// The amount a text states, in cents (the CCAM export reader's rule).
using ccam::parseAmount;

/// A tariff cell's amount in cents, an empty cell counting as 0,00; nothing for a text that is
/// not an amount (« Non pris en charge »).
std::optional<long long> tariffCents(std::string_view cell);

/// A cell as compared and shown: trimmed, without the stray quotes an export leaves at its ends
/// (`"2-7`).
std::string_view cleanCell(std::string_view cell);

/// True when two tariff cells state the same tariff: amounts by value, other texts as written
/// (cleaned); an amount and a text always differ.
bool sameTariff(std::string_view a, std::string_view b);

/// The change from one modifier list to another, items added then removed
/// (`+ 3, − 7`); empty when both lists hold the same items.
QString modifierChange(std::string_view oldList, std::string_view newList);

/// A difference in euros, French style: `+1,64 €`, `-0,50 €`, `0,00 €`.
QString formatEuros(long long cents);
/// A difference in percent, French style: `+2,4 %`.
QString formatPercent(long long tenths);
/// A number of cents with a decimal comma and a minus sign only (`1,64`, `-0,50`), for files.
QString plainAmount(long long cents);
/// A number of tenths with a decimal comma and a minus sign only (`2,4`), for files.
QString plainPercent(long long tenths);

/// The "Autres changements" of one row of an act (none for an act without rows): the old
/// label first when it changed, then the act's own changes and its notes', then the row's.
QString otherChangesText(const ActComparison& act, const RowComparison* row);

/// The state as the user reads it: "Supprimé", "Tarif modifié, Conditions modifiées",
/// "Nouvel acte", "Présent", "Inchangé".
QString stateText(unsigned state);
/// The summary line: "206 actes — Tarif modifié : 144, Conditions modifiées : 109, ...", then
/// the lines read as no act ("3 lignes ignorées").
QString summaryText(const Summary& summary);
/// What the table shows of the report's lines: "333 lignes affichées", "12 lignes affichées
/// sur 333".
QString shownLinesText(std::size_t shown, std::size_t total);
/// The report's line for a new text without any act: « Le fichier "…" ne contient aucun acte
/// de la CCAM. »
QString noActText(const QString& fileName);
/// The two editions (`V67 (26/04/2021) → V78 (01/02/2025)`), or the two file names when either
/// text does not name its edition.
QString editionsText(const Report& report, const QString& oldName, const QString& newName);

} // namespace compare
