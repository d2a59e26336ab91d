#pragma once

#include "text/textbuffer.h"
#include "text/wordchar.h"

#include <QFont>
#include <QRawFont>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

/// Horizontal layout of the nomenclature text: where each character of a line stands, in
/// 1/64 pixel, with tab stops. Owns the per-byte advance and glyph tables and, for the few long
/// lines visited, x checkpoints every kBlock characters so that the x of any column of a
/// 100 MB line is one table look-up plus at most kBlock additions.
class TextGeometry {
public:
    /// Horizontal coordinates and widths, in 1/64 pixel from the start of a line.
    using Fixed = std::int64_t;
    static constexpr Fixed kUnit = 64;
    /// Characters between two x checkpoints of a long line.
    static constexpr qsizetype kBlock = 4096;
    /// Tab stops stand every kTabColumns average character widths.
    static constexpr int kTabColumns = 12;

    /// Measures the 256 byte values in `font` (as drawn on `device`, or the screen).
    void setFont(const QFont& font, QPaintDevice* device = nullptr);
    /// Lays out `text` from now on (nullptr: nothing); forgets every checkpoint.
    void setText(const TextBuffer* text);

    /// x after the character `byte` drawn at x (a tab goes to the next tab stop).
    Fixed advance(Fixed x, unsigned char byte) const {
        if (byte == '\t')
            return (x / m_tab + 1) * m_tab;
        return x + m_advance[byte];
    }
    /// x after the `count` characters at `chars`, the first drawn at x.
    Fixed advanceRun(const char* chars, qsizetype count, Fixed x) const;

    /// x of the left edge of `column` in `line` (column clamped to the line's length).
    Fixed xOfColumn(qsizetype line, qsizetype column) const;
    /// The column whose character cell holds x (x of that column in `cellX`); the line's
    /// length when x lies at or after its end.
    qsizetype columnAt(qsizetype line, Fixed x, Fixed* cellX = nullptr) const;
    /// Width of the whole line.
    Fixed lineWidth(qsizetype line) const;
    /// A bound no character advance exceeds, tabs included.
    Fixed maxAdvance() const { return m_maxAdvance; }
    /// The widest advance of a character other than the tab.
    Fixed maxGlyphAdvance() const { return m_maxGlyph; }

    /// Distance between two tab stops.
    Fixed tabWidth() const { return m_tab; }
    /// Height of a row in whole pixels.
    int lineHeight() const { return m_lineHeight; }
    /// Distance from the top of a row to its baseline, in whole pixels.
    int ascent() const { return m_ascent; }
    /// Glyph drawn for each byte in rawFont() (0: the font's missing-glyph box).
    quint32 glyph(unsigned char byte) const { return m_glyph[byte]; }
    /// The font the glyphs are taken from.
    const QRawFont& rawFont() const { return m_rawFont; }
    /// True for the characters a word is made of (the text library's word rule).
    bool isWordChar(unsigned char byte) const { return wordchar::isWordChar(byte); }

private:
    const std::vector<Fixed>& checkpoints(qsizetype line, Fixed untilX,
                                          qsizetype untilColumn) const;

    const TextBuffer* m_text = nullptr;
    std::array<Fixed, 256> m_advance{};
    std::array<quint32, 256> m_glyph{};
    Fixed m_tab = 8 * kUnit;
    Fixed m_maxAdvance = 8 * kUnit;
    Fixed m_maxGlyph = 8 * kUnit;
    int m_lineHeight = 1;
    int m_ascent = 0;
    QRawFont m_rawFont;
    // x at every kBlock-th column of the long lines visited lately; cleared when it grows past
    // a few hundred lines so that it never follows the size of the text.
    mutable std::unordered_map<qsizetype, std::vector<Fixed>> m_checkpoints;
};
