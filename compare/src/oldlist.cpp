// Reading the old list: the acts it still holds, each code once, whether it is an export, an
// extract of one, or a list of codes typed by hand (`jkhd001`, `JKHD001;`, `JKHD001 libellé`).

#include "compare/comparison.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace compare {

namespace {

bool isBreak(char c) {
    return c == '\r' || c == '\n';
}

// Blanks a hand-made list may put around a code: spaces, tabs, no-break spaces.
bool isBlankByte(char c) {
    return c == ' ' || c == '\t' || static_cast<unsigned char>(c) == 0xA0;
}

// The lines of a text: [start, end) without the break, and where the next one starts.
struct TextLine {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t next = 0;
};

std::vector<TextLine> linesOf(std::string_view text) {
    std::vector<TextLine> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = pos;
        while (end < text.size() && !isBreak(text[end]))
            ++end;
        std::size_t next = end;
        if (next < text.size() && text[next] == '\r')
            ++next;
        if (next < text.size() && text[next] == '\n')
            ++next;
        lines.push_back({pos, end, next});
        pos = next;
    }
    return lines;
}

// A line of a hand-made list that names one act: after blanks, a code in capitals or small
// letters, then the line's end, `;`, `,`, a tab or a blank (a label may follow). The code in
// capitals, or nothing.
std::optional<std::string> typedCode(std::string_view line) {
    std::size_t p = 0;
    while (p < line.size() && isBlankByte(line[p]))
        ++p;
    if (line.size() - p < 7)
        return std::nullopt;
    std::string code(line.substr(p, 7));
    for (std::size_t i = 0; i < 4; ++i)
        if (code[i] >= 'a' && code[i] <= 'z')
            code[i] = char(code[i] - 'a' + 'A');
    if (!ccam::isActCode(code))
        return std::nullopt;
    const std::size_t after = p + 7;
    if (after < line.size() && !isBlankByte(line[after]) && line[after] != ';' &&
        line[after] != ',')
        return std::nullopt;
    return code;
}

// One entry of the list: an act's block as the reader finds it, or a typed code's line.
struct Entry {
    ccam::ActBlock block;
    std::optional<std::string> typed;
    unsigned long long key = 0;
};

// The reader's act blocks, each cut at the first typed code inside it, and the typed codes'
// lines, in the text's order.
std::vector<Entry> entriesOf(std::string_view text) {
    const std::vector<ccam::ActBlock> blocks = ccam::findActBlocks(text);
    std::vector<Entry> entries;
    entries.reserve(blocks.size());
    std::size_t b = 0;
    for (const TextLine& line : linesOf(text)) {
        while (b < blocks.size() && blocks[b].start < line.start) {
            entries.push_back({blocks[b], std::nullopt, 0});
            ++b;
        }
        if (b < blocks.size() && blocks[b].start == line.start)
            continue; // the reader's own act line
        std::optional<std::string> code = typedCode(text.substr(line.start, line.end - line.start));
        if (!code)
            continue;
        // The act before ends here: its block would take this line as a note.
        if (!entries.empty() && entries.back().block.end > line.start)
            entries.back().block.end = line.start;
        ccam::ActBlock block{line.start, line.next, line.start, 0, 0};
        entries.push_back({block, std::move(code), 0});
    }
    for (; b < blocks.size(); ++b)
        entries.push_back({blocks[b], std::nullopt, 0});
    for (Entry& entry : entries)
        entry.key = ccam::codeKey(entry.typed ? std::string_view(*entry.typed)
                                              : ccam::blockCode(text, entry.block));
    return entries;
}

// A typed code's entry: a bare code, which the comparison marks as present.
ccam::Act typedAct(std::string_view text, const Entry& entry) {
    ccam::Act act;
    act.code = act.quotedCells.emplace_back(*entry.typed);
    act.offset = entry.block.start;
    act.rowEnd = act.end = entry.block.end;
    act.firstLine = ccam::lineAt(text, entry.block.start);
    return act;
}

ccam::Act readEntry(std::string_view text, const Entry& entry) {
    return entry.typed ? typedAct(text, entry)
                       : ccam::readAct(text, entry.block, ccam::ReadMode::WithNotes);
}

// A line that a list naming no edition holds for nothing: text in its first cell that is no act,
// no heading, no modifier list; lines inside a quoted cell do not count.
bool isUnreadLine(std::string_view line) {
    const std::string_view first = ccam::trimmed(line.substr(0, line.find('\t')));
    if (first.empty() || first.front() == '[' || ccam::isStrayMark(first) ||
        ccam::isHeadingNumber(first))
        return false;
    return !ccam::isActCode(first) && !typedCode(line);
}

} // namespace

std::vector<ccam::Act> listedActs(std::string_view loaded, std::string_view current) {
    // A list not touched since it was loaded is read as it stands.
    const bool untouched = loaded == current;
    // The loaded list's act lines by code, as a sorted table (code, then place in the list).
    const std::vector<Entry> loadedEntries = untouched ? std::vector<Entry>() : entriesOf(loaded);
    std::vector<std::pair<unsigned long long, std::size_t>> byCode;
    byCode.reserve(loadedEntries.size());
    for (std::size_t i = 0; i < loadedEntries.size(); ++i)
        byCode.emplace_back(loadedEntries[i].key, i);
    std::sort(byCode.begin(), byCode.end());

    const std::vector<Entry> entries = entriesOf(current);
    std::vector<unsigned long long> seen;
    seen.reserve(entries.size());
    for (const Entry& entry : entries)
        seen.push_back(entry.key);
    std::sort(seen.begin(), seen.end());
    std::vector<bool> done(seen.size(), false);

    std::vector<ccam::Act> acts;
    acts.reserve(entries.size());
    std::vector<bool> used(loadedEntries.size(), false);
    for (const Entry& entry : entries) {
        const std::size_t slot =
            std::size_t(std::lower_bound(seen.begin(), seen.end(), entry.key) - seen.begin());
        if (done[slot])
            continue; // a code listed twice counts once, where it first appears
        done[slot] = true;
        if (untouched || entry.typed) {
            acts.push_back(readEntry(current, entry));
            continue;
        }
        const std::string_view line = ccam::lineAt(current, entry.block.start);
        std::optional<std::size_t> match;
        auto it = std::lower_bound(byCode.begin(), byCode.end(),
                                   std::make_pair(entry.key, std::size_t(0)));
        for (; it != byCode.end() && it->first == entry.key && !match; ++it)
            if (!used[it->second] && !loadedEntries[it->second].typed &&
                ccam::lineAt(loaded, loadedEntries[it->second].block.start) == line)
                match = it->second;
        if (match) {
            used[*match] = true;
            acts.push_back(readEntry(loaded, loadedEntries[*match]));
        } else {
            acts.push_back(readEntry(current, entry));
        }
    }
    return acts;
}

UnreadLines unreadLines(std::string_view list) {
    UnreadLines unread;
    if (ccam::editionOf(list))
        return unread; // an export or an extract: its other rows are its notes and titles
    bool quoted = false;
    for (const TextLine& line : linesOf(list)) {
        const std::string_view text = list.substr(line.start, line.end - line.start);
        if (!quoted && isUnreadLine(text)) {
            if (unread.count++ == 0)
                unread.first = std::string(ccam::trimmed(text));
        }
        // A quoted cell over several lines leaves an odd number of quotes on its first and last.
        if (std::count(text.begin(), text.end(), '"') % 2 == 1)
            quoted = !quoted;
    }
    return unread;
}

} // namespace compare
