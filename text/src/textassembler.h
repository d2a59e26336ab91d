#pragma once

#include "text/lineindex.h"

#include <QByteArray>

#include <memory>
#include <stdexcept>

/// Turns a file's bytes, read piece by piece into its own small buffer, into the text the panes
/// hold, in one pass: each piece is copied into the final buffer with every lone CR and lone LF
/// widened to CR LF, and the lines are indexed as they go. The final buffer is sized from the
/// expected size once, its pages brought in a few megabytes ahead of the pass, and grows in
/// place only when the line breaks need more room.
class TextAssembler {
public:
    /// Raised by feed() or finish() when the text holds more than the lines allowed (a final
    /// line break opens no further line).
    struct TooManyLines : std::runtime_error {
        TooManyLines() : std::runtime_error("too many lines") {}
    };

    struct Result {
        QByteArray bytes;
        LineIndex index;
        /// At or before the first byte above 0x7F in `bytes` (all before it are ASCII), or -1.
        qsizetype firstHighByte = -1;
    };

    /// `expectedSize`: the file's size (0 when unknown); `maxLines` < 0: no limit.
    /// Raises std::bad_alloc when the buffer for that size cannot be had.
    explicit TextAssembler(qsizetype expectedSize, qsizetype maxLines = -1);
    ~TextAssembler();

    /// Where the next piece is to be read, and how much it may hold.
    char* piece() { return m_piece.get(); }
    qsizetype pieceSize() const { return m_pieceSize; }
    /// The largest piece: small enough to stay in the processor's cache while it is copied.
    static constexpr qsizetype kPieceSize = 256 * 1024;
    /// Takes the `n` bytes read into piece().
    void feed(qsizetype n);
    /// Takes `n` bytes from memory (in pieces).
    void feed(const char* data, qsizetype n);

    /// Bytes of the file taken so far, and of the text they made.
    qsizetype consumed() const { return m_consumed; }
    qsizetype written() const { return m_written; }

    /// The text and its index; the assembler is spent.
    Result finish();

private:
    void ensureRoom(qsizetype n);
    void reserve(qsizetype capacity);
    void lineBreak(qsizetype lineEnd, qsizetype tabsBefore);
    void endPendingCr();

    qsizetype m_pieceSize;
    std::unique_ptr<char[]> m_piece;
    QByteArray m_bytes;
    LineIndexBuilder m_lines;
    qsizetype m_expected;
    qsizetype m_maxLines;
    qsizetype m_written = 0;   // bytes of the text so far
    qsizetype m_populated = 0; // bytes of the buffer whose pages are in
    qsizetype m_consumed = 0;  // bytes of the file so far
    qsizetype m_tabs = 0;      // tabs in the file so far
    qsizetype m_lineTabs = 0;  // tabs before the current line
    qsizetype m_lineStart = 0; // where the current line starts in the text
    qsizetype m_firstHigh = -1;
    bool m_pendingCr = false; // the last piece ended with a CR not yet written
};
