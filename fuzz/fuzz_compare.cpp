// The comparison of an old list with a new text, against a plain reading of the report: the
// acts still listed, each once and in the list's order, then only new acts; the summary the
// count of the states; each act found in the new text at its own row; the table, its cells and
// its CSV made whole.
//
// Input: [0..1] the old list's length (uint16, little-endian), [2] the review (odd: the line
// of number [2] / 2 taken out of the list as it stands), then the old list, then the new text.

#include "compare/comparison.h"
#include "compare/reporttable.h"
#include "reference.h"

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace {

std::string_view view(const QByteArray& bytes) {
    return {bytes.constData(), std::size_t(bytes.size())};
}

// The list with its line of number `n` taken out (a review), lines cut at '\n'.
QByteArray withoutLine(const QByteArray& list, int n) {
    qsizetype start = 0;
    for (int i = 0; i < n && start < list.size(); ++i) {
        const qsizetype next = list.indexOf('\n', start);
        start = next < 0 ? list.size() : next + 1;
    }
    const qsizetype end = list.indexOf('\n', start);
    QByteArray out = list;
    out.remove(start, (end < 0 ? list.size() : end + 1) - start);
    return out;
}

// The report's acts against the acts still listed and the new text.
void checkActs(const compare::Report& report, const std::vector<ccam::Act>& listed,
               const QByteArray& fresh) {
    // The listed acts in order, each code once, then the new acts alone.
    std::size_t i = 0;
    std::set<std::string_view> seen;
    for (const compare::ActComparison& act : report.acts) {
        if (act.state & compare::NewAct) {
            CHECK(act.state == compare::NewAct);
            CHECK(std::none_of(listed.begin(), listed.end(),
                               [&](const ccam::Act& a) { return a.code == act.code; }));
        } else {
            CHECK(i < listed.size() && listed[i].code == act.code);
            ++i;
        }
        CHECK(seen.insert(act.code).second);
        CHECK(ccam::isActCode(act.code));
        // Found in the new text: its own row there, holding its code; a removed act nowhere.
        if (act.state & compare::Removed) {
            CHECK(!act.newOffset && (act.state & ~compare::Removed) == 0);
        } else if (act.newOffset) {
            CHECK(*act.newOffset < act.newRowEnd && act.newRowEnd <= std::size_t(fresh.size()));
            const std::string_view row =
                view(fresh).substr(*act.newOffset, act.newRowEnd - *act.newOffset);
            CHECK(row.find(act.code) != std::string_view::npos);
        }
    }
    CHECK(!report.newTextHasActs || i == listed.size());
    if (!report.newTextHasActs)
        CHECK(ccam::findActBlocks(view(fresh)).empty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    const std::size_t oldSize = std::min<std::size_t>(data[0] | data[1] << 8, size - 3);
    const char* bytes = reinterpret_cast<const char*>(data + 3);
    const QByteArray loaded(bytes, qsizetype(oldSize));
    const QByteArray current = data[2] % 2 ? withoutLine(loaded, data[2] / 2) : loaded;
    const QByteArray fresh(bytes + oldSize, qsizetype(size - 3 - oldSize));

    const compare::Report report = compare::compareLists(view(loaded), view(current), view(fresh));
    const std::vector<ccam::Act> listed = compare::listedActs(view(loaded), view(current));

    checkActs(report, listed, fresh);

    // The summary counts the states.
    compare::Summary counted;
    for (const compare::ActComparison& act : report.acts) {
        ++counted.acts;
        counted.removed += (act.state & compare::Removed) ? 1 : 0;
        counted.tariffChanged += (act.state & compare::TariffChanged) ? 1 : 0;
        counted.newActs += (act.state & compare::NewAct) ? 1 : 0;
        counted.unchanged += act.state == compare::Unchanged ? 1 : 0;
    }
    CHECK(report.summary.acts == counted.acts && report.summary.removed == counted.removed);
    CHECK(report.summary.tariffChanged == counted.tariffChanged);
    CHECK(report.summary.newActs == counted.newActs);
    CHECK(report.summary.unchanged == counted.unchanged);

    // The table: every cell of every line, and the CSV, whole.
    const std::vector<compare::TableLine> lines = compare::tableLines(report);
    CHECK(lines.size() >= report.acts.size());
    for (const compare::TableLine& line : lines)
        for (int c = 0; c < compare::ColumnCount; ++c)
            (void)compare::cellText(report, line, compare::Column(c), compare::CellStyle::Plain);
    const QByteArray csv = compare::reportCsv(report, lines);
    CHECK(csv.count('\n') >= qsizetype(lines.size()));
    return 0;
}
