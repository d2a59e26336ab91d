#include "search.h"

#include "cp1252.h"
#include "wordchar.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

using Table = std::array<unsigned char, 256>;

// Each letter to its small letter. ß, µ, ƒ, ª and º have no capital in the code page and
// stay alone; accents are kept, so e and é stay apart.
constexpr Table makeFold() {
    Table t{};
    for (int b = 0; b < 256; ++b)
        t[b] = static_cast<unsigned char>(b);
    for (int b = 'A'; b <= 'Z'; ++b)
        t[b] = static_cast<unsigned char>(b + 0x20);
    for (int b = 0xC0; b <= 0xDE; ++b)
        if (b != 0xD7) // ×
            t[b] = static_cast<unsigned char>(b + 0x20);
    t[0x8A] = 0x9A; // Š š
    t[0x8C] = 0x9C; // Œ œ
    t[0x8E] = 0x9E; // Ž ž
    t[0x9F] = 0xFF; // Ÿ ÿ
    return t;
}
constexpr Table kFold = makeFold();

// The other case of each letter that has one; every other byte is its own partner.
constexpr Table makePartner() {
    Table t{};
    for (int b = 0; b < 256; ++b)
        t[b] = static_cast<unsigned char>(b);
    for (int b = 0; b < 256; ++b)
        if (kFold[b] != b) {
            t[b] = kFold[b];
            t[kFold[b]] = static_cast<unsigned char>(b);
        }
    return t;
}
constexpr Table kPartner = makePartner();

// Bytes of French nomenclature text from the most to the least frequent (measured on the
// CCAM export); the scan keys on the rarest bytes of the needle to meet few false candidates.
constexpr std::string_view kByFrequency =
    "\t eaitrno,s0ulc1dp\xE9"
    "A\nm\r243hY5vEgD7689fbLC'FPq[]Z)(TxGJ.HSM\xE8K:yQU-B\xE0RONI\"j"
    "\x92/\x9C\xEA\xC9\xC0zV;\xE2\xEFkX\xF4\x96\xB2%\xA0\xFB\xE7W\xEE\xFC+w\x8C\xB0?\xC8";

constexpr std::array<int, 256> makeCommonness() {
    std::array<int, 256> t{};
    for (size_t i = 0; i < kByFrequency.size(); ++i)
        t[static_cast<unsigned char>(kByFrequency[i])] = int(kByFrequency.size() - i);
    return t;
}
constexpr std::array<int, 256> kCommonness = makeCommonness();

// One byte of the needle the scan looks for, in both its cases.
struct Pivot {
    qsizetype offset = 0;
    unsigned char a = 0;
    unsigned char b = 0;
};

int commonness(unsigned char byte) {
    return std::max(kCommonness[byte], kCommonness[kPartner[byte]]);
}

// The rarest byte of the needle, and the rarest other one at another offset.
std::pair<Pivot, Pivot> choosePivots(std::string_view folded) {
    const auto byteAt = [&](qsizetype i) { return static_cast<unsigned char>(folded[size_t(i)]); };
    const qsizetype m = qsizetype(folded.size());
    qsizetype first = 0;
    for (qsizetype i = 1; i < m; ++i)
        if (commonness(byteAt(i)) < commonness(byteAt(first)))
            first = i;
    qsizetype second = first == m - 1 ? 0 : m - 1;
    for (qsizetype i = 0; i < m; ++i) {
        if (i == first)
            continue;
        // A byte equal to the first pivot adds little: prefer any other one.
        const auto rank = [&](qsizetype j) {
            return std::pair(byteAt(j) == byteAt(first), commonness(byteAt(j)));
        };
        if (rank(i) < rank(second))
            second = i;
    }
    const auto pivot = [&](qsizetype i) { return Pivot{i, byteAt(i), kPartner[byteAt(i)]}; };
    return {pivot(std::min(first, second)), pivot(std::max(first, second))};
}

bool isWholeWord(const unsigned char* s, qsizetype n, qsizetype p, qsizetype m) {
    return (p == 0 || !wordchar::isWordChar(s[p - 1])) &&
           (p + m == n || !wordchar::isWordChar(s[p + m]));
}

bool hasCasedByte(std::string_view needle) {
    for (char c : needle)
        if (kPartner[static_cast<unsigned char>(c)] != static_cast<unsigned char>(c))
            return true;
    return false;
}

// Case-sensitive search, and case-insensitive search of a needle without letters.
qsizetype findExact(const unsigned char* s, qsizetype n, qsizetype from, std::string_view needle,
                    bool wholeWord) {
    const qsizetype m = qsizetype(needle.size());
    for (qsizetype p = from; p <= n - m;) {
        const void* hit = memmem(s + p, size_t(n - p), needle.data(), size_t(m));
        if (!hit)
            return -1;
        const qsizetype q = static_cast<const unsigned char*>(hit) - s;
        if (!wholeWord || isWholeWord(s, n, q, m))
            return q;
        p = q + 1;
    }
    return -1;
}

// Confirms a candidate of the case-insensitive scan.
struct FoldedMatch {
    const unsigned char* s;
    qsizetype n;
    const unsigned char* folded;
    qsizetype m;
    bool wholeWord;

    bool operator()(qsizetype p) const {
        for (qsizetype i = 0; i < m; ++i)
            if (kFold[s[p + i]] != folded[i])
                return false;
        return !wholeWord || isWholeWord(s, n, p, m);
    }
};

// Candidates are the hits of the rarest pivot's two cases, taken from two memchr streams.
qsizetype scanPortable(const unsigned char* s, qsizetype from, qsizetype lastStart, Pivot pivot,
                       const FoldedMatch& confirm) {
    const qsizetype end = lastStart + pivot.offset + 1;
    const auto next = [&](unsigned char byte, qsizetype at) {
        if (at >= end)
            return end;
        const void* hit = std::memchr(s + at, byte, size_t(end - at));
        return hit ? qsizetype(static_cast<const unsigned char*>(hit) - s) : end;
    };
    qsizetype hitA = next(pivot.a, from + pivot.offset);
    qsizetype hitB = pivot.b == pivot.a ? end : next(pivot.b, from + pivot.offset);
    for (;;) {
        const qsizetype h = std::min(hitA, hitB);
        if (h >= end)
            return -1;
        if (confirm(h - pivot.offset))
            return h - pivot.offset;
        if (h == hitA)
            hitA = next(pivot.a, h + 1);
        else
            hitB = next(pivot.b, h + 1);
    }
}

#ifdef __SSE2__
// Sixteen starting positions at a time: a position is a candidate when both pivots hold one
// of their two cases there; the rare survivors are confirmed byte by byte.
qsizetype scanSse2(const unsigned char* s, qsizetype from, qsizetype lastStart, Pivot p1, Pivot p2,
                   const FoldedMatch& confirm) {
    const __m128i a1 = _mm_set1_epi8(static_cast<char>(p1.a));
    const __m128i b1 = _mm_set1_epi8(static_cast<char>(p1.b));
    const __m128i a2 = _mm_set1_epi8(static_cast<char>(p2.a));
    const __m128i b2 = _mm_set1_epi8(static_cast<char>(p2.b));
    const unsigned char* const s1 = s + p1.offset;
    const unsigned char* const s2 = s + p2.offset;
    // The last byte a block reads is at most lastStart + 15 + offset <= the text's last byte.
    const auto block = [&](qsizetype p) {
        const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s1 + p));
        const __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s2 + p));
        const __m128i e1 = _mm_or_si128(_mm_cmpeq_epi8(x1, a1), _mm_cmpeq_epi8(x1, b1));
        const __m128i e2 = _mm_or_si128(_mm_cmpeq_epi8(x2, a2), _mm_cmpeq_epi8(x2, b2));
        return unsigned(_mm_movemask_epi8(_mm_and_si128(e1, e2)));
    };
    const qsizetype stop = lastStart + 1;
    qsizetype p = from;
    for (; p + 32 <= stop; p += 32) {
        unsigned mask = block(p) | (block(p + 16) << 16);
        while (mask) {
            const qsizetype q = p + __builtin_ctz(mask);
            if (confirm(q))
                return q;
            mask &= mask - 1;
        }
    }
    for (; p + 16 <= stop; p += 16) {
        unsigned mask = block(p);
        while (mask) {
            const qsizetype q = p + __builtin_ctz(mask);
            if (confirm(q))
                return q;
            mask &= mask - 1;
        }
    }
    for (; p < stop; ++p) {
        const unsigned char c1 = s1[p];
        const unsigned char c2 = s2[p];
        if ((c1 == p1.a || c1 == p1.b) && (c2 == p2.a || c2 == p2.b) && confirm(p))
            return p;
    }
    return -1;
}
#endif

enum class Scan { Portable, Best };

qsizetype find(std::string_view text, qsizetype from, std::string_view needle, bool wholeWord,
               bool matchCase, Scan scan) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const qsizetype n = qsizetype(text.size());
    const qsizetype m = qsizetype(needle.size());
    from = std::max<qsizetype>(from, 0);
    if (m == 0 || m > n || from > n - m)
        return -1;
    if (matchCase || !hasCasedByte(needle))
        return findExact(s, n, from, needle, wholeWord);

    // The needle is folded once; the text is folded only where a candidate is confirmed.
    std::string folded(needle);
    for (char& c : folded)
        c = static_cast<char>(kFold[static_cast<unsigned char>(c)]);
    const FoldedMatch confirm{s, n, reinterpret_cast<const unsigned char*>(folded.data()), m,
                              wholeWord};
    const auto [p1, p2] = choosePivots(folded);
    const qsizetype lastStart = n - m;
#ifdef __SSE2__
    if (scan == Scan::Best)
        return scanSse2(s, from, lastStart, p1, p2, confirm);
#else
    Q_UNUSED(scan);
#endif
    // One pivot: two memchr streams gain nothing from a second filter byte.
    const Pivot rarest = commonness(p1.a) <= commonness(p2.a) ? p1 : p2;
    return scanPortable(s, from, lastStart, rarest, confirm);
}

} // namespace

qsizetype findOccurrence(std::string_view text, qsizetype from, std::string_view needle,
                         bool wholeWord, bool matchCase) {
    return find(text, from, needle, wholeWord, matchCase, Scan::Best);
}

qsizetype detail::findOccurrencePortable(std::string_view text, qsizetype from,
                                         std::string_view needle, bool wholeWord, bool matchCase) {
    return find(text, from, needle, wholeWord, matchCase, Scan::Portable);
}

std::optional<Selection> searchStep(const TextBuffer& text, Selection current,
                                    const QString& searchText, SearchOptions options) {
    if (searchText.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> needle = cp1252::encode(searchText);
    if (!needle)
        return std::nullopt; // a character the text cannot hold
    const qsizetype from = current.length != 0 ? current.start + current.length : 0;
    const qsizetype p =
        findOccurrence(text.view(), from, {needle->constData(), size_t(needle->size())},
                       options.wholeWord, options.matchCase);
    if (p < 0)
        return std::nullopt;
    const qsizetype length = needle->size();
    if (!options.wholeLine)
        return Selection{p, length};
    // Home goes to the start of the caret's line, the caret standing at the occurrence's end;
    // Shift+Down then reaches the next line's start, or the text's end from the last line.
    const qsizetype line = text.lineOf(p + length);
    const qsizetype start = text.lineStart(line);
    const qsizetype end = line + 1 < text.lineCount() ? text.lineStart(line + 1) : text.size();
    return Selection{start, end - start};
}
