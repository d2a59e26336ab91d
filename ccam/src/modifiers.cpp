// The modifiers appendix at the export's end and the headings' numbers: where the appendix
// starts and ends in a line scan, a modifier's row read, a heading's level.

#include "ccam/ccamtext.h"

#include "rowreader.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace ccam {

using namespace detail;

namespace {

bool isModifiersTitle(std::string_view title) {
    title = trimmed(title);
    constexpr std::string_view kTitle = "MODIFICATEURS";
    if (title.size() != kTitle.size())
        return false;
    for (std::size_t i = 0; i < kTitle.size(); ++i)
        if ((title[i] & ~0x20) != kTitle[i])
            return false;
    return true;
}

} // namespace

// The appendix state after the heading line at `pos`: entered at the modifiers' own heading
// (its title cell, on its line, `MODIFICATEURS` in any case), left at a heading of its level or
// above.
void detail::followHeading(std::string_view text, std::size_t pos, ScanState& state) {
    // The heading's own line only: a quote left open there never sends the reader further.
    RowReader reader(text, findBreak(text, pos, text.size()));
    reader.read(pos, 3);
    std::string scratch;
    const int level = headingLevel(trimmed(reader.peek(0, scratch)));
    if (state.modifiersLevel > 0 && level <= state.modifiersLevel)
        state.modifiersLevel = 0;
    if (state.modifiersLevel == 0 && isModifiersTitle(reader.peek(2, scratch)))
        state.modifiersLevel = level;
}

int headingLevel(std::string_view number) {
    const std::string shown = headingNumberShown(number);
    return int(std::count(shown.begin(), shown.end(), '.')) + 1;
}

std::string headingNumberShown(std::string_view number) {
    // A heading written as a French number (19,03) has the publisher's dot.
    std::string shown(number);
    const std::size_t comma = shown.find(',');
    if (comma != std::string::npos)
        shown[comma] = '.';
    const std::size_t dot = shown.find('.');
    // Two groups whose second is not the publisher's two digits: a spreadsheet's rendering of a
    // decimal number (1.0600000000000001 for 1.06, 1,1 for 1.10), rounded to two decimals in
    // its digits (no locale's reading of numbers involved).
    if (dot == std::string::npos || shown.find('.', dot + 1) != std::string::npos ||
        shown.size() - dot - 1 == 2 || (comma == std::string::npos && shown.size() - dot - 1 < 2))
        return shown;
    std::string whole = shown.substr(0, dot);
    std::string decimals = shown.substr(dot + 1) + "00";
    const bool up = decimals[2] >= '5';
    decimals.resize(2);
    std::string digits = whole + decimals;
    for (std::size_t i = digits.size(); up && i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            break;
        }
        digits[i] = '0';
        if (i == 0)
            digits.insert(digits.begin(), '1');
    }
    char out[48];
    std::snprintf(out, sizeof out, "%s.%s", digits.substr(0, digits.size() - 2).c_str(),
                  digits.substr(digits.size() - 2).c_str());
    return out;
}

Modifier readModifier(std::string_view text, const ActBlock& block) {
    RowReader reader(text, block.end);
    Modifier modifier;
    std::size_t pos = reader.read(block.start);
    std::string scratch;
    modifier.letter = trimmed(reader.peek(0, scratch)).substr(0, 1);
    modifier.label = trimmed(reader.cellIn(2, modifier.quotedCells));
    modifier.sector1 = trimmed(reader.cellIn(5, modifier.quotedCells));
    modifier.otherSector = trimmed(reader.cellIn(6, modifier.quotedCells));
    while (pos < block.end) {
        pos = reader.read(pos, 7);
        Modifier::Line line{trimmed(reader.cellIn(2, modifier.quotedCells)),
                            trimmed(reader.cellIn(5, modifier.quotedCells)),
                            trimmed(reader.cellIn(6, modifier.quotedCells))};
        if (!line.text.empty() || !line.sector1.empty() || !line.otherSector.empty())
            modifier.lines.push_back(line);
    }
    return modifier;
}

} // namespace ccam
