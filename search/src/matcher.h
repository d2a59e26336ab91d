#pragma once

#include "fold.h"

#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

/// How a search text matches: whole words only, case as typed, accents ignored.
struct MatchRules {
    bool wholeWord = false;
    bool matchCase = false;
    bool ignoreAccents = false;
};

/// A stretch of the text, the positions start .. end - 1; start is -1 when nothing was found.
struct Occurrence {
    qsizetype start = -1;
    qsizetype end = -1;

    bool found() const { return start >= 0; }
    friend bool operator==(const Occurrence&, const Occurrence&) = default;
};

/// Which scan a Matcher runs: the fastest the machine has, the one without SSE2, or only the
/// linear automaton (the last two exist so that the tests cover every scan).
enum class ScanKind { Best, Portable, Linear };

/// One search text prepared for any number of searches: its folded form, the bytes its fast
/// scan keys on, and the automaton of the linear scan. The fast scan confirms candidates byte
/// by byte; once that work outgrows the text it has covered (a repetitive text and search
/// text), the linear scan takes over, so every search costs at most a few times the length of
/// the text plus the search text.
class Matcher {
public:
    Matcher(std::string_view needle, MatchRules rules, ScanKind kind = ScanKind::Best);

    /// The first occurrence with from <= start and end <= limit.
    Occurrence find(std::string_view text, qsizetype from, qsizetype limit);
    /// The last occurrence with from <= start and end <= limit; costs about twice the stretch
    /// between it and `limit`.
    Occurrence findLast(std::string_view text, qsizetype from, qsizetype limit);
    /// Calls `visit` with each occurrence inside [from, limit), overlapping ones included, in
    /// the order of their starts, until it returns false.
    void forEach(std::string_view text, qsizetype from, qsizetype limit,
                 const std::function<bool(Occurrence)>& visit);

    /// An empty search text is never found.
    bool isEmpty() const { return m_folded.empty(); }
    /// The fewest characters of the text an occurrence can cover (a ligature counts one).
    qsizetype minLength() const { return m_minLength; }
    /// The most characters of the text an occurrence can cover.
    qsizetype maxLength() const { return qsizetype(m_folded.size()); }
    /// True once the linear scan has taken over from the fast one.
    bool linearScanUsed() const { return m_linear; }
    /// The searches run so far (find, findLast's stretches, forEach) and the bytes of text they
    /// were handed: what the callers' steps cost.
    qsizetype scans() const { return m_scans; }
    qsizetype bytesScanned() const { return m_bytesHanded; }

    /// One byte the fast scan keys on: its offset from the anchor and the bytes it may be.
    struct Pivot {
        qsizetype offset = 0;
        std::vector<unsigned char> bytes;
    };

private:
    enum class Mode { Exact, Folded, Accents };
    // The text, and the end of the stretch a search covers.
    struct Hay {
        const unsigned char* s;
        qsizetype n;
        qsizetype limit;
    };
    using Visit = const std::function<bool(Occurrence)>&;

    bool report(const Hay& h, qsizetype start, qsizetype end, Visit visit) const;
    bool overBudget(qsizetype scanned) const;
    qsizetype scanExact(const Hay& h, qsizetype from, Visit visit);
    qsizetype scanFolded(const Hay& h, qsizetype from, Visit visit);
    qsizetype scanAccents(const Hay& h, qsizetype from, Visit visit);
    void scanLinear(const Hay& h, qsizetype from, qsizetype minEnd, Visit visit);
    qsizetype confirmForward(const Hay& h, qsizetype start);
    qsizetype confirmBackward(const Hay& h, qsizetype end, qsizetype from);
    void prepareAccentPivots();

    MatchRules m_rules;
    ScanKind m_kind;
    Mode m_mode = Mode::Exact;
    const fold::Table* m_table = nullptr;
    std::string m_raw;    // the search text's bytes
    std::string m_folded; // its folded characters
    qsizetype m_minLength = 0;
    // Fast scan of the folded modes: two pivots; for the accents, anchored at the start of an
    // occurrence (m_anchorAtEnd false) or at its end.
    Pivot m_pivot1;
    Pivot m_pivot2;
    bool m_anchorAtEnd = false;
    bool m_pairs = false;   // two characters of the needle may be a ligature of the text
    bool m_noPivot = false; // every character belongs to a possible ligature: linear scan only
    // Work of the fast scan, against the text it covered, over every search of this matcher.
    qsizetype m_scanned = 0;
    qsizetype m_spent = 0;
    bool m_linear = false;
    qsizetype m_scans = 0;
    qsizetype m_bytesHanded = 0;
    qsizetype m_minEnd = 0; // the linear scan resumes after occurrences ending before this
    std::vector<std::int32_t> m_border; // KMP: longest proper border of each prefix
    std::vector<std::int16_t> m_needle; // the folded needle for the linear scan, then -1
    std::vector<qsizetype> m_ring;      // the text position of each recent folded character
};
