/*
 * Compares the acts of an old list with a new nomenclature text and words the outcome in French.
 * compareLists gets the old acts from listedActs, finds the first block of each code in the new
 * text and passes each pair to compareAct, which pairs their rows by activity and phase and
 * gathers state flags for the summary. Tariff cells become whole cents through parseAmount, so
 * differences and percentages need no floating point. The results hold views into the compared
 * texts and the acts kept in the report, so acts are stored in the report before they are
 * compared.
 */
#include "comparison.h"

#include "cp1252.h"

#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace compare {

namespace {

using ccam::trimmed;

QString decoded(std::string_view s) {
    return cp1252::decode(s.data(), qsizetype(s.size()));
}

// Rounds num / den (den > 0) to the nearest integer, halves away from zero.
long long roundedQuotient(long long num, long long den) {
    // Both terms are doubled so that half of an odd den is not lost: 5 / 2 gives (10 + 2) / 4 = 3.
    // Working on the magnitude and restoring the sign afterwards makes -5 / 2 give -3.
    const long long q = (2 * std::llabs(num) + den) / (2 * den);
    return num < 0 ? -q : q;
}

QString fieldValue(int field, std::string_view value) {
    value = trimmed(value);
    // These two fields act as yes/no flags: empty reads "non" and the field's own code reads
    // "oui". Any other text falls through and is shown as written.
    if (field == ccam::ConditionalRefund || field == ccam::PriorAgreement) {
        if (value.empty())
            return QStringLiteral("non");
        if (value == (field == ccam::ConditionalRefund ? "RC" : "AP"))
            return QStringLiteral("oui");
    } else if (value.empty()) {
        return field == ccam::Exemption ? QStringLiteral("aucune") : QStringLiteral("aucun");
    }
    return decoded(value);
}

QString otherChangesOf(const ccam::TariffRow& oldRow, const ccam::TariffRow& newRow) {
    // Indexed by the same number as TariffRow::others, so the order here must follow the field
    // numbering in ccam.
    static const char* const kNames[ccam::OtherFieldCount] = {
        "Remboursement sous conditions", "Accord préalable", "Exonération", "Regroupement"};
    QString changes;
    for (int f = 0; f < ccam::OtherFieldCount; ++f) {
        if (trimmed(oldRow.others[f]) == trimmed(newRow.others[f]))
            continue;
        if (!changes.isEmpty())
            changes += QStringLiteral("; ");
        // The three texts go in through a single arg() call, so a percent sign followed by a digit
        // inside a cell is not mistaken for a placeholder.
        changes += QStringLiteral("%1 : %2 → %3")
                       .arg(QString::fromUtf8(kNames[f]), fieldValue(f, oldRow.others[f]),
                            fieldValue(f, newRow.others[f]));
    }
    return changes;
}

// Either pointer may be null, for a row present on one side only, but not both: the activity and
// phase are taken from whichever row exists.
RowComparison compareRow(const ccam::TariffRow* oldRow, const ccam::TariffRow* newRow) {
    RowComparison row;
    const ccam::TariffRow& any = oldRow ? *oldRow : *newRow;
    row.activity = trimmed(any.activity);
    row.phase = trimmed(any.phase);
    row.inOld = oldRow != nullptr;
    row.inNew = newRow != nullptr;
    if (oldRow)
        row.oldTariff = {oldRow->sector1, oldRow->otherSector};
    if (newRow)
        row.newTariff = {newRow->sector1, newRow->otherSector};
    // A one-sided row counts as a tariff change and returns here, leaving its differences and
    // percentages unset.
    if (!oldRow || !newRow) {
        row.tariffChanged = true;
        row.otherChanges =
            oldRow ? QStringLiteral("Ligne disparue") : QStringLiteral("Nouvelle ligne");
        return row;
    }
    for (int s = 0; s < SectorCount; ++s) {
        const std::optional<long long> before = parseAmount(row.oldTariff[s]);
        const std::optional<long long> after = parseAmount(row.newTariff[s]);
        if (!before || !after) {
            // A text that is not an amount ("Non pris en charge") compares as text.
            if (before || after || trimmed(row.oldTariff[s]) != trimmed(row.newTariff[s]))
                row.tariffChanged = true;
            continue;
        }
        // Amounts compare by value, so "12,5" and "12,50" are the same tariff.
        if (*before != *after)
            row.tariffChanged = true;
        row.differenceCents[s] = *after - *before;
        // An old amount of 0 leaves the percentage unset, as there is nothing to divide by. From
        // 10,00 to 10,24 the difference is 24 cents, and 24 * 1000 / 1000 gives 24 tenths, or 2,4
        // %. The divisor is positive because parseAmount accepts no sign, and its limit on size
        // keeps the product by 1000 within range.
        if (*before != 0)
            row.percentTenths[s] = roundedQuotient((*after - *before) * 1000, *before);
    }
    row.otherChanges = otherChangesOf(*oldRow, *newRow);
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
    std::vector<bool> taken(newAct.rows.size(), false);
    for (const ccam::TariffRow& oldRow : oldAct.rows) {
        const ccam::TariffRow* match = nullptr;
        for (std::size_t i = 0; i < newAct.rows.size() && !match; ++i) {
            // Marking new rows as taken pairs repeated keys one to one: with two old rows and one
            // new row of the same key, the first old row gets the match and the second is reported
            // as gone.
            if (!taken[i] && sameKey(oldRow, newAct.rows[i])) {
                taken[i] = true;
                match = &newAct.rows[i];
            }
        }
        rows.push_back(compareRow(&oldRow, match));
    }
    for (std::size_t i = 0; i < newAct.rows.size(); ++i)
        if (!taken[i])
            rows.push_back(compareRow(nullptr, &newAct.rows[i]));
    return rows;
}

ActComparison compareAct(const ccam::Act& oldAct, const ccam::Act* newAct) {
    ActComparison act;
    act.code = oldAct.code;
    const std::string_view oldLabel = trimmed(oldAct.label);
    // Without a new act there is nothing to compare, so Removed is set alone and the label stays
    // the old one.
    if (!newAct) {
        act.label = oldLabel;
        act.state = Removed;
        return act;
    }
    const std::string_view newLabel = trimmed(newAct->label);
    act.label = newLabel;
    act.newOffset = newAct->offset;
    act.rows = compareRows(oldAct, *newAct);
    for (const RowComparison& row : act.rows)
        if (row.tariffChanged)
            act.state |= TariffChanged;
    if (newLabel != oldLabel) {
        act.state |= LabelChanged;
        act.oldLabel = oldLabel;
    }
    return act;
}

// The flags are tested independently, so the counters can add up to more than the number of acts.
void count(Summary& summary, unsigned state) {
    ++summary.acts;
    if (state & Removed)
        ++summary.removed;
    if (state & TariffChanged)
        ++summary.tariffChanged;
    if (state & LabelChanged)
        ++summary.labelChanged;
    if (state == Unchanged)
        ++summary.unchanged;
}

// Writes a scaled integer with exactly `decimals` digits after the comma: 105 with 2 decimals
// gives 1,05, the zero coming from the padding. The sign is added from the value itself because
// the whole part can be 0, as in -50, which gives -0,50. Zero gets no sign.
QString withDecimals(long long value, int decimals, bool plusSign) {
    long long unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    const long long magnitude = std::llabs(value);
    QString text = QString::number(magnitude / unit) + QLatin1Char(',') +
                   QStringLiteral("%1").arg(magnitude % unit, decimals, 10, QLatin1Char('0'));
    if (value < 0)
        text.prepend(QLatin1Char('-'));
    else if (value > 0 && plusSign)
        text.prepend(QLatin1Char('+'));
    return text;
}

// French uses the singular for 0 as well as for 1.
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

std::vector<ccam::Act> listedActs(std::string_view loaded, std::string_view current) {
    // A list not touched since it was loaded is read as it stands.
    const bool untouched = loaded == current;
    // The loaded list's act lines by code, as a sorted table (code, then place in the list).
    const std::vector<ccam::ActBlock> loadedBlocks =
        untouched ? std::vector<ccam::ActBlock>() : ccam::findActBlocks(loaded);
    std::vector<std::pair<unsigned long long, std::size_t>> byCode;
    byCode.reserve(loadedBlocks.size());
    for (std::size_t i = 0; i < loadedBlocks.size(); ++i)
        byCode.emplace_back(ccam::codeKey(ccam::blockCode(loaded, loadedBlocks[i])), i);
    // Pairs sort by code, then by place, so act lines sharing a code are tried in the order of the
    // loaded list.
    std::sort(byCode.begin(), byCode.end());

    const std::vector<ccam::ActBlock> blocks = ccam::findActBlocks(current);
    std::vector<unsigned long long> seen;
    seen.reserve(blocks.size());
    for (const ccam::ActBlock& block : blocks)
        seen.push_back(ccam::codeKey(ccam::blockCode(current, block)));
    // Repeated codes stay in this table. lower_bound returns the first of equal keys, so all the
    // blocks of one code share one slot of `done`: with keys 5, 5, 9, both blocks of 5 use slot 0.
    std::sort(seen.begin(), seen.end());
    std::vector<bool> done(seen.size(), false);

    std::vector<ccam::Act> acts;
    acts.reserve(blocks.size());
    std::vector<bool> used(loadedBlocks.size(), false);
    for (const ccam::ActBlock& block : blocks) {
        const unsigned long long key = ccam::codeKey(ccam::blockCode(current, block));
        const std::size_t slot =
            std::size_t(std::lower_bound(seen.begin(), seen.end(), key) - seen.begin());
        if (done[slot])
            continue; // a code listed twice counts once, where it first appears
        done[slot] = true;
        if (untouched) {
            acts.push_back(ccam::readAct(current, block));
            continue;
        }
        const std::string_view line = ccam::lineAt(current, block.start);
        std::optional<std::size_t> match;
        // Place 0 is the smallest possible, so the search lands on the first entry of this code,
        // if there is one.
        auto it =
            std::lower_bound(byCode.begin(), byCode.end(), std::make_pair(key, std::size_t(0)));
        for (; it != byCode.end() && it->first == key && !match; ++it)
            if (!used[it->second] && ccam::lineAt(loaded, loadedBlocks[it->second].start) == line)
                match = it->second;
        if (match) {
            used[*match] = true;
            // Reading the act from the loaded text takes the rows that followed its line there,
            // whatever has since been deleted around it in the current list.
            acts.push_back(ccam::readAct(loaded, loadedBlocks[*match]));
        } else {
            acts.push_back(ccam::readAct(current, block));
        }
    }
    return acts;
}

Report compareLists(std::string_view loadedList, std::string_view currentList,
                    std::string_view newText) {
    Report report;
    // The old edition is read from the list as loaded, so edits made since do not affect it.
    report.oldEdition = ccam::editionOf(loadedList);
    report.newEdition = ccam::editionOf(newText);
    report.oldActs = listedActs(loadedList, currentList);
    const std::vector<ccam::Act>& oldActs = report.oldActs;

    // Only the blocks of the listed codes are read in the new text: the rest is just scanned.
    // The listed codes, sorted, each with the first block of the new text that has it.
    constexpr std::size_t kNone = std::size_t(-1);
    std::vector<std::pair<unsigned long long, std::size_t>> wanted;
    wanted.reserve(oldActs.size());
    for (const ccam::Act& act : oldActs)
        wanted.emplace_back(ccam::codeKey(act.code), kNone);
    std::sort(wanted.begin(), wanted.end());
    // Finds a code's entry by binary search. Filling in block numbers later does not upset the
    // sort, since listedActs keeps one act per code and the keys alone settle the order.
    const auto slotOf = [&wanted](unsigned long long key) {
        const auto it =
            std::lower_bound(wanted.begin(), wanted.end(), std::make_pair(key, std::size_t(0)));
        return it != wanted.end() && it->first == key ? it : wanted.end();
    };
    const std::vector<ccam::ActBlock> blocks = ccam::findActBlocks(newText);
    for (std::size_t i = 0; i < blocks.size() && !wanted.empty(); ++i) {
        const auto it = slotOf(ccam::codeKey(ccam::blockCode(newText, blocks[i])));
        // The first block of a code wins; later blocks with the same code are ignored.
        if (it != wanted.end() && it->second == kNone)
            it->second = i;
    }

    report.acts.reserve(oldActs.size());
    report.newActs.reserve(oldActs.size()); // never reallocated: the comparisons point into it
    for (const ccam::Act& oldAct : oldActs) {
        // The result can be dereferenced without a check because the code of each old act was put
        // into `wanted` above.
        const std::size_t index = slotOf(ccam::codeKey(oldAct.code))->second;
        if (index == kNone) {
            report.acts.push_back(compareAct(oldAct, nullptr));
        } else {
            // The new act is stored first and compared from its place in the report, so that the
            // views taken by compareAct refer to the stored act and not to a temporary. At most
            // one is added per old act, which the reserve above covers.
            report.newActs.push_back(ccam::readAct(newText, blocks[index]));
            report.acts.push_back(compareAct(oldAct, &report.newActs.back()));
        }
        count(report.summary, report.acts.back().state);
    }
    return report;
}

// Reads the whole part, then one or two optional decimals, and accepts the text only if nothing is
// left over. For "1 234,5" the value reaches 1234, cents start at 123400, and the decimal 5 adds
// 50, giving 123450. Empty, signed or worded texts give nothing.
std::optional<long long> parseAmount(std::string_view text) {
    text = trimmed(text);
    long long value = 0;
    std::size_t i = 0;
    std::size_t digits = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            // Checked before each multiplication, so the value stays near ten million million at
            // most and the later conversion to cents cannot overflow.
            if (value > 1'000'000'000'000LL)
                return std::nullopt;
            value = value * 10 + (c - '0');
            ++digits;
        } else if ((c == ' ' || static_cast<unsigned char>(c) == 0xA0) && digits > 0 &&
                   i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
            continue; // a thousands separator
        } else {
            break;
        }
    }
    if (digits == 0)
        return std::nullopt;
    long long cents = value * 100;
    if (i < text.size() && (text[i] == ',' || text[i] == '.')) {
        ++i;
        int decimals = 0;
        // Stops after two decimals. A third digit stays unread, so "1,234" fails the final test
        // instead of being rounded.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && decimals < 2) {
            // The first decimal counts tens of cents, so "1,5" is 150 cents.
            cents += (text[i] - '0') * (decimals == 0 ? 10 : 1);
            ++decimals;
            ++i;
        }
        // A separator with no digit after it, as in "12,", is not an amount.
        if (decimals == 0)
            return std::nullopt;
    }
    return i == text.size() ? std::optional<long long>(cents) : std::nullopt;
}

QString formatEuros(long long cents) {
    return withDecimals(cents, 2, true) + QStringLiteral(" €");
}

// The value is in tenths: 24 gives "+2,4 %".
QString formatPercent(long long tenths) {
    return withDecimals(tenths, 1, true) + QStringLiteral(" %");
}

QString plainAmount(long long cents) {
    return withDecimals(cents, 2, false);
}

QString plainPercent(long long tenths) {
    return withDecimals(tenths, 1, false);
}

QString otherChangesText(const ActComparison& act, const RowComparison* row) {
    QStringList parts;
    if (act.state & LabelChanged)
        parts << QStringLiteral("Ancien libellé : %1").arg(decoded(act.oldLabel));
    // `row` may be null, in which case only a label change can be reported.
    if (row && !row->otherChanges.isEmpty())
        parts << row->otherChanges;
    return parts.join(QStringLiteral("; "));
}

QString stateText(unsigned state) {
    // Removed takes precedence over the other flags, which are not listed beside it.
    if (state & Removed)
        return QStringLiteral("Supprimé");
    QStringList parts;
    if (state & TariffChanged)
        parts << QStringLiteral("Tarif modifié");
    if (state & LabelChanged)
        parts << QStringLiteral("Libellé modifié");
    return parts.isEmpty() ? QStringLiteral("Inchangé") : parts.join(QStringLiteral(", "));
}

QString summaryText(const Summary& s) {
    // Each arg() call fills the lowest-numbered placeholder left, so the calls must stay in the
    // order of %1 to %5.
    return QStringLiteral("%1 — Tarif modifié : %2, Libellé modifié : %3, Supprimé : %4, "
                          "Inchangé : %5")
        .arg(counted(s.acts, "acte", "actes"))
        .arg(s.tariffChanged)
        .arg(s.labelChanged)
        .arg(s.removed)
        .arg(s.unchanged);
}

QString editionsText(const Report& report, const QString& oldName, const QString& newName) {
    // Both editions must be known; if one is missing, file names are used on both sides, so the
    // two forms are not mixed.
    if (report.oldEdition && report.newEdition)
        return editionText(*report.oldEdition) + QStringLiteral(" → ") +
               editionText(*report.newEdition);
    return oldName + QStringLiteral(" → ") + newName;
}

} // namespace compare
