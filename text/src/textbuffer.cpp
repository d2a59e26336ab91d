#include "text/textbuffer.h"

#include <algorithm>
#include <cstring>

TextBuffer::TextBuffer() : TextBuffer(QByteArray()) {}

TextBuffer::TextBuffer(QByteArray bytes) : m_bytes(std::move(bytes)) {
    const char* const begin = m_bytes.constData();
    const char* const end = begin + m_bytes.size();
    LineIndexBuilder builder(m_bytes.size());
    const char* line = begin;
    while (const void* hit = std::memchr(line, '\n', size_t(end - line))) {
        const char* lf = static_cast<const char*>(hit);
        const char* lineEnd = lf > line && lf[-1] == '\r' ? lf - 1 : lf;
        builder.lineBreak(lineEnd - begin, lf + 1 - begin, std::count(line, lineEnd, '\t'));
        line = lf + 1;
    }
    m_index = builder.finish(m_bytes.size(), std::count(line, end, '\t'));
}

TextBuffer::TextBuffer(QByteArray bytes, LineIndex index)
    : m_bytes(std::move(bytes)), m_index(std::move(index)) {}

qsizetype TextBuffer::lineOf(qsizetype pos) const {
    return m_index.lineOf(m_bytes.constData(), m_bytes.size(), pos);
}

qsizetype TextBuffer::lineStart(qsizetype line) const {
    return m_index.lineStart(m_bytes.constData(), m_bytes.size(), line);
}

qsizetype TextBuffer::lineEnd(qsizetype line) const {
    if (line + 1 >= lineCount())
        return size();
    qsizetype end = lineStart(line + 1) - 1; // the LF
    if (end > 0 && m_bytes[end - 1] == '\r' && end > lineStart(line))
        --end;
    return end;
}
