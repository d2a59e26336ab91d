/*
 * Compares the acts of an old list with those of a new text and words the differences in French.
 * compareLists reads the listed acts, pairs each by code with a block of the new text, and hands
 * each pair to compareAct, which pairs the tariff rows and gathers flags in the act's state; count
 * then adds that state to the summary. Acts found only in the new text follow at the end. The
 * report owns the acts it read, because the comparisons point into them. The text functions
 * further down turn finished results into strings and change nothing in the report.
 */
#include "compare/comparison.h"

#include "text/cp1252.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace compare {

namespace {

using ccam::trimmed;

// Between two changes of « Autres changements »: French typography's no-break space first.
const QString kSeparator = QStringLiteral("\u00A0; ");

// The size is passed along because a view into a larger text does not end at a null byte.
QString decoded(std::string_view s) {
    return cp1252::decode(s.data(), qsizetype(s.size()));
}

// Rounds num / den (den > 0) to the nearest integer, halves away from zero.
long long roundedQuotient(long long num, long long den) {
    // Doubling both sides adds the half without fractions: 5 / 2 gives (10 + 2) / 4 = 3. The
    // magnitude is rounded first and the sign put back after, so -5 / 2 gives -3.
    const long long q = (2 * std::llabs(num) + den) / (2 * den);
    return num < 0 ? -q : q;
}

// Words one cell for the report. An empty cell gets a word of its own, so that a change to or from
// nothing can still be read on both sides of the arrow.
QString fieldValue(int field, std::string_view value) {
    value = cleanCell(value);
    if (field == ccam::ConditionalRefund || field == ccam::PriorAgreement) {
        if (value.empty())
            return QStringLiteral("non");
        // Only the expected mark becomes "oui"; other content falls through to the end and is
        // shown as written, so an unexpected value stays visible.
        if (value == (field == ccam::ConditionalRefund ? "RC" : "AP"))
            return QStringLiteral("oui");
    } else if (value.empty()) {
        // The word agrees in gender with the field's French name: "Exonération" is feminine,
        // "Regroupement" masculine.
        return field == ccam::Exemption ? QStringLiteral("aucune") : QStringLiteral("aucun");
    }
    return decoded(value);
}

QString otherChangesOf(const ccam::TariffRow& oldRow, const ccam::TariffRow& newRow) {
    // The order must follow the ccam field numbers: the same index f picks the name here, the cell
    // in others and the wording in fieldValue.
    static const char* const kNames[ccam::OtherFieldCount] = {
        "Remboursement sous conditions", "Accord préalable", "Exonération", "Regroupement"};
    QString changes;
    for (int f = 0; f < ccam::OtherFieldCount; ++f) {
        // Cells are compared once cleaned, so a difference of outer quotes or blanks alone is no
        // change.
        if (cleanCell(oldRow.others[f]) == cleanCell(newRow.others[f]))
            continue;
        if (!changes.isEmpty())
            changes += kSeparator;
        // The three values go through a single arg call, which fills the places in one pass: a
        // percent sign inside a cell is not taken for a place marker.
        changes += QStringLiteral("%1\u00A0: %2 → %3")
                       .arg(QString::fromUtf8(kNames[f]), fieldValue(f, oldRow.others[f]),
                            fieldValue(f, newRow.others[f]));
    }
    return changes;
}

// "activité 1", "activité 1 phase 2": the row a modifier change is about.
QString rowName(const RowComparison& row) {
    QString name = QStringLiteral("activité ") + decoded(row.activity);
    // Phase 0 is left out like an empty one, so activity 1 phase 0 reads "activité 1".
    if (!row.phase.empty() && row.phase != "0")
        name += QStringLiteral(" phase ") + decoded(row.phase);
    return name;
}

// An empty change adds neither text nor separator, so callers can pass on what they got without
// leaving a stray semicolon.
void appendChange(QString& changes, const QString& change) {
    if (change.isEmpty())
        return;
    if (!changes.isEmpty())
        changes += kSeparator;
    changes += change;
}

// A row on one side only: the old act's when it was removed, the new act's when it is new or a
// listed code; `note` is what the row's own changes say ("Nouvelle ligne").
RowComparison oneSidedRow(const ccam::TariffRow& from, bool newSide, const QString& note) {
    // Only the side the row comes from gets amounts. The caller decides whether the row counts as
    // a tariff change: compareRows marks it, while rows of removed, new or merely present acts are
    // left unmarked.
    RowComparison row;
    row.activity = trimmed(from.activity);
    row.phase = trimmed(from.phase);
    row.inOld = !newSide;
    row.inNew = newSide;
    (newSide ? row.newTariff : row.oldTariff) = {from.sector1, from.otherSector};
    row.otherChanges = note;
    return row;
}

// Expects two rows that sameKey accepts: the activity and phase are taken from the old one and
// stand for both.
RowComparison compareRow(const ccam::TariffRow& oldRow, const ccam::TariffRow& newRow) {
    RowComparison row;
    row.activity = trimmed(oldRow.activity);
    row.phase = trimmed(oldRow.phase);
    row.inOld = row.inNew = true;
    row.oldTariff = {oldRow.sector1, oldRow.otherSector};
    row.newTariff = {newRow.sector1, newRow.otherSector};
    for (int s = 0; s < SectorCount; ++s)
        row.tariffChanged |= !sameTariff(row.oldTariff[s], row.newTariff[s]);
    // A row whose amounts stayed shows no difference.
    for (int s = 0; s < SectorCount && row.tariffChanged; ++s) {
        // An empty cell counts as 0 cents here, so a tariff that appears gets a difference. A cell
        // that is not an amount gives nothing, and its sector is left without difference or
        // percentage.
        const std::optional<long long> before = tariffCents(row.oldTariff[s]);
        const std::optional<long long> after = tariffCents(row.newTariff[s]);
        if (!before || !after)
            continue;
        row.differenceCents[s] = *after - *before;
        // From zero there is no percentage to state, and the division needs a nonzero divisor. The
        // factor 1000 gives tenths of a percent: 2000 to 2050 cents is 50 * 1000 / 2000 = 25,
        // shown as 2,5 %.
        if (*before != 0)
            row.percentTenths[s] = roundedQuotient((*after - *before) * 1000, *before);
    }
    row.otherChanges = otherChangesOf(oldRow, newRow);
    const QString modifiers = modifierChange(oldRow.modifiers, newRow.modifiers);
    if (!modifiers.isEmpty())
        appendChange(row.otherChanges,
                     QStringLiteral("Modificateurs %1\u00A0: %2").arg(rowName(row), modifiers));
    // Set last, once both the other fields and the modifiers have had their chance to add text.
    row.conditionsChanged = !row.otherChanges.isEmpty();
    return row;
}

bool sameKey(const ccam::TariffRow& a, const ccam::TariffRow& b) {
    return trimmed(a.activity) == trimmed(b.activity) && trimmed(a.phase) == trimmed(b.phase);
}

// Old rows in order, each with the first new row of the same (activity, phase) not yet taken;
// then the new rows left over.
std::vector<RowComparison> compareRows(const ccam::Act& oldAct, const ccam::Act& newAct) {
    std::vector<RowComparison> rows;
    rows.reserve(std::max(oldAct.rows.size(), newAct.rows.size()));
    // Each new row can serve one old row only. With two old rows of the same activity and phase
    // against one new row, the first old row takes it and the second is reported as gone.
    std::vector<bool> taken(newAct.rows.size(), false);
    for (const ccam::TariffRow& oldRow : oldAct.rows) {
        const ccam::TariffRow* match = nullptr;
        for (std::size_t i = 0; i < newAct.rows.size() && !match; ++i) {
            if (!taken[i] && sameKey(oldRow, newAct.rows[i])) {
                taken[i] = true;
                match = &newAct.rows[i];
            }
        }
        if (match) {
            rows.push_back(compareRow(oldRow, *match));
        } else {
            rows.push_back(oneSidedRow(oldRow, false, QStringLiteral("Ligne disparue")));
            // A row that vanished counts as a tariff change, which compareAct turns into the act's
            // TariffChanged flag; a row that appeared is treated the same way below.
            rows.back().tariffChanged = true;
        }
    }
    for (std::size_t i = 0; i < newAct.rows.size(); ++i) {
        if (!taken[i]) {
            rows.push_back(oneSidedRow(newAct.rows[i], true, QStringLiteral("Nouvelle ligne")));
            rows.back().tariffChanged = true;
        }
    }
    return rows;
}

// An entry of the list holding its code only: no label, no tariff row, no modifier list.
bool isBareCode(const ccam::Act& act) {
    // Codes typed by hand arrive like this. There is nothing to compare them with, so compareAct
    // shows the new act's rows instead of reporting each one as new.
    return trimmed(act.label).empty() && act.rows.empty() && act.modifiers.empty();
}

// The new act's own rows, side by side with nothing.
void takeNewRows(ActComparison& act, const ccam::Act& newAct) {
    act.label = trimmed(newAct.label);
    act.newOffset = newAct.offset;
    act.newRowEnd = newAct.rowEnd;
    // The note stays empty, unlike in compareRows: the whole act is new or merely listed, so its
    // rows are not differences of their own.
    for (const ccam::TariffRow& row : newAct.rows)
        act.rows.push_back(oneSidedRow(row, true, {}));
}

// A null newAct means that the new text lacks the code. `notes` must agree with the mode newAct
// was read in, or notes that were not read would be reported as removed.
ActComparison compareAct(const ccam::Act& oldAct, const ccam::Act* newAct, bool notes) {
    ActComparison act;
    act.code = oldAct.code;
    const std::string_view oldLabel = trimmed(oldAct.label);
    // Tested before the bare code, so a typed code that the new text lacks is reported as removed,
    // not as present.
    if (!newAct) {
        act.label = oldLabel;
        act.state = Removed;
        for (const ccam::TariffRow& row : oldAct.rows)
            act.rows.push_back(oneSidedRow(row, false, {}));
        return act;
    }
    if (isBareCode(oldAct)) {
        act.state = Present;
        takeNewRows(act, *newAct);
        return act;
    }
    const std::string_view newLabel = trimmed(newAct->label);
    // The new label is the one displayed; the old one is kept further down only when it differs.
    act.label = newLabel;
    act.newOffset = newAct->offset;
    act.newRowEnd = newAct->rowEnd;
    act.rows = compareRows(oldAct, *newAct);
    for (const RowComparison& row : act.rows) {
        // One changed row is enough to flag the act, and the flags add up: an act can have both
        // its tariff and its conditions changed.
        if (row.tariffChanged)
            act.state |= TariffChanged;
        if (row.conditionsChanged)
            act.state |= ConditionsChanged;
    }
    const QString modifiers = modifierChange(oldAct.modifiers, newAct->modifiers);
    if (!modifiers.isEmpty()) {
        // The act's own modifiers are kept apart from the row changes, because they belong to no
        // single row.
        act.actChanges = QStringLiteral("Modificateurs de l'acte\u00A0: ") + modifiers;
        act.state |= ConditionsChanged;
    }
    if (newLabel != oldLabel) {
        act.state |= LabelChanged;
        act.oldLabel = oldLabel;
    }
    if (notes) {
        act.notesChanges = notesChange(oldAct, *newAct);
        if (!act.notesChanges.isEmpty())
            act.state |= NotesChanged;
    }
    return act;
}

// An act with several flags is counted under each of them, so the counts can add up to more than
// the number of acts.
void count(Summary& summary, unsigned state) {
    ++summary.acts;
    const auto add = [state](std::size_t& n, unsigned flag) { n += (state & flag) ? 1 : 0; };
    add(summary.removed, Removed);
    add(summary.tariffChanged, TariffChanged);
    add(summary.conditionsChanged, ConditionsChanged);
    add(summary.labelChanged, LabelChanged);
    add(summary.notesChanged, NotesChanged);
    add(summary.newActs, NewAct);
    add(summary.present, Present);
    if (state == Unchanged)
        ++summary.unchanged;
}

// Writes a fixed-point integer with a decimal comma, without going through floating point. For
// -1205 and two decimals the unit is 100, the parts are 12 and 5, and the text is "-12,05".
QString withDecimals(long long value, int decimals, bool plusSign) {
    long long unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    // The sign is set aside first and taken again from the value: -5 cents has a whole part of 0,
    // which could not carry it, and must read "-0,05".
    const long long magnitude = std::llabs(value);
    // The remainder is padded with zeros to the number of decimals, otherwise 1205 would read
    // "12,5".
    QString text = QString::number(magnitude / unit) + QLatin1Char(',') +
                   QStringLiteral("%1").arg(magnitude % unit, decimals, 10, QLatin1Char('0'));
    if (value < 0)
        text.prepend(QLatin1Char('-'));
    else if (value > 0 && plusSign)
        text.prepend(QLatin1Char('+'));
    return text;
}

// French keeps the singular for zero as well as one: "0 acte", "1 acte", "2 actes".
QString counted(std::size_t n, const char* singular, const char* plural) {
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(n >= 2 ? plural : singular);
}

QString editionText(const ccam::Edition& edition) {
    QString text = QStringLiteral("V") + decoded(edition.version);
    if (!edition.date.empty())
        text += QStringLiteral(" (%1)").arg(decoded(edition.date));
    return text;
}

} // namespace

namespace {

// The new text's acts that the loaded list's file lacks, of the families (first four letters)
// its acts belong to: only when that file names its edition, as an export or an extract does.
// Families serve lists extracted by code prefix, which hold no heading. `newKeys` are the new
// blocks' codes; `oldActs` the acts read from the list, which are the file's own when the list
// is untouched since its load.
std::vector<std::size_t> newActBlocks(std::string_view loaded, bool untouched,
                                      const std::vector<ccam::Act>& oldActs,
                                      const std::vector<unsigned long long>& newKeys) {
    std::vector<std::size_t> found;
    if (!ccam::editionOf(loaded))
        return found;
    std::vector<unsigned long long> codes;
    // An untouched list has already been read, so its codes are taken from the acts; otherwise the
    // loaded text is scanned again, since the edited list may have lost some of its acts.
    if (untouched) {
        for (const ccam::Act& act : oldActs)
            codes.push_back(ccam::codeKey(act.code));
    } else {
        for (const ccam::ActBlock& block : ccam::findActBlocks(loaded))
            codes.push_back(ccam::codeKey(ccam::blockCode(loaded, block)));
    }
    std::vector<unsigned long long> families;
    families.reserve(codes.size());
    // The shift drops the last three characters, so it relies on codeKey keeping them in its low
    // 24 bits. JKHD001 and JKHD002 then fall in the same family.
    for (const unsigned long long key : codes)
        families.push_back(key >> 24);
    // Both tables are sorted for the binary searches below; repeated families do no harm there.
    std::sort(codes.begin(), codes.end());
    std::sort(families.begin(), families.end());
    std::vector<unsigned long long> seen; // a code the new text holds twice is new once
    for (std::size_t i = 0; i < newKeys.size(); ++i) {
        const unsigned long long key = newKeys[i];
        if (std::binary_search(families.begin(), families.end(), key >> 24) &&
            !std::binary_search(codes.begin(), codes.end(), key) &&
            std::find(seen.begin(), seen.end(), key) == seen.end()) {
            seen.push_back(key);
            // What is returned is a place in newKeys, which the caller uses as an index into its
            // blocks: the two must stay parallel.
            found.push_back(i);
        }
    }
    return found;
}

} // namespace

// Takes the list as loaded and as it now stands: listedActs needs both, the unread lines come from
// the current one, and the old edition and the search for new acts rely on the loaded one.
Report compareLists(std::string_view loadedList, std::string_view currentList,
                    std::string_view newText) {
    Report report;
    report.oldEdition = ccam::editionOf(loadedList);
    report.newEdition = ccam::editionOf(newText);
    const std::vector<ccam::ActBlock> blocks = ccam::findActBlocks(newText);
    if (blocks.empty()) {
        // A wrong file: saying every act was removed would be false.
        report.newTextHasActs = false;
        return report;
    }
    // Stored in the report rather than in a local, so that the acts last as long as the
    // comparisons that point into them.
    report.oldActs = listedActs(loadedList, currentList);
    const std::vector<ccam::Act>& oldActs = report.oldActs;
    const UnreadLines unread = unreadLines(currentList);
    report.summary.unreadLines = unread.count;
    report.firstUnreadLine = unread.first;
    // Notes are compared when the list holds some: a list of act rows alone states none.
    const bool notes = std::any_of(oldActs.begin(), oldActs.end(),
                                   [](const ccam::Act& act) { return !act.notes.empty(); });

    // Only the blocks of the listed codes are read in the new text: the rest is just scanned.
    // The listed codes, sorted, each with the first block of the new text that has it.
    constexpr std::size_t kNone = std::size_t(-1);
    std::vector<std::pair<unsigned long long, std::size_t>> wanted;
    wanted.reserve(oldActs.size());
    for (const ccam::Act& act : oldActs)
        wanted.emplace_back(ccam::codeKey(act.code), kNone);
    // Sorting makes the lookup by key possible. listedActs gives each code once, so a key has a
    // single slot.
    std::sort(wanted.begin(), wanted.end());
    const auto slotOf = [&wanted](unsigned long long key) {
        // Zero is the lowest possible index, so the search lands on the key's pair whether its
        // second part is still kNone or already a block's place. Filling in indexes therefore does
        // not disturb later lookups.
        const auto it =
            std::lower_bound(wanted.begin(), wanted.end(), std::make_pair(key, std::size_t(0)));
        return it != wanted.end() && it->first == key ? it : wanted.end();
    };
    std::vector<unsigned long long> newKeys;
    newKeys.reserve(blocks.size());
    for (const ccam::ActBlock& block : blocks)
        newKeys.push_back(ccam::codeKey(ccam::blockCode(newText, block)));
    for (std::size_t i = 0; i < blocks.size() && !wanted.empty(); ++i) {
        const auto it = slotOf(newKeys[i]);
        // The first block wins: a code that the new text repeats keeps the index already set.
        if (it != wanted.end() && it->second == kNone)
            it->second = i;
    }
    const std::vector<std::size_t> fresh =
        newActBlocks(loadedList, loadedList == currentList, oldActs, newKeys);

    report.acts.reserve(oldActs.size() + fresh.size());
    // Never reallocated: the comparisons point into it.
    report.newActs.reserve(oldActs.size() + fresh.size());
    for (const ccam::Act& oldAct : oldActs) {
        // Every key asked for here was put in wanted above, so slotOf finds its slot and the
        // result can be dereferenced without an end test.
        const std::size_t index = slotOf(ccam::codeKey(oldAct.code))->second;
        if (index == kNone) {
            report.acts.push_back(compareAct(oldAct, nullptr, notes));
        } else {
            // The act is stored first and compared from its place in the report, not from a
            // temporary that would be gone when the comparison is used.
            report.newActs.push_back(
                ccam::readAct(newText, blocks[index],
                              notes ? ccam::ReadMode::WithNotes : ccam::ReadMode::RowsOnly));
            report.acts.push_back(compareAct(oldAct, &report.newActs.back(), notes));
        }
        count(report.summary, report.acts.back().state);
    }
    // Acts that exist only in the new text come after all the listed ones, in the order of their
    // blocks.
    for (const std::size_t index : fresh) {
        report.newActs.push_back(ccam::readAct(newText, blocks[index]));
        ActComparison act;
        act.code = report.newActs.back().code;
        act.state = NewAct;
        takeNewRows(act, report.newActs.back());
        report.acts.push_back(std::move(act));
        count(report.summary, NewAct);
    }
    return report;
}

// Separates two cases that callers treat differently: an empty cell is an amount of 0, a cell that
// cannot be read as an amount is no value at all.
std::optional<long long> tariffCents(std::string_view cell) {
    return cleanCell(cell).empty() ? std::optional<long long>(0) : parseAmount(cleanCell(cell));
}

// Quotes and blanks are stripped in turn, so a blank between two outer quotes does not stop the
// cleaning. A cell made only of quotes ends up empty. The result is a view into the caller's text
// and makes no copy.
std::string_view cleanCell(std::string_view cell) {
    cell = trimmed(cell);
    while (!cell.empty() && cell.front() == '"')
        cell = trimmed(cell.substr(1));
    while (!cell.empty() && cell.back() == '"')
        cell = trimmed(cell.substr(0, cell.size() - 1));
    return cell;
}

bool sameTariff(std::string_view a, std::string_view b) {
    const std::optional<long long> x = tariffCents(a);
    const std::optional<long long> y = tariffCents(b);
    // If at least one side is an amount, the amounts decide: an empty cell equals one that reads
    // as 0, and an amount differs from unreadable text. Only when neither can be read are the
    // cleaned texts compared.
    if (x || y)
        return x == y;
    return cleanCell(a) == cleanCell(b);
}

QString modifierChange(std::string_view oldList, std::string_view newList) {
    if (trimmed(oldList) == trimmed(newList))
        return {}; // most rows: the same list, written the same way
    // The binary searches below need both sets in sorted order, which is relied on from
    // modifierSet. From A, B to B, C the text is "+ C, − A"; the same items in another order give
    // an empty text, hence no change.
    const std::vector<std::string_view> before = ccam::modifierSet(oldList);
    const std::vector<std::string_view> after = ccam::modifierSet(newList);
    QStringList parts;
    for (const std::string_view item : after)
        if (!std::binary_search(before.begin(), before.end(), item))
            parts << QStringLiteral("+ ") + decoded(item);
    for (const std::string_view item : before)
        if (!std::binary_search(after.begin(), after.end(), item))
            parts << QStringLiteral("− ") + decoded(item);
    return parts.join(QStringLiteral(", "));
}

// Meant for differences, with a plus sign on gains: 1250 gives "+12,50" and the euro sign, while
// zero gets no sign.
QString formatEuros(long long cents) {
    return withDecimals(cents, 2, true) + QStringLiteral("\u00A0€");
}

QString formatPercent(long long tenths) {
    return withDecimals(tenths, 1, true) + QStringLiteral("\u00A0%");
}

// Without unit or plus sign, though a negative amount keeps its minus.
QString plainAmount(long long cents) {
    return withDecimals(cents, 2, false);
}

QString plainPercent(long long tenths) {
    return withDecimals(tenths, 1, false);
}

// Changes of the whole act come first, then those of the given row. The row may be null, for an
// act that has none to show.
QString otherChangesText(const ActComparison& act, const RowComparison* row) {
    QStringList parts;
    if (act.state & LabelChanged)
        parts << QStringLiteral("Ancien libellé\u00A0: %1").arg(decoded(act.oldLabel));
    if (!act.actChanges.isEmpty())
        parts << act.actChanges;
    if (!act.notesChanges.isEmpty())
        parts << act.notesChanges;
    if (row && !row->otherChanges.isEmpty())
        parts << row->otherChanges;
    return parts.join(kSeparator);
}

QString stateText(unsigned state) {
    // Removed, new and present each describe the act alone and end the search; only the change
    // flags below are listed together.
    if (state & Removed)
        return QStringLiteral("Supprimé");
    if (state & NewAct)
        return QStringLiteral("Nouvel acte");
    if (state & Present)
        return QStringLiteral("Présent");
    QStringList parts;
    if (state & TariffChanged)
        parts << QStringLiteral("Tarif modifié");
    if (state & ConditionsChanged)
        parts << QStringLiteral("Conditions modifiées");
    if (state & LabelChanged)
        parts << QStringLiteral("Libellé modifié");
    if (state & NotesChanged)
        parts << QStringLiteral("Notes modifiées");
    return parts.isEmpty() ? QStringLiteral("Inchangé") : parts.join(QStringLiteral(", "));
}

QString summaryText(const Summary& s) {
    const QString colon = QStringLiteral("\u00A0: ");
    QStringList counts;
    const auto add = [&](const char* name, std::size_t n) {
        counts << QString::fromUtf8(name) + colon + QString::number(n);
    };
    add("Tarif modifié", s.tariffChanged);
    add("Conditions modifiées", s.conditionsChanged);
    add("Libellé modifié", s.labelChanged);
    add("Notes modifiées", s.notesChanged);
    add("Supprimé", s.removed);
    add("Nouvel acte", s.newActs);
    add("Inchangé", s.unchanged);
    // Left out when zero, unlike the other counts, since it concerns only lists that hold bare
    // codes.
    if (s.present > 0)
        add("Présent", s.present);
    QString text = counted(s.acts, "acte", "actes") + QStringLiteral(" — ") +
                   counts.join(QStringLiteral(", "));
    if (s.unreadLines > 0)
        text += QStringLiteral(" — ") + counted(s.unreadLines, "ligne ignorée", "lignes ignorées");
    return text;
}

QString shownLinesText(std::size_t shown, std::size_t total) {
    QString text = counted(shown, "ligne affichée", "lignes affichées");
    // The total is added only when some lines are hidden, as in "3 lignes affichées sur 10".
    if (shown != total)
        text += QStringLiteral(" sur %1").arg(total);
    return text;
}

QString noActText(const QString& fileName) {
    return QStringLiteral("Le fichier \"%1\" ne contient aucun acte de la CCAM.").arg(fileName);
}

QString editionsText(const Report& report, const QString& oldName, const QString& newName) {
    // Both editions are needed: if one is unknown, both sides fall back to file names, so that an
    // edition is not set against a file name.
    if (report.oldEdition && report.newEdition)
        return editionText(*report.oldEdition) + QStringLiteral(" → ") +
               editionText(*report.newEdition);
    return oldName + QStringLiteral(" → ") + newName;
}

} // namespace compare
