#include "search/search.h"

#include "matcher.h"

#include "text/cp1252.h"

#include <algorithm>

namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == QChar(0xA0);
}

} // namespace

std::vector<QString> searchWords(const QString& searchText) {
    std::vector<QString> words;
    QString word;
    for (qsizetype i = 0; i <= searchText.size(); ++i) {
        if (i < searchText.size() && !isBlank(searchText[i])) {
            word += searchText[i];
            continue;
        }
        if (!word.isEmpty() && std::find(words.begin(), words.end(), word) == words.end())
            words.push_back(word);
        word.clear();
    }
    return words;
}

QString tooManyWordsNotice(const QString& searchText) {
    const size_t n = searchWords(searchText).size();
    if (n <= kMostWords)
        return {};
    return QStringLiteral("Tous les mots : %1 mots au plus (la recherche en compte %2)")
        .arg(kMostWords)
        .arg(n);
}

// With all words: the first occurrence of each word found so far, and where its search began
// and ended, so that moving on through the lines never scans a stretch twice.
struct SearchSession::Words {
    struct Found {
        qsizetype from = -1;
        qsizetype limit = -1;
        Occurrence occurrence;
    };
    std::vector<Found> found;

    // The first line from `line` to `lastLine` holding every word, or -1.
    qsizetype firstLine(SearchSession& s, qsizetype line, qsizetype lastLine);
    Occurrence next(SearchSession& s, size_t word, qsizetype from, qsizetype limit);
};

Occurrence SearchSession::Words::next(SearchSession& s, size_t word, qsizetype from,
                                      qsizetype limit) {
    Found& f = found[word];
    if (f.from >= 0 && f.from <= from && f.limit >= limit) {
        if (!f.occurrence.found())
            return {};
        if (f.occurrence.start >= from)
            return f.occurrence.end <= limit ? f.occurrence : Occurrence{};
    }
    f = {from, limit, s.m_matchers[word].find(s.m_text.view(), from, limit)};
    return f.occurrence;
}

qsizetype SearchSession::Words::firstLine(SearchSession& s, qsizetype line, qsizetype lastLine) {
    const qsizetype limit = s.m_text.lineEnd(lastLine);
    while (line <= lastLine) {
        const qsizetype from = s.m_text.lineStart(line);
        qsizetype furthest = line;
        for (size_t w = 0; w < found.size(); ++w) {
            const Occurrence o = next(s, w, from, limit);
            if (!o.found())
                return -1;
            // A word holds no line break: the line of its start holds it whole.
            furthest = std::max(furthest, s.m_text.lineOf(o.start));
        }
        if (furthest == line)
            return line;
        line = furthest;
    }
    return -1;
}

SearchSession::SearchSession(const TextBuffer& text, const QString& searchText,
                             SearchOptions options)
    : m_text(text), m_options(options) {
    // All words selects lines, also when the search text is one word: one word steps by the
    // same rule as several (the lines starting after the step's start), its blanks left out.
    if (options.allWords)
        m_options.wholeLine = true;
    const MatchRules rules{options.wholeWord, options.matchCase, options.ignoreAccents};
    const std::vector<QString> words =
        options.allWords ? searchWords(searchText) : std::vector<QString>{};
    if (words.size() > kMostWords)
        return; // finds nothing
    for (const QString& w : words.empty() ? std::vector<QString>{searchText} : words) {
        const std::optional<QByteArray> bytes = cp1252::encode(w);
        if (!bytes || bytes->isEmpty()) { // a character the text cannot hold: nothing is found
            m_matchers.clear();
            return;
        }
        m_matchers.emplace_back(std::string_view(bytes->constData(), size_t(bytes->size())), rules);
    }
    if (!words.empty()) {
        m_words = std::make_unique<Words>();
        m_words->found.resize(m_matchers.size());
    }
}

SearchSession::~SearchSession() = default;

Selection SearchSession::lineSelection(qsizetype line) const {
    const qsizetype start = m_text.lineStart(line);
    const qsizetype end =
        line + 1 < m_text.lineCount() ? m_text.lineStart(line + 1) : m_text.size();
    return {start, end - start};
}

Selection SearchSession::selectionOf(Occurrence o) const {
    if (!m_options.wholeLine)
        return {o.start, o.end - o.start};
    // Home goes to the start of the caret's line, the caret standing at the occurrence's end;
    // Shift+Down then reaches the next line's start, or the text's end from the last line.
    return lineSelection(m_text.lineOf(o.end));
}

std::optional<Selection> SearchSession::next(Selection current) {
    if (m_matchers.empty())
        return std::nullopt;
    const qsizetype from = current.length != 0 ? current.start + current.length : 0;
    if (m_words) {
        // The first line starting at or after the step's start.
        qsizetype line = m_text.lineOf(std::min(from, m_text.size()));
        if (m_text.lineStart(line) < from)
            ++line;
        if (line >= m_text.lineCount())
            return std::nullopt;
        const qsizetype found = m_words->firstLine(*this, line, m_text.lineCount() - 1);
        if (found < 0)
            return std::nullopt;
        return lineSelection(found);
    }
    const Occurrence o = m_matchers.front().find(m_text.view(), from, m_text.size());
    if (!o.found())
        return std::nullopt;
    return selectionOf(o);
}

qsizetype SearchSession::syncPointAtOrBefore(qsizetype x) {
    // x is one when no occurrence starting before it has a selection reaching past it: the
    // steps from the text's start then meet the steps from x at the first occurrence from x.
    // With the whole line, such an occurrence ends on x's line: it starts there or up to a
    // search text's length before.
    Matcher& m = m_matchers.front();
    const qsizetype span = m.maxLength();
    for (;;) {
        const qsizetype from = std::max<qsizetype>(0, m_text.lineStart(m_text.lineOf(x)) - span);
        qsizetype across = -1;
        m.forEach(m_text.view(), from, std::min(m_text.size(), x + span), [&](Occurrence o) {
            if (o.start >= x)
                return false;
            const Selection s = selectionOf(o);
            if (s.start + s.length <= x)
                return true;
            across = o.start;
            return false;
        });
        if (across < 0)
            return x;
        x = across;
    }
}

// Word by word: a position no occurrence covers (one from s to e covers s + 1 to e - 1) is one
// the steps from the text's start reach, every step before it ending at or before it. From the
// first such position of a stretch before `before`, one scan walks the steps taken there
// (overlapping occurrences passed over); the stretch grows back until it holds such a
// position, so that a run of overlapping occurrences (10 MB of one letter) costs a scan of the
// run, not a scan per occurrence.
std::optional<Selection> SearchSession::previousWordByWord(qsizetype before) {
    Matcher& m = m_matchers.front();
    const qsizetype span = m.maxLength();
    const qsizetype size = m_text.size();
    while (before > 0) {
        for (qsizetype window = 1 << 16;; window *= 4) {
            const qsizetype lo = std::max<qsizetype>(0, before - window);
            // Occurrences starting before lo end before `sure`: from there on the scan sees all.
            const qsizetype sure = lo == 0 ? 0 : lo + span - 1;
            qsizetype reach = lo; // the furthest end of the occurrences met
            qsizetype first = -1; // the first position the steps are known to reach
            qsizetype next = -1;  // where the next step starts, once known
            std::optional<Selection> last;
            m.forEach(m_text.view(), lo, std::min(size, before + span), [&](Occurrence o) {
                if (o.start >= before)
                    return false;
                if (first < 0 && o.start >= sure && reach <= o.start)
                    first = next = o.start;
                reach = std::max(reach, o.end);
                if (next < 0 || o.start < next)
                    return true; // not known to be a step, or passed over by the step before
                if (o.end > before)
                    return false;
                last = Selection{o.start, o.end - o.start};
                next = o.end;
                return true;
            });
            if (last)
                return last;
            if (first >= 0) {
                before = first; // the steps before it end at or before it
                break;
            }
            if (lo == 0)
                return std::nullopt;
        }
    }
    return std::nullopt;
}

// The steps from the text's start, taken back: the last of them whose occurrence ends at or
// before `before`. With the whole line, a sync point behind the last occurrence there lets the
// steps be walked again from it, a line at a time, instead of from the start.
std::optional<Selection> SearchSession::previousStep(qsizetype before) {
    if (!m_options.wholeLine)
        return previousWordByWord(before);
    Matcher& m = m_matchers.front();
    while (before > 0) {
        const Occurrence candidate = m.findLast(m_text.view(), 0, before);
        if (!candidate.found())
            return std::nullopt;
        const qsizetype x = syncPointAtOrBefore(candidate.start);
        // An occurrence starting before `before` ends before this limit.
        const qsizetype limit = std::min(m_text.size(), before + m.maxLength());
        std::optional<Selection> last;
        for (qsizetype p = x;;) {
            const Occurrence o = m.find(m_text.view(), p, limit);
            if (!o.found() || o.end > before)
                break;
            last = selectionOf(o);
            p = last->start + last->length;
        }
        if (last)
            return last;
        // The steps from x pass over the candidate; those before x end at or before x.
        before = x;
    }
    return std::nullopt;
}

SearchSession::Partial SearchSession::nextWithin(qsizetype from, qsizetype limit) {
    const qsizetype size = m_text.size();
    if (m_matchers.empty() || from >= size)
        return {};
    if (m_words) {
        // Whole lines only, at least one: the first line starting at or after `from`.
        qsizetype line = m_text.lineOf(from);
        if (m_text.lineStart(line) < from)
            ++line;
        if (line >= m_text.lineCount())
            return {};
        qsizetype last = m_text.lineOf(std::min(limit, size));
        if (last > line && m_text.lineEnd(last) > limit)
            --last;
        const qsizetype found = m_words->firstLine(*this, line, last);
        if (found >= 0)
            return {lineSelection(found), -1};
        return {std::nullopt, last + 1 < m_text.lineCount() ? m_text.lineStart(last + 1) : -1};
    }
    Matcher& m = m_matchers.front();
    // Every occurrence starting at or before `sure` ends before `limit`.
    limit = std::min(size, std::max(limit, from + 2 * m.maxLength()));
    const qsizetype sure = limit == size ? size : limit - m.maxLength();
    const Occurrence o = m.find(m_text.view(), from, limit);
    if (o.found() && o.start <= sure)
        return {selectionOf(o), -1};
    return {std::nullopt, limit == size ? -1 : sure + 1};
}

std::optional<Selection> SearchSession::previous(Selection current) {
    if (m_matchers.empty())
        return std::nullopt;
    const qsizetype before = std::clamp<qsizetype>(current.start, 0, m_text.size());
    if (!m_words)
        return previousStep(before);
    // The last line ending at or before the start.
    qsizetype lastLine = m_text.lineOf(before);
    if (m_text.lineEnd(lastLine) > before)
        --lastLine;
    if (lastLine < 0)
        return std::nullopt;
    // Lines in stretches that grow backwards, each ending where the previous one began.
    qsizetype end = lastLine;
    for (qsizetype window = 1 << 16;; window *= 4) {
        const qsizetype first =
            m_text.lineOf(std::max<qsizetype>(0, m_text.lineStart(lastLine) - window));
        qsizetype last = -1;
        for (qsizetype line = first;
             line <= end && (line = m_words->firstLine(*this, line, end)) >= 0; ++line)
            last = line;
        if (last >= 0)
            return lineSelection(last);
        if (first == 0)
            return std::nullopt;
        end = first - 1;
    }
}

void SearchSession::occurrencesIn(qsizetype from, qsizetype to, std::vector<Selection>& out) {
    if (m_matchers.empty() || from >= m_text.size())
        return;
    const qsizetype line = m_text.lineOf(from);
    if (m_words && m_words->firstLine(*this, line, line) != line)
        return;
    const qsizetype lineStart = m_text.lineStart(line);
    const qsizetype lineEnd = m_text.lineEnd(line);
    for (Matcher& m : m_matchers) {
        const qsizetype hi = std::min(lineEnd, to + m.maxLength());
        for (qsizetype p = std::max(lineStart, from - m.maxLength()); p < hi;) {
            const Occurrence o = m.find(m_text.view(), p, hi);
            if (!o.found() || o.start >= to)
                break;
            if (o.end > from)
                out.push_back({o.start, o.end - o.start});
            p = o.end;
        }
    }
}

SearchSession::Work SearchSession::work() const {
    Work w;
    for (const Matcher& m : m_matchers) {
        w.scans += m.scans();
        w.bytes += m.bytesScanned();
    }
    return w;
}

std::optional<Selection> searchStep(const TextBuffer& text, Selection current,
                                    const QString& searchText, SearchOptions options) {
    return SearchSession(text, searchText, options).next(current);
}

std::optional<Selection> searchStepBack(const TextBuffer& text, Selection current,
                                        const QString& searchText, SearchOptions options) {
    return SearchSession(text, searchText, options).previous(current);
}

qsizetype findOccurrence(std::string_view text, qsizetype from, std::string_view needle,
                         bool wholeWord, bool matchCase) {
    return Matcher(needle, {wholeWord, matchCase, false})
        .find(text, from, qsizetype(text.size()))
        .start;
}

qsizetype detail::findOccurrencePortable(std::string_view text, qsizetype from,
                                         std::string_view needle, bool wholeWord, bool matchCase) {
    return Matcher(needle, {wholeWord, matchCase, false}, ScanKind::Portable)
        .find(text, from, qsizetype(text.size()))
        .start;
}
