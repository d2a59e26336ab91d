#include "text/lineindex.h"

#include <cstring>
#include <limits>

namespace {

constexpr std::uint64_t kNoStart = std::numeric_limits<std::uint64_t>::max();

// The position after the `count`-th LF at or after `from`.
qsizetype skipLines(const char* text, qsizetype size, qsizetype from, qsizetype count) {
    for (; count > 0; --count) {
        const void* hit = std::memchr(text + from, '\n', size_t(size - from));
        if (!hit)
            return size;
        from = static_cast<const char*>(hit) - text + 1;
    }
    return from;
}

} // namespace

qsizetype LineIndex::longSlot(qsizetype group, qsizetype groupEnd) const {
    if (groupEnd - groupStart(group) <= kSpan)
        return -1;
    const auto it =
        std::lower_bound(m_longGroups.begin(), m_longGroups.end(), std::uint32_t(group));
    return (it - m_longGroups.begin()) * (kGroup - 1);
}

qsizetype LineIndex::lineStart(const char* text, qsizetype size, qsizetype line) const {
    if (line <= 0)
        return 0;
    const qsizetype group = line / kGroup;
    const qsizetype inner = line % kGroup;
    const qsizetype start = groupStart(group);
    if (inner == 0)
        return start;
    const qsizetype end = group + 1 < groupCount() ? groupStart(group + 1) : size;
    const qsizetype slot = longSlot(group, end);
    if (slot >= 0)
        return qsizetype(m_longStarts[size_t(slot + inner - 1)]);
    return skipLines(text, size, start, inner);
}

qsizetype LineIndex::lineOf(const char* text, qsizetype size, qsizetype pos) const {
    if (pos <= 0)
        return 0;
    qsizetype group = 0;
    if (m_starts64.empty())
        group = std::upper_bound(m_starts32.begin(), m_starts32.end(), std::uint64_t(pos),
                                 [](std::uint64_t v, std::uint32_t s) { return v < s; }) -
                m_starts32.begin() - 1;
    else
        group = std::upper_bound(m_starts64.begin(), m_starts64.end(), std::uint64_t(pos)) -
                m_starts64.begin() - 1;
    const qsizetype first = group * kGroup;
    const qsizetype last = std::min(m_lines, first + kGroup) - 1;
    const qsizetype end = group + 1 < groupCount() ? groupStart(group + 1) : size;
    const qsizetype slot = longSlot(group, end);
    if (slot >= 0) {
        const auto begin = m_longStarts.begin() + slot;
        return first + (std::upper_bound(begin, begin + (kGroup - 1), std::uint64_t(pos)) - begin);
    }
    // Count the lines of the group that start at or before pos.
    qsizetype line = first;
    qsizetype from = groupStart(group);
    while (line < last) {
        const void* hit = std::memchr(text + from, '\n', size_t(std::min(size, pos) - from));
        if (!hit)
            break;
        from = static_cast<const char*>(hit) - text + 1;
        if (from > pos)
            break;
        ++line;
    }
    return line;
}

qsizetype LineIndex::memoryUsed() const {
    return qsizetype(m_starts32.capacity() * 4 + m_starts64.capacity() * 8 +
                     m_longGroups.capacity() * 4 + m_longStarts.capacity() * 8 +
                     m_bounds.capacity() * 2);
}

LineIndexBuilder::LineIndexBuilder(qsizetype textCapacity) {
    // At most one line a byte: the index never grows past this, and what stays unused is never
    // touched (so never paged in).
    const size_t groups = size_t(std::max<qsizetype>(textCapacity, 0) / LineIndex::kGroup + 2);
    m_wide = textCapacity >= qsizetype(std::numeric_limits<std::uint32_t>::max());
    if (m_wide)
        m_index.m_starts64.reserve(groups);
    else
        m_index.m_starts32.reserve(groups);
    m_index.m_bounds.reserve(groups);
    startGroup(0);
}

void LineIndexBuilder::widen() {
    m_index.m_starts64.reserve(m_index.m_starts32.capacity());
    m_index.m_starts64.assign(m_index.m_starts32.begin(), m_index.m_starts32.end());
    std::vector<std::uint32_t>().swap(m_index.m_starts32);
    m_wide = true;
}

void LineIndexBuilder::closeGroup(qsizetype groupEnd) {
    m_index.m_bounds.push_back(
        std::uint16_t(std::min<qsizetype>(m_bound, LineIndex::kBoundUnknown)));
    m_bound = 0;
    if (groupEnd - m_groupStart > LineIndex::kSpan) {
        m_index.m_longGroups.push_back(std::uint32_t(m_index.m_bounds.size() - 1));
        for (qsizetype i = m_inGroup - 1; i < LineIndex::kGroup - 1; ++i)
            m_inner[size_t(i)] = kNoStart;
        m_index.m_longStarts.insert(m_index.m_longStarts.end(), m_inner.begin(), m_inner.end());
    }
}

void LineIndexBuilder::startGroup(qsizetype start) {
    if (start > 0)
        closeGroup(start);
    if (!m_wide && std::uint64_t(start) > std::numeric_limits<std::uint32_t>::max())
        widen();
    if (!m_wide)
        m_index.m_starts32.push_back(std::uint32_t(start));
    else
        m_index.m_starts64.push_back(std::uint64_t(start));
    m_groupStart = start;
    m_inGroup = 1;
}

LineIndex LineIndexBuilder::finish(qsizetype textSize, qsizetype tabs) {
    noteLine(textSize - m_lineStart, tabs);
    closeGroup(textSize);
    m_index.m_lines = m_lines;
    LineIndex done = std::move(m_index);
    m_index = LineIndex();
    return done;
}
