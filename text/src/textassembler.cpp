#include "textassembler.h"

#include "system/prefetch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr qsizetype kBlock = 16;
// Bytes of zeros after a piece, so that its last block is read whole.
constexpr qsizetype kPadding = kBlock;
// The pages of the text are asked for this far ahead of the pass.
constexpr qsizetype kPopulateStep = 8 << 20;

// Bits set in a byte: the baseline x86-64 has no popcount instruction, and the library call
// that std::popcount becomes there would cost more than the rest of the pass.
constexpr std::array<std::uint8_t, 256> kBitsSet = [] {
    std::array<std::uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] = std::uint8_t((i & 1) + t[size_t(i / 2)]);
    return t;
}();

inline int bitsSet(std::uint32_t mask16) {
    return kBitsSet[mask16 & 0xFF] + kBitsSet[(mask16 >> 8) & 0xFF];
}

struct Masks {
    std::uint32_t lf = 0, cr = 0, tab = 0, high = 0;
};

// Which of the 16 bytes at p are LF, CR, tab, or above 0x7F (bit i: byte i).
inline Masks classify(const char* p) {
    Masks m;
#ifdef __SSE2__
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    m.lf = std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
    m.cr = std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))));
    m.tab = std::uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))));
    m.high = std::uint32_t(_mm_movemask_epi8(v));
#else
    for (int i = 0; i < kBlock; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        m.lf |= std::uint32_t(c == '\n') << i;
        m.cr |= std::uint32_t(c == '\r') << i;
        m.tab |= std::uint32_t(c == '\t') << i;
        m.high |= std::uint32_t(c >= 0x80) << i;
    }
#endif
    return m;
}

} // namespace

TextAssembler::TextAssembler(qsizetype expectedSize, qsizetype maxLines)
    // A small file is read in one piece of its size (and a last read that finds its end).
    : m_pieceSize(std::clamp<qsizetype>(expectedSize + 1, 4096, kPieceSize)),
      m_piece(new char[size_t(m_pieceSize + kPadding)]),
      // Lines are at most one a byte of the file, whatever the text grows to.
      m_lines(std::max<qsizetype>(expectedSize, 0)),
      m_expected(std::max<qsizetype>(expectedSize, 0)), m_maxLines(maxLines) {
    // Room for the file and a lone line break every 32 bytes: a real export fits without growing.
    reserve(m_expected + m_expected / 32 + 2 * m_pieceSize + 64);
}

TextAssembler::~TextAssembler() = default;

void TextAssembler::reserve(qsizetype capacity) {
    m_bytes.reserve(capacity);
    if (m_bytes.capacity() < capacity)
        throw std::bad_alloc();
    m_bytes.resize(capacity); // uninitialised: each byte is written once, by the pass
    m_populated = std::min(m_populated, m_written);
}

// Room for `n` more bytes of text; growing keeps the text where it is when the system can.
void TextAssembler::ensureRoom(qsizetype n) {
    if (m_bytes.size() - m_written >= n)
        return;
    const qsizetype left = std::max<qsizetype>(0, m_expected - m_consumed);
    qsizetype capacity = m_written + n + 2 * left + 64;
    if (left == 0) // the file outgrew its size: grow by half at least
        capacity = std::max(capacity, m_written + m_written / 2);
    m_bytes.resize(m_written);
    reserve(capacity);
}

void TextAssembler::lineBreak(qsizetype lineEnd, qsizetype tabsBefore) {
    m_lines.lineBreak(lineEnd, lineEnd + 2, tabsBefore - m_lineTabs);
    m_lineTabs = tabsBefore;
    m_lineStart = lineEnd + 2;
    // The lines ended so far: the one the break opens counts once it holds something.
    if (m_maxLines >= 0 && m_lines.lineCount() - 1 > m_maxLines)
        throw TooManyLines();
}

// A CR ended the previous piece: it makes a line break with the LF that may follow.
void TextAssembler::endPendingCr() {
    char* out = m_bytes.data() + m_written;
    out[0] = '\r';
    out[1] = '\n';
    lineBreak(m_written, m_tabs);
    m_written += 2;
    m_pendingCr = false;
}

// Kept whole on purpose (about 70 lines): the copy of one piece is a single pass whose state
// (what is written, the run not yet copied, the pending CR, the tabs) each break updates; a
// helper per break kind would hand that state back and forth in the hottest loop of the load.
void TextAssembler::feed(qsizetype n) {
    if (n <= 0)
        return;
    const char* const in = m_piece.get();
    std::memset(m_piece.get() + n, 0, size_t(kPadding));
    ensureRoom(2 * n + 2);
    if (m_written + 2 * n + 2 > m_populated) {
        // Ahead by a step, but not past what a text of the expected size would need: the
        // room kept for lone line breaks is paged in only once they come.
        const qsizetype needed = m_written + 2 * n + 2;
        const qsizetype ahead = std::min(needed + kPopulateStep, m_expected + m_expected / 64);
        const qsizetype until = std::min(m_bytes.size(), std::max(needed, ahead));
        prefetch::populateForWrite(m_bytes.data() + m_populated, std::size_t(until - m_populated));
        m_populated = until;
    }
    char* const text = m_bytes.data();
    qsizetype run = 0;   // first byte of the piece not yet copied
    qsizetype skip = -1; // the LF of a CR LF pair met at its CR
    if (m_pendingCr) {
        endPendingCr();
        if (in[0] == '\n')
            skip = 0, run = 1;
    }
    qsizetype written = m_written; // text written before `run`
    qsizetype tabs = m_tabs;       // tabs of the file before the current block
    const auto copyRun = [&](qsizetype end) {
        std::memcpy(text + written, in + run, size_t(end - run));
        written += end - run;
    };
    for (qsizetype block = 0; block < n; block += kBlock) {
        const Masks m = classify(in + block);
        // At or before the first byte above 0x7F: lone breaks before it in the block shift it.
        if (m.high != 0 && m_firstHigh < 0)
            m_firstHigh = written + (block + std::countr_zero(m.high) - run);
        for (std::uint32_t breaks = m.lf | m.cr; breaks != 0; breaks &= breaks - 1) {
            const int bit = std::countr_zero(breaks);
            const qsizetype at = block + bit;
            if (at == skip)
                continue;
            const qsizetype tabsBefore =
                tabs + (m.tab != 0 ? bitsSet(m.tab & ((1u << bit) - 1)) : 0);
            if (in[at] == '\r') {
                if (at + 1 < n && in[at + 1] == '\n') { // CR LF: nothing to change
                    lineBreak(written + (at - run), tabsBefore);
                    skip = at + 1;
                    continue;
                }
                copyRun(at);
                run = at + 1;
                if (at + 1 == n) { // decided by the next piece, or the end of the file
                    m_pendingCr = true;
                    break;
                }
            } else {
                copyRun(at);
                run = at + 1;
            }
            // A lone CR or a lone LF: written as CR LF.
            text[written] = '\r';
            text[written + 1] = '\n';
            lineBreak(written, tabsBefore);
            written += 2;
        }
        tabs += bitsSet(m.tab);
    }
    if (run < n)
        copyRun(n);
    m_written = written;
    m_tabs = tabs;
    m_consumed += n;
}

void TextAssembler::feed(const char* data, qsizetype n) {
    for (qsizetype done = 0; done < n;) {
        const qsizetype part = std::min(m_pieceSize, n - done);
        std::memcpy(m_piece.get(), data + done, size_t(part));
        feed(part);
        done += part;
    }
}

TextAssembler::Result TextAssembler::finish() {
    if (m_pendingCr) {
        ensureRoom(2);
        endPendingCr();
    }
    if (m_maxLines >= 0 && m_written > m_lineStart && m_lines.lineCount() > m_maxLines)
        throw TooManyLines();
    Result result;
    result.index = m_lines.finish(m_written, m_tabs - m_lineTabs);
    m_bytes.resize(m_written);
    result.bytes = std::move(m_bytes);
    result.firstHighByte = m_firstHigh;
    return result;
}
