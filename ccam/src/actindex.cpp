#include "ccam/actindex.h"

#include <algorithm>

namespace ccam {

namespace {

// A part ends at a line that cannot lie inside a quoted code cell; past this many bytes beyond
// the size asked for, at any line.
constexpr std::size_t kBoundarySearch = 1024 * 1024;
// How far past a unit's start the reader may look to close its quoted code cell.
constexpr std::size_t kCodeLookahead = 4096;

bool isBreak(char c) {
    return c == '\r' || c == '\n';
}

// Start of the line after the one that holds `pos`, or the text's end.
std::size_t nextLineStart(std::string_view text, std::size_t pos) {
    while (pos < text.size() && !isBreak(text[pos]))
        ++pos;
    if (pos < text.size() && text[pos] == '\r')
        ++pos;
    if (pos < text.size() && text[pos] == '\n')
        ++pos;
    return pos;
}

// Blank as the reader's trimming has it: any control character or space but a line break.
bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= 32 && !isBreak(c);
}

// The first byte of the line at `pos` that is not a blank, or a line break (or the end).
char firstInk(std::string_view text, std::size_t pos) {
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    return pos < text.size() ? text[pos] : '\n';
}

// A line start where a part may end: the reader decides where acts start line by line, except
// for a quoted code cell, whose lines (`"DGKA268`, blank lines, `"<TAB>…`) hold blanks only or
// start, after blanks, with a quote. Two lines in a row with other ink lie outside any of them.
bool safeBoundary(std::string_view text, std::size_t lineStart, std::size_t previousStart) {
    if (lineStart >= text.size())
        return true;
    const char here = firstInk(text, lineStart);
    const char before = firstInk(text, previousStart);
    return here != '"' && !isBreak(here) && before != '"' && !isBreak(before);
}

} // namespace

ActIndex::ActIndex(std::string_view text, std::size_t firstPart)
    : m_text(text), m_firstPart(firstPart), m_edition(editionOf(text)) {
    m_done = text.empty();
}

std::size_t ActIndex::partEnd(std::size_t from, std::size_t bytes) const {
    if (bytes >= m_text.size() - from)
        return m_text.size();
    std::size_t line = nextLineStart(m_text, from + bytes);
    // The start of the line before `line`: the one that holds `from + bytes`.
    std::size_t previous = from + bytes;
    while (previous > from && !isBreak(m_text[previous - 1]))
        --previous;
    const std::size_t limit = from + bytes + kBoundarySearch;
    while (line < m_text.size() && !safeBoundary(m_text, line, previous) && line < limit) {
        previous = line;
        line = nextLineStart(m_text, line);
    }
    return line;
}

void ActIndex::addPart(std::size_t from, std::size_t to) {
    const std::string_view part = m_text.substr(from, to - from);
    const TextIndex found = indexText(part, &m_scan);
    const std::vector<ActBlock>* lists[] = {&found.acts, &found.headings, &found.modifiers};
    std::size_t next[] = {0, 0, 0};
    // Acts, headings and modifiers in the text's order, each with its enclosing heading.
    for (;;) {
        int kind = -1;
        for (int k = 0; k < 3; ++k)
            if (next[k] < lists[k]->size() &&
                (kind < 0 || (*lists[k])[next[k]].start < (*lists[kind])[next[kind]].start))
                kind = k;
        if (kind < 0)
            break;
        ActBlock block = (*lists[kind])[next[kind]++];
        block.start += from;
        block.end += from;
        block.codeOffset += from;
        const auto index = std::uint32_t(m_starts.size());
        if (kind == kHeading) {
            const int level = headingLevel(readHeading(m_text, block).number);
            while (!m_open.empty() && m_open.back().second >= level)
                m_open.pop_back();
            m_parent.push_back(m_open.empty() ? kNone : m_open.back().first);
            m_open.emplace_back(index, level);
        } else {
            m_parent.push_back(m_open.empty() ? kNone : m_open.back().first);
        }
        if (kind == kModifier)
            m_modifiers.push_back(index);
        m_starts.push_back(std::uint64_t(block.start) << 2 | std::uint64_t(kind));
    }
}

bool ActIndex::advance(std::size_t bytes) {
    if (m_done)
        return true;
    const bool first = m_pos == 0;
    const std::size_t end = partEnd(m_pos, first ? std::max(bytes, m_firstPart) : bytes);
    addPart(m_pos, end);
    if (first && m_starts.empty() && !m_edition) {
        m_isExport = false;
        m_done = true;
        return true;
    }
    if (first && end < m_text.size() && !m_starts.empty()) {
        // Room for the whole text's acts at the first part's density, and a tenth more: the
        // vectors' growth by doubling would otherwise hold up to twice their size.
        const double perByte = double(m_starts.size()) / double(end);
        const auto expected = std::size_t(perByte * double(m_text.size()) * 1.1) + 16;
        m_starts.reserve(expected);
        m_parent.reserve(expected);
    }
    m_pos = end;
    m_done = m_pos >= m_text.size();
    // No shrink_to_fit at the end: its copy would hold the vectors twice at the peak.
    return m_done;
}

std::size_t ActIndex::unitEnd(std::size_t index) const {
    if (index + 1 < m_starts.size())
        return startOf(index + 1);
    return m_done ? m_text.size() : m_pos;
}

ActIndex::Unit ActIndex::unit(std::size_t index) const {
    Unit u;
    u.index = index;
    u.heading = kindOf(index) == kHeading;
    u.modifier = kindOf(index) == kModifier;
    const std::size_t start = startOf(index);
    const std::size_t end = unitEnd(index);
    // The reader reads the unit's first lines again for the places it keeps of its first row: a
    // quoted code cell may close beyond the unit, and a unit may be megabytes long.
    const std::size_t window = std::min(m_text.size(), start + kCodeLookahead);
    ScanState scan;
    scan.modifiersLevel = u.modifier ? 1 : 0;
    const TextIndex own = indexText(m_text.substr(start, window - start), &scan);
    const std::vector<ActBlock>& blocks = u.heading    ? own.headings
                                          : u.modifier ? own.modifiers
                                                       : own.acts;
    if (!blocks.empty() && blocks.front().start == 0)
        u.block = blocks.front();
    u.block.codeOffset += start;
    u.block.start = start;
    u.block.end = end;
    return u;
}

std::optional<std::size_t> ActIndex::unitIndexAt(std::size_t pos) const {
    const auto it = std::upper_bound(m_starts.begin(), m_starts.end(), std::uint64_t(pos) << 2 | 3);
    if (it == m_starts.begin())
        return std::nullopt;
    return std::size_t(it - m_starts.begin()) - 1;
}

std::optional<ActIndex::Unit> ActIndex::unitAt(std::size_t pos) const {
    const std::optional<std::size_t> index = unitIndexAt(pos);
    if (!index)
        return std::nullopt;
    return unit(*index);
}

std::vector<ActIndex::Unit> ActIndex::headingsAbove(std::size_t index) const {
    std::vector<Unit> chain;
    for (std::uint32_t p = m_parent[index]; p != kNone; p = m_parent[p])
        chain.push_back(unit(p));
    std::reverse(chain.begin(), chain.end());
    return chain;
}

std::string_view ActIndex::codeOf(std::size_t index) const {
    std::string_view first = trimmed(lineAt(m_text, startOf(index)));
    if (!first.empty() && first.front() == '"')
        first.remove_prefix(1);
    return first.substr(0, 7);
}

std::optional<ActIndex::Unit> ActIndex::findAct(std::string_view code) const {
    for (std::size_t i = 0; i < m_starts.size(); ++i)
        if (kindOf(i) == kAct && codeOf(i) == code)
            return unit(i);
    return std::nullopt;
}

std::optional<ActIndex::Unit> ActIndex::findModifier(std::string_view letter) const {
    for (const std::uint32_t i : m_modifiers)
        if (codeOf(i).substr(0, 1) == letter)
            return unit(i);
    return std::nullopt;
}

std::size_t ActIndex::memoryBytes() const {
    return m_starts.capacity() * sizeof(std::uint64_t) +
           m_parent.capacity() * sizeof(std::uint32_t) +
           m_modifiers.capacity() * sizeof(std::uint32_t) +
           m_open.capacity() * sizeof(m_open.front());
}

} // namespace ccam
