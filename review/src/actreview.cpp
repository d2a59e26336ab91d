// The review of a whole act: the act's block found by the CCAM export reader in the list as it
// stands.

#include "review/review.h"

#include "ccam/ccamtext.h"

#include <algorithm>
#include <string>

namespace review {

namespace {

// The list with one byte for each UTF-16 unit, so that positions stay the list's own: the reader
// looks only at tabs, line breaks, quotes, digits, capitals and dots, all ASCII.
std::string oneBytePerUnit(const QString& text) {
    std::string out(std::size_t(text.size()), '?');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        out[std::size_t(i)] = u < 0x100 ? char(u) : '?';
    }
    return out;
}

// The act whose block holds `pos`, if any.
const ccam::ActBlock* blockAt(const std::vector<ccam::ActBlock>& acts, std::size_t pos) {
    const auto it =
        std::upper_bound(acts.begin(), acts.end(), pos,
                         [](std::size_t p, const ccam::ActBlock& b) { return p < b.start; });
    if (it == acts.begin())
        return nullptr;
    const ccam::ActBlock& block = *(it - 1);
    return pos < block.end ? &block : nullptr;
}

// The end of the block without the empty lines (blanks only) it ends with, down to `floor`.
std::size_t withoutTrailingEmptyLines(std::string_view text, std::size_t floor, std::size_t end) {
    while (end > floor) {
        std::size_t lineEnd = end;
        if (lineEnd > floor && text[lineEnd - 1] == '\n')
            --lineEnd;
        if (lineEnd > floor && text[lineEnd - 1] == '\r')
            --lineEnd;
        std::size_t lineStart = lineEnd;
        while (lineStart > floor && text[lineStart - 1] != '\n' && text[lineStart - 1] != '\r')
            --lineStart;
        if (!ccam::trimmed(text.substr(lineStart, lineEnd - lineStart)).empty())
            break;
        end = lineStart;
    }
    return end;
}

} // namespace

ReviewStep reviewAct(const QString& text, qsizetype selectionStart, const QString& selection) {
    ReviewStep r = reviewLine(text, selectionStart, selection);
    const std::string bytes = oneBytePerUnit(text);
    const std::string_view view(bytes);
    const auto pos = std::size_t(std::clamp<qsizetype>(selectionStart, 0, text.size()));
    const std::vector<ccam::ActBlock> acts = ccam::findActBlocks(view);
    // The place after the last character belongs to the last line when no line break ends it.
    const bool onLastLine = pos == view.size() && !view.empty() && view.back() != '\n';
    const ccam::ActBlock* block = blockAt(acts, onLastLine ? pos - 1 : pos);
    if (!block)
        return r;
    const ccam::Act act = ccam::readAct(view, *block);
    // Only the act's own row (its code line, over several lines for a quoted code cell) reviews
    // the act; any other line of it is reviewed alone.
    if (pos >= act.rowEnd && !(onLastLine && act.rowEnd == view.size()))
        return r;
    const std::size_t end = withoutTrailingEmptyLines(view, act.rowEnd, block->end);
    r.title = text.mid(qsizetype(block->start), qsizetype(act.firstLine.size()));
    r.removeStart = qsizetype(block->start);
    r.removeLength = qsizetype(end - block->start);
    r.caret = r.removeStart;
    return r;
}

} // namespace review
