#include "textbuffer.h"

#include <algorithm>
#include <cstring>
#include <limits>

TextBuffer::TextBuffer() = default;

TextBuffer::TextBuffer(QByteArray bytes) : m_bytes(std::move(bytes)) {
    const char* const begin = m_bytes.constData();
    const char* const end = begin + m_bytes.size();
    const bool narrow = m_bytes.size() <= qsizetype(std::numeric_limits<std::uint32_t>::max());
    const char* p = begin;
    qsizetype lineBegin = 0;
    while (p < end) {
        const void* hit = std::memchr(p, '\n', size_t(end - p));
        if (!hit)
            break;
        const char* lf = static_cast<const char*>(hit);
        const qsizetype next = lf + 1 - begin;
        qsizetype lineLen = lf - begin - lineBegin;
        if (lf > begin && lf[-1] == '\r')
            --lineLen;
        m_longest = std::max(m_longest, lineLen);
        if (narrow)
            m_starts32.push_back(std::uint32_t(next));
        else
            m_starts64.push_back(std::uint64_t(next));
        lineBegin = next;
        p = lf + 1;
    }
    m_longest = std::max(m_longest, m_bytes.size() - lineBegin);
    m_starts32.shrink_to_fit();
    m_starts64.shrink_to_fit();
}

qsizetype TextBuffer::lineCount() const {
    return qsizetype(m_starts32.size() + m_starts64.size()) + 1;
}

qsizetype TextBuffer::lineOf(qsizetype pos) const {
    // Lines after the first start just after an LF: count the starts at or before pos.
    if (!m_starts64.empty())
        return std::upper_bound(m_starts64.begin(), m_starts64.end(), std::uint64_t(pos)) -
               m_starts64.begin();
    if (pos < 0)
        return 0;
    return std::upper_bound(m_starts32.begin(), m_starts32.end(), std::uint64_t(pos),
                            [](std::uint64_t v, std::uint32_t s) { return v < s; }) -
           m_starts32.begin();
}

qsizetype TextBuffer::lineStart(qsizetype line) const {
    if (line <= 0)
        return 0;
    if (!m_starts64.empty())
        return qsizetype(m_starts64[size_t(line - 1)]);
    return qsizetype(m_starts32[size_t(line - 1)]);
}

qsizetype TextBuffer::lineEnd(qsizetype line) const {
    if (line + 1 >= lineCount())
        return size();
    qsizetype end = lineStart(line + 1) - 1; // the LF
    if (end > lineStart(line) && m_bytes[end - 1] == '\r')
        --end;
    return end;
}
