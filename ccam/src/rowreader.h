#pragma once

// Inside the CCAM export reader: the byte scans and the reading of a row cell by cell, shared by
// the reader (ccamtext.cpp) and its reading of the modifiers appendix (modifiers.cpp).

#include "ccam/ccamtext.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <list>
#include <string>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace ccam::detail {

inline constexpr std::size_t npos = std::string_view::npos;

// Cells of a row that matter: code, (empty), label, activity, phase, two tariffs, four more.
inline constexpr std::size_t kCells = 11;

inline bool isBreak(char c) {
    return c == '\r' || c == '\n';
}

inline bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// First CR or LF in [pos, end), or end. Sixteen bytes at a time where the processor allows.
inline std::size_t findBreak(std::string_view text, std::size_t pos, std::size_t end) {
    const char* const data = text.data();
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    while (end - pos >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
        const int mask =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        if (mask != 0)
            return pos + std::size_t(__builtin_ctz(unsigned(mask)));
        pos += 16;
    }
#endif
    while (pos < end && !isBreak(data[pos]))
        ++pos;
    return pos;
}

// Position just after the line break at `pos` (CR LF is one break).
inline std::size_t afterBreak(std::string_view text, std::size_t pos) {
    if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n')
        return pos + 2;
    return pos + 1;
}

inline bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= 32 && c != '\t' && !isBreak(c);
}

// First TAB, CR or LF in [pos, end), or end.
inline std::size_t findCellEnd(std::string_view text, std::size_t pos, std::size_t end) {
    const char* const data = text.data();
#ifdef __SSE2__
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    while (end - pos >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
        const __m128i hits = _mm_or_si128(
            _mm_cmpeq_epi8(v, tab), _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        const int mask = _mm_movemask_epi8(hits);
        if (mask != 0)
            return pos + std::size_t(__builtin_ctz(unsigned(mask)));
        pos += 16;
    }
#endif
    while (pos < end && data[pos] != '\t' && !isBreak(data[pos]))
        ++pos;
    return pos;
}

// Reads the rows of one block. A cell that begins with a quote runs to its closing quote (a
// doubled quote stands for one) across line breaks, but only when that quote comes before the
// block's end, the next act line; otherwise the quote is an ordinary character. A row ends at a
// line break outside quotes. Cells are kept as places in the text and decoded on demand: most
// rows are notes, of which only three cells are looked at.
class RowReader {
public:
    RowReader(std::string_view text, std::size_t end) : m_text(text), m_end(end) {}

    // Reads the first `wanted` cells (at most kCells; missing ones are empty) of the row at
    // `pos` and returns where the next row starts.
    std::size_t read(std::size_t pos, std::size_t wanted = kCells) {
        m_count = 0;
        std::size_t p = pos;
        bool skipTried = false;
        for (;;) {
            if (m_count == wanted && !skipTried) {
                // The rest of the row is not looked at: without a quote it ends at its line break.
                skipTried = true;
                const std::size_t br = findBreak(m_text, p, m_end);
                if (!std::memchr(m_text.data() + p, '"', br - p))
                    return br >= m_end ? m_end : afterBreak(m_text, br);
            }
            Span span{p, p, npos};
            if (p < m_end && m_text[p] == '"') {
                const std::size_t close = closingQuote(p + 1);
                if (close != npos) {
                    span.close = close;
                    p = close + 1;
                }
            }
            const std::size_t q = findCellEnd(m_text, p, m_end);
            span.end = q;
            if (m_count < wanted)
                m_cells[m_count++] = span;
            if (q >= m_end)
                return m_end;
            if (m_text[q] != '\t')
                return afterBreak(m_text, q);
            p = q + 1;
        }
    }

    // The cell's text: quotes undone, line breaks inside quotes as LF.
    std::string cell(std::size_t i) const {
        if (i >= m_count)
            return {};
        const Span& span = m_cells[i];
        if (span.close == npos)
            return std::string(m_text.substr(span.begin, span.end - span.begin));
        std::string out;
        appendUnquoted(out, span.begin + 1, span.close);
        out.append(m_text.substr(span.close + 1, span.end - span.close - 1));
        return out;
    }

    // The cell's text: a view of the text itself, or of a decoded copy kept in `store`.
    std::string_view cellIn(std::size_t i, std::list<std::string>& store) const {
        if (i >= m_count)
            return {};
        const Span& span = m_cells[i];
        if (span.close == npos)
            return m_text.substr(span.begin, span.end - span.begin);
        return store.emplace_back(cell(i));
    }

    // The cell's raw text when it is not quoted, else its decoded text (in `scratch`).
    std::string_view peek(std::size_t i, std::string& scratch) const {
        if (i >= m_count)
            return {};
        const Span& span = m_cells[i];
        if (span.close == npos)
            return m_text.substr(span.begin, span.end - span.begin);
        scratch = cell(i);
        return scratch;
    }

private:
    struct Span {
        std::size_t begin; // the cell's first character (its opening quote when quoted)
        std::size_t end;   // where its TAB or line break stands
        std::size_t close; // its closing quote, npos when the cell is not quoted
    };

    // The closing quote of a cell whose content starts at `s`: the last quote of the first run
    // of an odd number of quotes (pairs stand for one quote each), or npos before m_end.
    // A search fails at most once in a block, so stray quotes cost linear time: after a failure
    // every run of quotes up to m_end is even, and a later cell that opens a quote opens such a
    // run (a tab or a line break comes before it), so its own content starts with an odd run.
    std::size_t closingQuote(std::size_t s) const {
        const char* const data = m_text.data();
        std::size_t i = s;
        while (i < m_end) {
            const void* found = std::memchr(data + i, '"', m_end - i);
            if (!found)
                break;
            const std::size_t run = std::size_t(static_cast<const char*>(found) - data);
            std::size_t k = run;
            while (k < m_end && data[k] == '"')
                ++k;
            if ((k - run) % 2 == 1)
                return k - 1;
            i = k;
        }
        return npos;
    }

    // Appends the quoted content [from, to): doubled quotes as one, every line break as LF.
    void appendUnquoted(std::string& out, std::size_t from, std::size_t to) const {
        out.reserve(out.size() + (to - from));
        for (std::size_t i = from; i < to; ++i) {
            const char c = m_text[i];
            if (c == '"' && i + 1 < to && m_text[i + 1] == '"') {
                out += '"';
                ++i;
            } else if (c == '\r') {
                out += '\n';
                if (i + 1 < to && m_text[i + 1] == '\n')
                    ++i;
            } else {
                out += c;
            }
        }
    }

    std::string_view m_text;
    std::size_t m_end;
    std::array<Span, kCells> m_cells;
    std::size_t m_count = 0;
};

/// The appendix state after the heading line at `pos` (modifiers.cpp).
void followHeading(std::string_view text, std::size_t pos, ScanState& state);

} // namespace ccam::detail
