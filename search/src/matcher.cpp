#include "matcher.h"
#include "system/findbytes.h"

#include "text/wordchar.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <tuple>
#include <utility>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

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

// The larger the rarer to meet: the commonest byte of the set, then each compare it costs.
int cost(const std::vector<unsigned char>& bytes) {
    int worst = 0;
    for (unsigned char b : bytes)
        worst = std::max(worst, kCommonness[b]);
    return worst + 6 * int(bytes.size());
}

bool isWholeWord(const unsigned char* s, qsizetype n, qsizetype start, qsizetype end) {
    return (start == 0 || !wordchar::isWordChar(s[start - 1])) &&
           (end == n || !wordchar::isWordChar(s[end]));
}

// What the constructor asks of a folding table, worked out once per table.
struct TableFacts {
    std::array<std::vector<unsigned char>, 256> foldingTo; // the bytes folding to one character
    std::vector<bool> ligature = std::vector<bool>(65536); // two characters a byte folds to
    std::array<bool, 256> otherCase{};                     // a byte has a partner of other case
};

const TableFacts& factsOf(const fold::Table& t) {
    static std::array<std::unique_ptr<TableFacts>, 4> cache;
    const fold::Table* tables[4] = {&fold::table(false, false), &fold::table(false, true),
                                    &fold::table(true, false), &fold::table(true, true)};
    const size_t i = size_t(std::find(tables, tables + 4, &t) - tables);
    if (!cache[i]) {
        auto f = std::make_unique<TableFacts>();
        for (int b = 0; b < 256; ++b) {
            const fold::Expansion& e = t[b];
            if (e.length == 1)
                f->foldingTo[e.first].push_back(static_cast<unsigned char>(b));
            else
                f->ligature[size_t(e.first) << 8 | e.second] = true;
            for (int c = 0; c < 256; ++c)
                if (c != b && fold::lower(static_cast<unsigned char>(c)) ==
                                  fold::lower(static_cast<unsigned char>(b)))
                    f->otherCase[size_t(b)] = true;
        }
        cache[i] = std::move(f);
    }
    return *cache[i];
}

using Pivot = Matcher::Pivot;

// A candidate pivot: an offset in the folded needle and the bytes that fold to its character.
struct Candidate {
    qsizetype offset;
    const std::vector<unsigned char>* bytes;
    int cost;
};

// The best candidate, and the best other one (another character if there is one).
std::pair<Pivot, Pivot> bestTwo(const std::vector<Candidate>& c) {
    size_t first = 0;
    for (size_t i = 1; i < c.size(); ++i)
        if (c[i].cost < c[first].cost)
            first = i;
    size_t second = first;
    const auto rank = [&](size_t j) {
        return std::pair(*c[j].bytes == *c[first].bytes, c[j].cost);
    };
    for (size_t i = 0; i < c.size(); ++i)
        if (i != first && (second == first || rank(i) < rank(second)))
            second = i;
    if (c[second].offset < c[first].offset)
        std::swap(first, second);
    return {Pivot{c[first].offset, *c[first].bytes}, Pivot{c[second].offset, *c[second].bytes}};
}

#ifdef __SSE2__
// The bit of each of sixteen bytes that is one of `bytes`.
struct ByteSet {
    __m128i v[16] = {};
    int count = 0;

    explicit ByteSet(const std::vector<unsigned char>& bytes) {
        for (unsigned char b : bytes)
            v[count++] = _mm_set1_epi8(static_cast<char>(b));
    }
    __m128i match(__m128i x) const {
        __m128i e = _mm_cmpeq_epi8(x, v[0]);
        for (int i = 1; i < count; ++i)
            e = _mm_or_si128(e, _mm_cmpeq_epi8(x, v[i]));
        return e;
    }
};

// Sixteen anchors at a time from x while x + 16 <= stop: each anchor whose bit `block` sets
// goes to `candidate`; the anchor where it says stop (verdict < 0), or -1.
template <class Candidate, class Block>
inline qsizetype sweep(qsizetype& x, qsizetype stop, int& verdict, const Candidate& candidate,
                       Block block) {
    for (; x + 32 <= stop; x += 32) {
        unsigned mask = block(x) | (block(x + 16) << 16);
        for (; mask; mask &= mask - 1) {
            const qsizetype q = x + __builtin_ctz(mask);
            if ((verdict = candidate(q)) < 0)
                return q;
        }
    }
    for (; x + 16 <= stop; x += 16)
        for (unsigned mask = block(x); mask; mask &= mask - 1) {
            const qsizetype q = x + __builtin_ctz(mask);
            if ((verdict = candidate(q)) < 0)
                return q;
        }
    return -1;
}
#endif

} // namespace

Matcher::Matcher(std::string_view needle, MatchRules rules, ScanKind kind)
    : m_rules(rules), m_kind(kind), m_raw(needle) {
    m_table = &fold::table(rules.matchCase, rules.ignoreAccents);
    for (char c : needle) {
        const fold::Expansion& e = (*m_table)[static_cast<unsigned char>(c)];
        m_folded += static_cast<char>(e.first);
        if (e.length == 2)
            m_folded += static_cast<char>(e.second);
    }
    const qsizetype m = qsizetype(m_folded.size());
    m_minLength = m;
    if (m == 0)
        return;
    if (rules.ignoreAccents) {
        m_mode = Mode::Accents;
        prepareAccentPivots();
        return;
    }
    // A needle whose bytes have no other case is found by memmem, like a case-exact one.
    const TableFacts& facts = factsOf(*m_table);
    bool cased = false;
    for (char c : needle)
        cased = cased || facts.otherCase[static_cast<unsigned char>(c)];
    if (rules.matchCase || !cased) {
        m_mode = Mode::Exact;
        return;
    }
    m_mode = Mode::Folded;
    // Each folded character with the bytes that fold to it (itself and its capital).
    std::vector<Candidate> pivots;
    for (qsizetype k = 0; k < m; ++k) {
        const auto& bytes = facts.foldingTo[static_cast<unsigned char>(m_folded[size_t(k)])];
        pivots.push_back({k, &bytes, cost(bytes)});
    }
    std::tie(m_pivot1, m_pivot2) = bestTwo(pivots);
}

void Matcher::prepareAccentPivots() {
    const qsizetype m = qsizetype(m_folded.size());
    // Whether the folded characters j, j + 1 are what a ligature of the text stands for.
    const TableFacts& facts = factsOf(*m_table);
    const auto isPair = [&](qsizetype j) {
        return facts.ligature[size_t(static_cast<unsigned char>(m_folded[size_t(j)])) << 8 |
                              static_cast<unsigned char>(m_folded[size_t(j + 1)])];
    };
    qsizetype firstPair = m;
    qsizetype lastPairEnd = 0;
    for (qsizetype j = 0; j + 1 < m; ++j)
        if (isPair(j)) {
            firstPair = std::min(firstPair, j);
            lastPairEnd = j + 2;
        }
    m_pairs = firstPair < m;
    // The most ligatures an occurrence can hold: disjoint pairs, taken greedily from the left.
    qsizetype ligatures = 0;
    for (qsizetype j = 0; j + 1 < m; ++j)
        if (isPair(j)) {
            ++ligatures;
            ++j;
        }
    m_minLength = m - ligatures;
    // Before the first pair, an occurrence's characters stand one for one at fixed offsets from
    // its start; after the last pair, at fixed offsets from its end.
    const auto pivotsIn = [&](qsizetype from, qsizetype to) {
        std::vector<Candidate> pivots;
        for (qsizetype k = from; k < to; ++k) {
            const auto& bytes = facts.foldingTo[static_cast<unsigned char>(m_folded[size_t(k)])];
            if (!bytes.empty() && bytes.size() <= 16)
                pivots.push_back({k, &bytes, cost(bytes)});
        }
        return pivots;
    };
    const std::vector<Candidate> head = pivotsIn(0, firstPair);
    const std::vector<Candidate> tail =
        firstPair == m ? std::vector<Candidate>{} : pivotsIn(lastPairEnd, m);
    if (head.empty() && tail.empty()) {
        m_noPivot = true;
        return;
    }
    const auto bestCost = [](const std::vector<Candidate>& v) {
        if (v.empty())
            return 1 << 30;
        const auto [a, b] = bestTwo(v);
        return cost(a.bytes) + cost(b.bytes);
    };
    m_anchorAtEnd = bestCost(tail) < bestCost(head);
    std::tie(m_pivot1, m_pivot2) = bestTwo(m_anchorAtEnd ? tail : head);
    if (m_anchorAtEnd) { // offsets from the end, negative
        m_pivot1.offset -= m;
        m_pivot2.offset -= m;
    }
}

bool Matcher::report(const Hay& h, qsizetype start, qsizetype end, Visit visit) const {
    if (m_rules.wholeWord && !isWholeWord(h.s, h.n, start, end))
        return true;
    return visit(Occurrence{start, end});
}

bool Matcher::overBudget(qsizetype scanned) const {
    const qsizetype m = qsizetype(m_folded.size());
    return m_spent > 4 * (m_scanned + scanned) + 8 * m + 65536;
}

void Matcher::forEach(std::string_view text, qsizetype from, qsizetype limit, Visit visit) {
    const Hay h{reinterpret_cast<const unsigned char*>(text.data()), qsizetype(text.size()),
                std::min<qsizetype>(limit, qsizetype(text.size()))};
    from = std::max<qsizetype>(from, 0);
    ++m_scans;
    if (m_folded.empty() || h.limit - from < m_minLength)
        return;
    m_bytesHanded += h.limit - from;
    qsizetype resume = from;
    m_minEnd = 0;
    if (!m_linear && m_kind != ScanKind::Linear && !m_noPivot) {
        switch (m_mode) {
        case Mode::Exact:
            resume = scanExact(h, from, visit);
            break;
        case Mode::Folded:
            resume = scanFolded(h, from, visit);
            break;
        case Mode::Accents:
            resume = scanAccents(h, from, visit);
            break;
        }
        if (resume < 0)
            return;
        m_linear = true;
    }
    scanLinear(h, resume, m_minEnd, visit);
}

Occurrence Matcher::find(std::string_view text, qsizetype from, qsizetype limit) {
    Occurrence first;
    forEach(text, from, limit, [&](Occurrence o) {
        first = o;
        return false;
    });
    return first;
}

Occurrence Matcher::findLast(std::string_view text, qsizetype from, qsizetype limit) {
    limit = std::min<qsizetype>(limit, qsizetype(text.size()));
    from = std::max<qsizetype>(from, 0);
    // Stretches that grow towards the start: the first that holds an occurrence holds the last.
    // Each stretch ends where an occurrence starting before the previous one could end.
    qsizetype hi = limit;
    for (qsizetype window = 1 << 16;; window *= 4) {
        const qsizetype lo = std::max(from, limit - window);
        Occurrence last;
        forEach(text, lo, hi, [&](Occurrence o) {
            last = o;
            return true;
        });
        if (last.found() || lo == from)
            return last;
        hi = std::min(limit, lo + maxLength() - 1);
    }
}

// memmem over the raw bytes; each hit is charged the needle's length, the most memmem may
// have spent confirming it.
qsizetype Matcher::scanExact(const Hay& h, qsizetype from, Visit visit) {
    const qsizetype m = qsizetype(m_raw.size());
    // memmem is handed a window at a time: a sanitizer checks the whole range it is given on
    // every call, which over a long text with many hits would cost the text's length per hit.
    constexpr qsizetype kWindow = qsizetype(1) << 20;
    qsizetype p = from;
    while (p + m <= h.limit) {
        const qsizetype end = std::min(h.limit, p + kWindow + m - 1);
        const char* hit = findBytes(reinterpret_cast<const char*>(h.s) + p, size_t(end - p),
                                    m_raw.data(), size_t(m));
        if (!hit) {
            if (end == h.limit)
                break;
            p = end - m + 1;
            continue;
        }
        const qsizetype q = reinterpret_cast<const unsigned char*>(hit) - h.s;
        m_spent += m + 32; // and the call itself
        if (overBudget(q - from)) {
            m_scanned += q - from;
            return q;
        }
        if (!report(h, q, q + m, visit)) {
            m_scanned += q - from;
            return -1;
        }
        p = q + 1;
    }
    m_scanned += h.limit - from;
    return -1;
}

// The case-insensitive scan: positions where both pivots hold one of their bytes are
// confirmed against the folded needle. Kept whole (about 100 lines): the SSE2 sweep, the
// portable memchr streams and the tail share the candidate's closure and its verdicts.
qsizetype Matcher::scanFolded(const Hay& h, qsizetype from, Visit visit) {
    const qsizetype m = qsizetype(m_folded.size());
    const auto* folded = reinterpret_cast<const unsigned char*>(m_folded.data());
    const fold::Table& t = *m_table;
    const qsizetype stop = h.limit - m + 1; // candidate starts are < stop
    // 1: an occurrence (visited, go on), 0: none, -1: stop, -2: over budget.
    const auto candidate = [&](qsizetype q) -> int {
        if (overBudget(q - from))
            return -2;
        qsizetype i = 0;
        while (i < m && t[h.s[q + i]].first == folded[i])
            ++i;
        m_spent += i + 1;
        if (i == m && !report(h, q, q + m, visit))
            return -1;
        return i == m;
    };
    const auto finish = [&](qsizetype q, int r) {
        m_scanned += q - from;
        return r == -2 ? q : -1;
    };
    const unsigned char a1 = m_pivot1.bytes[0];
    const unsigned char b1 = m_pivot1.bytes.back();
    const unsigned char a2 = m_pivot2.bytes[0];
    const unsigned char b2 = m_pivot2.bytes.back();
    const unsigned char* const s1 = h.s + m_pivot1.offset;
    const unsigned char* const s2 = h.s + m_pivot2.offset;
    qsizetype p = from;
#ifdef __SSE2__
    if (m_kind == ScanKind::Best) {
        const __m128i va1 = _mm_set1_epi8(static_cast<char>(a1));
        const __m128i vb1 = _mm_set1_epi8(static_cast<char>(b1));
        const __m128i va2 = _mm_set1_epi8(static_cast<char>(a2));
        const __m128i vb2 = _mm_set1_epi8(static_cast<char>(b2));
        // The last byte a block reads is at most stop + 14 + offset < limit.
        const auto block = [&](qsizetype q) {
            const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s1 + q));
            const __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s2 + q));
            const __m128i e1 = _mm_or_si128(_mm_cmpeq_epi8(x1, va1), _mm_cmpeq_epi8(x1, vb1));
            const __m128i e2 = _mm_or_si128(_mm_cmpeq_epi8(x2, va2), _mm_cmpeq_epi8(x2, vb2));
            return unsigned(_mm_movemask_epi8(_mm_and_si128(e1, e2)));
        };
        for (; p + 32 <= stop; p += 32) {
            unsigned mask = block(p) | (block(p + 16) << 16);
            while (mask) {
                const qsizetype q = p + __builtin_ctz(mask);
                if (const int r = candidate(q); r < 0)
                    return finish(q, r);
                mask &= mask - 1;
            }
        }
        for (; p + 16 <= stop; p += 16) {
            unsigned mask = block(p);
            while (mask) {
                const qsizetype q = p + __builtin_ctz(mask);
                if (const int r = candidate(q); r < 0)
                    return finish(q, r);
                mask &= mask - 1;
            }
        }
    }
#endif
    if (m_kind != ScanKind::Best) {
        // Portable: the hits of the first pivot's two bytes, from two memchr streams.
        const qsizetype end = stop + m_pivot1.offset;
        const auto next = [&](unsigned char byte, qsizetype at) {
            if (at >= end)
                return end;
            const void* hit = std::memchr(h.s + at, byte, size_t(end - at));
            return hit ? qsizetype(static_cast<const unsigned char*>(hit) - h.s) : end;
        };
        qsizetype hitA = next(a1, p + m_pivot1.offset);
        qsizetype hitB = b1 == a1 ? end : next(b1, p + m_pivot1.offset);
        for (;;) {
            const qsizetype hit = std::min(hitA, hitB);
            if (hit >= end)
                break;
            const qsizetype q = hit - m_pivot1.offset;
            const unsigned char c2 = s2[q];
            if (c2 == a2 || c2 == b2)
                if (const int r = candidate(q); r < 0)
                    return finish(q, r);
            if (hit == hitA)
                hitA = next(a1, hit + 1);
            else
                hitB = next(b1, hit + 1);
        }
        p = stop;
    }
    for (; p < stop; ++p) {
        const unsigned char c1 = s1[p];
        const unsigned char c2 = s2[p];
        if ((c1 == a1 || c1 == b1) && (c2 == a2 || c2 == b2))
            if (const int r = candidate(p); r < 0)
                return finish(p, r);
    }
    return finish(std::max(from, stop), 0);
}

// Matches the folded needle from `start` on; the end of the occurrence, or -1.
qsizetype Matcher::confirmForward(const Hay& h, qsizetype start) {
    const qsizetype m = qsizetype(m_folded.size());
    const auto* f = reinterpret_cast<const unsigned char*>(m_folded.data());
    qsizetype j = 0;
    qsizetype i = start;
    while (j < m) {
        if (i >= h.limit)
            break;
        const fold::Expansion& e = (*m_table)[h.s[i]];
        if (e.first != f[j] || (e.length == 2 && (j + 1 >= m || e.second != f[j + 1])))
            break;
        j += e.length;
        ++i;
    }
    m_spent += i - start + 1;
    return j == m ? i : -1;
}

// Matches the folded needle backwards from `end`; the start of the occurrence, or -1.
qsizetype Matcher::confirmBackward(const Hay& h, qsizetype end, qsizetype from) {
    const auto* f = reinterpret_cast<const unsigned char*>(m_folded.data());
    qsizetype j = qsizetype(m_folded.size());
    qsizetype i = end;
    while (j > 0) {
        if (i <= from)
            break;
        const fold::Expansion& e = (*m_table)[h.s[i - 1]];
        if (e.length == 1 ? e.first != f[j - 1]
                          : (j < 2 || e.first != f[j - 2] || e.second != f[j - 1]))
            break;
        j -= e.length;
        --i;
    }
    m_spent += end - i + 1;
    return j == 0 ? i : -1;
}

// The accent-blind scan: anchors (an occurrence's start, or its end) where both pivots hold one
// of their bytes are confirmed through the folding table. Kept whole (about 100 lines): its
// three sweeps (two-byte, four-byte and any pivots) and the tail share the candidate's closure.
qsizetype Matcher::scanAccents(const Hay& h, qsizetype from, Visit visit) {
    const qsizetype o1 = m_pivot1.offset;
    const qsizetype o2 = m_pivot2.offset;
    // Anchors: starts in [from, limit - minLength], or ends in [from + minLength, limit].
    const qsizetype first = m_anchorAtEnd ? from + m_minLength : from;
    const qsizetype stop = (m_anchorAtEnd ? h.limit : h.limit - m_minLength) + 1;
    const auto candidate = [&](qsizetype x) -> int {
        if (overBudget(x - first))
            return -2;
        qsizetype start = x;
        qsizetype end = x;
        if (m_anchorAtEnd)
            start = confirmBackward(h, x, from);
        else
            end = confirmForward(h, x);
        const bool hit = start >= from && end >= 0 && end <= h.limit;
        if (hit && !report(h, start, end, visit))
            return -1;
        return hit;
    };
    const auto finish = [&](qsizetype x, int r) {
        m_scanned += x - first;
        if (r != -2)
            return qsizetype(-1);
        if (!m_anchorAtEnd)
            return x;
        // Occurrences ending before this anchor have been visited; later ones may start up to
        // the longest occurrence before it.
        m_minEnd = x;
        return std::max(from, x - maxLength());
    };
    std::array<bool, 256> in1{};
    std::array<bool, 256> in2{};
    for (unsigned char b : m_pivot1.bytes)
        in1[b] = true;
    for (unsigned char b : m_pivot2.bytes)
        in2[b] = true;
    qsizetype x = first;
#ifdef __SSE2__
    if (m_kind == ScanKind::Best) {
        const ByteSet set1(m_pivot1.bytes);
        const ByteSet set2(m_pivot2.bytes);
        // Most pivots are letters without accents, two bytes each (both cases), a few have four
        // (c, n, s, z): unrolled compares, a short set padded with its own bytes. A block reads
        // bytes x + o .. x + 15 + o, all inside [0, limit).
        const auto at = [](const ByteSet& set, int i) {
            return set.v[std::clamp(i, 0, std::max(0, set.count - 1))];
        };
        const __m128i a1 = at(set1, 0), b1 = at(set1, 1), c1 = at(set1, 2), d1 = at(set1, 3);
        const __m128i a2 = at(set2, 0), b2 = at(set2, 1), c2 = at(set2, 2), d2 = at(set2, 3);
        const unsigned char* const text = h.s; // x + o >= 0 for every anchor x
        int verdict = 0;
        qsizetype q = -1;
        if (set1.count <= 2 && set2.count <= 2) {
            q = sweep(x, stop, verdict, candidate, [=](qsizetype y) {
                const __m128i x1 =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + (y + o1)));
                const __m128i x2 =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + (y + o2)));
                const __m128i e1 = _mm_or_si128(_mm_cmpeq_epi8(x1, a1), _mm_cmpeq_epi8(x1, b1));
                const __m128i e2 = _mm_or_si128(_mm_cmpeq_epi8(x2, a2), _mm_cmpeq_epi8(x2, b2));
                return unsigned(_mm_movemask_epi8(_mm_and_si128(e1, e2)));
            });
        } else if (set1.count <= 4 && set2.count <= 4) {
            q = sweep(x, stop, verdict, candidate, [=](qsizetype y) {
                const __m128i x1 =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + (y + o1)));
                const __m128i x2 =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + (y + o2)));
                const __m128i e1 =
                    _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x1, a1), _mm_cmpeq_epi8(x1, b1)),
                                 _mm_or_si128(_mm_cmpeq_epi8(x1, c1), _mm_cmpeq_epi8(x1, d1)));
                const __m128i e2 =
                    _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x2, a2), _mm_cmpeq_epi8(x2, b2)),
                                 _mm_or_si128(_mm_cmpeq_epi8(x2, c2), _mm_cmpeq_epi8(x2, d2)));
                return unsigned(_mm_movemask_epi8(_mm_and_si128(e1, e2)));
            });
        } else {
            q = sweep(x, stop, verdict, candidate, [&](qsizetype y) {
                const __m128i x1 =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + (y + o1)));
                const __m128i x2 =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + (y + o2)));
                return unsigned(_mm_movemask_epi8(_mm_and_si128(set1.match(x1), set2.match(x2))));
            });
        }
        if (q >= 0)
            return finish(q, verdict);
    }
#endif
    for (; x < stop; ++x)
        if (in1[h.s[x + o1]] && in2[h.s[x + o2]])
            if (const int r = candidate(x); r < 0)
                return finish(x, r);
    m_scanned += std::max<qsizetype>(0, stop - first);
    return -1;
}
