#pragma once

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

/// Where the lines of a text start, kept small whatever the lines: the start of every
/// kGroup-th line, and every start of the groups of lines that span more than kSpan bytes.
/// Inside another group a line is found by scanning at most kSpan bytes for its LF. Each group
/// also has a bound of its lines' widths, so that the widest line is found without measuring
/// all of them. A line ends at each LF; the text itself is passed to each look-up.
class LineIndex {
public:
    static constexpr qsizetype kGroup = 16;
    static constexpr qsizetype kSpan = 4096;
    /// Width bound of a group that saturates: its lines must always be measured.
    static constexpr std::uint16_t kBoundUnknown = 0xFFFF;

    /// Lines: LFs + 1.
    qsizetype lineCount() const { return m_lines; }
    /// Start of `line` (0 <= line < lineCount()).
    qsizetype lineStart(const char* text, qsizetype size, qsizetype line) const;
    /// The line holding `pos` (0 <= pos <= size).
    qsizetype lineOf(const char* text, qsizetype size, qsizetype pos) const;
    /// Length of the longest line, line break excluded.
    qsizetype longestLine() const { return m_longest; }

    /// Groups of kGroup lines (the last one may hold fewer).
    qsizetype groupCount() const { return qsizetype(m_bounds.size()); }
    /// A bound of the width of each line of `group`, in units of the widest character: its
    /// characters plus 11 a tab (a tab goes at most 12 average widths on), or kBoundUnknown.
    std::uint16_t groupBound(qsizetype group) const { return m_bounds[size_t(group)]; }

    /// Memory held, in bytes.
    qsizetype memoryUsed() const;

private:
    friend class LineIndexBuilder;
    qsizetype groupStart(qsizetype group) const {
        return m_starts64.empty() ? qsizetype(m_starts32[size_t(group)])
                                  : qsizetype(m_starts64[size_t(group)]);
    }
    // Index into m_longStarts of the group's inner starts, or -1 when the group is not long.
    qsizetype longSlot(qsizetype group, qsizetype groupEnd) const;

    std::vector<std::uint32_t> m_starts32; // start of each group, while the text allows
    std::vector<std::uint64_t> m_starts64;
    std::vector<std::uint32_t> m_longGroups; // groups spanning more than kSpan, ascending
    std::vector<std::uint64_t> m_longStarts; // their kGroup - 1 inner starts (unused: max)
    std::vector<std::uint16_t> m_bounds;
    qsizetype m_lines = 1;
    qsizetype m_longest = 0;
};

/// Builds a LineIndex from the line breaks of a text, in order.
class LineIndexBuilder {
public:
    /// `textCapacity`: the largest text expected; sizes the index once, before it is filled.
    explicit LineIndexBuilder(qsizetype textCapacity);

    /// A line ends at `lineEnd`, its break takes the bytes up to `nextStart`; it holds `tabs` tabs.
    void lineBreak(qsizetype lineEnd, qsizetype nextStart, qsizetype tabs) {
        noteLine(lineEnd - m_lineStart, tabs);
        m_lineStart = nextStart;
        ++m_lines;
        if (m_inGroup == LineIndex::kGroup)
            startGroup(nextStart);
        else
            m_inner[size_t(m_inGroup++ - 1)] = std::uint64_t(nextStart);
    }
    qsizetype lineCount() const { return m_lines; }

    /// Ends the last line at `textSize`, with `tabs` tabs.
    LineIndex finish(qsizetype textSize, qsizetype tabs);

private:
    void noteLine(qsizetype length, qsizetype tabs) {
        m_index.m_longest = std::max(m_index.m_longest, length);
        const qsizetype bound = length + 11 * tabs;
        m_bound = std::max(m_bound, bound);
    }
    void startGroup(qsizetype start);
    void closeGroup(qsizetype groupEnd);
    void widen();

    LineIndex m_index;
    qsizetype m_lines = 1;
    qsizetype m_lineStart = 0;
    qsizetype m_groupStart = 0;
    qsizetype m_inGroup = 1; // lines of the current group met so far
    qsizetype m_bound = 0;
    bool m_wide = false; // 64-bit starts
    std::array<std::uint64_t, LineIndex::kGroup - 1> m_inner{};
};
