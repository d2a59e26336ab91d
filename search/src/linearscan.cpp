// The linear scan of Matcher: Knuth–Morris–Pratt over the folded characters of the text.

#include "matcher.h"

// Knuth–Morris–Pratt over the folded characters of the text: each character is looked at a
// bounded number of times, whatever the text and the needle. Kept whole (about 75 lines): the
// three loops (one character a byte; ligatures that cannot occur; ligatures with the ring of
// positions) share the automaton's state. A ligature of the text gives two
// characters; an occurrence must begin with the first and end with the last of a byte's.
void Matcher::scanLinear(const Hay& h, qsizetype from, qsizetype minEnd, Visit visit) {
    const qsizetype m = qsizetype(m_folded.size());
    const auto* f = reinterpret_cast<const unsigned char*>(m_folded.data());
    if (m_border.empty()) {
        m_border.assign(size_t(m + 1), 0);
        m_border[0] = -1;
        std::int32_t k = -1;
        for (qsizetype i = 0; i < m; ++i) {
            while (k >= 0 && f[k] != f[i])
                k = m_border[size_t(k)];
            m_border[size_t(i + 1)] = ++k;
        }
    }
    // The needle as ints with an impossible last character, so that a full match falls back
    // through the border table like any mismatch; the text's bytes fold through a flat table.
    if (m_needle.empty()) {
        m_needle.assign(f, f + m);
        m_needle.push_back(-1);
    }
    const std::int32_t* border = m_border.data();
    const std::int16_t* needle = m_needle.data();
    const fold::Table& t = *m_table;
    std::int32_t k = 0;
    const auto feed = [&](int c) __attribute__((always_inline)) {
        while (k >= 0 && needle[k] != c)
            k = border[k];
        ++k;
        return k == m;
    };
    if (m_mode != Mode::Accents) {
        unsigned char folded[256];
        for (int b = 0; b < 256; ++b)
            folded[b] = t[b].first;
        for (qsizetype i = from; i < h.limit; ++i)
            if (feed(folded[h.s[i]]) && i + 1 >= minEnd && !report(h, i + 1 - m, i + 1, visit))
                return;
        return;
    }
    if (!m_pairs) {
        // No two characters of the needle make a ligature, so an occurrence holds none: it is
        // the m bytes before its end, provided the first is not a ligature met halfway.
        unsigned char first[256];
        bool single[256];
        for (int b = 0; b < 256; ++b) {
            first[b] = t[b].first;
            single[b] = t[b].length == 1;
        }
        for (qsizetype i = from; i < h.limit; ++i) {
            const unsigned char byte = h.s[i];
            if (__builtin_expect(!single[byte], 0)) {
                feed(first[byte]);
                feed(t[byte].second);
                continue;
            }
            if (feed(first[byte]) && i + 1 - m >= from && single[h.s[i + 1 - m]] &&
                i + 1 >= minEnd && !report(h, i + 1 - m, i + 1, visit))
                return;
        }
        return;
    }
    // The text position of the last m folded characters, +1 on the first of a byte's.
    m_ring.resize(size_t(m));
    size_t slot = 0;
    for (qsizetype i = from; i < h.limit; ++i) {
        const fold::Expansion& e = t[h.s[i]];
        for (int j = 0; j < e.length; ++j) {
            m_ring[slot] = 2 * i + (j == 0 ? 1 : 0);
            slot = slot + 1 == size_t(m) ? 0 : slot + 1;
            if (!feed(j == 0 ? e.first : e.second) || j + 1 != e.length)
                continue;
            // The occurrence's first character is the oldest in the ring: the next slot.
            const qsizetype first = m_ring[slot];
            if ((first & 1) && i + 1 >= minEnd && !report(h, first / 2, i + 1, visit))
                return;
        }
    }
}
