#pragma once

#include "text/lineindex.h"

#include <QByteArray>

#include <cstdint>
#include <string_view>

/// The nomenclature text as loaded: one byte a character (Windows-1252), every line break the
/// pair CR LF, so a byte offset is a pane position. Owns the bytes and the index of line starts.
/// A line ends at each LF; a final line break opens a last, empty line.
class TextBuffer {
public:
    TextBuffer();
    /// Takes the bytes (line breaks already CR LF) and indexes their lines.
    explicit TextBuffer(QByteArray bytes);
    /// Takes bytes and the index built with them (by the text load).
    TextBuffer(QByteArray bytes, LineIndex index);

    const QByteArray& bytes() const { return m_bytes; }
    const char* data() const { return m_bytes.constData(); }
    qsizetype size() const { return m_bytes.size(); }
    std::string_view view() const { return {m_bytes.constData(), size_t(m_bytes.size())}; }
    unsigned char at(qsizetype pos) const { return static_cast<unsigned char>(m_bytes[pos]); }

    /// Number of lines: line breaks + 1 (an empty text has one empty line).
    qsizetype lineCount() const { return m_index.lineCount(); }
    /// Index, from 0, of the line holding `pos` (0 <= pos <= size()); O(log lines).
    qsizetype lineOf(qsizetype pos) const;
    /// Position of the first character of `line`.
    qsizetype lineStart(qsizetype line) const;
    /// Position just after the last character of `line`, before its line break.
    qsizetype lineEnd(qsizetype line) const;
    /// Length of the longest line, in characters (computed once at construction).
    qsizetype longestLine() const { return m_index.longestLine(); }
    /// The line index: groups of lines and their width bounds.
    const LineIndex& index() const { return m_index; }

private:
    QByteArray m_bytes;
    LineIndex m_index;
};
