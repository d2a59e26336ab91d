/*
 * Counts the occurrences in a text a slice at a time, and answers rank and previous-occurrence
 * questions from the part already counted. advance() drives step(), which extends one chain of
 * non-overlapping finds from position 0 and now and then records a resting point: a position with
 * the count before it. rankOf() and previousOf() search again from a nearby resting point instead
 * of from the start, and give no answer while the chain is short of the place asked about.
 */
#include "search/counter.h"

#include <algorithm>

namespace {
constexpr qsizetype kRestingPoints = 1024;
// The most text one step of the count looks at, so that the deadline is looked at often.
constexpr qsizetype kStretch = 256 * 1024;
// Steps between two looks at the deadline.
constexpr int kStepsPerLook = 16;
} // namespace

OccurrenceCounter::OccurrenceCounter(const TextBuffer& text, const QString& searchText,
                                     SearchOptions options)
    : m_text(text), m_searchText(searchText), m_options(options),
      m_session(text, searchText, options), m_spacing(text.size() / kRestingPoints + 1) {
    // Stored in the form counts() builds, so that allWords compares equal whether or not wholeLine
    // was set too.
    if (options.allWords)
        m_options.wholeLine = true;
    // Points lie at least m_spacing apart: a size of 1,000,000 gives a spacing of 977, hence at
    // most 1023 points after the one at 0.
    m_points.reserve(size_t(kRestingPoints + 1));
    m_points.push_back({0, 0});
}

// The buffer is recognised by its address, not by its contents.
bool OccurrenceCounter::counts(const TextBuffer& text, const QString& searchText,
                               SearchOptions options) const {
    SearchOptions asCounted = options;
    if (asCounted.allWords)
        asCounted.wholeLine = true;
    return &text == &m_text && searchText == m_searchText && asCounted == m_options;
}

void OccurrenceCounter::step() {
    const SearchSession::Partial r =
        m_session.nextWithin(m_from, std::min(m_text.size(), m_from + kStretch));
    if (r.found) {
        ++m_total;
        m_from = r.found->start + r.found->length;
        if (m_observer)
            m_observer(*r.found);
    } else if (r.resume < 0) {
        // A negative resume means that nothing more is to be found, so m_total is final from here
        // on.
        m_done = true;
        return;
    } else {
        m_from = r.resume; // nothing starts before it: the chain goes on from there
    }
    if (m_from >= m_points.back().from + m_spacing)
        m_points.push_back({m_from, m_total});
}

// The deadline is tested only after a batch of steps, so a call with an expired one still makes
// progress.
bool OccurrenceCounter::advance(QDeadlineTimer deadline) {
    while (!m_done) {
        for (int i = 0; i < kStepsPerLook && !m_done; ++i)
            step();
        if (deadline.hasExpired())
            break;
    }
    return m_done;
}

// With a resting point {1000, 12} and finds at 1100 and 1300, an occurrence at 1500 has rank 12 +
// 2 + 1 = 15.
std::optional<qsizetype> OccurrenceCounter::rankOf(Selection found) {
    if (!m_done && found.start >= m_from)
        return std::nullopt;
    auto point = std::upper_bound(m_points.begin(), m_points.end(), found.start,
                                  [](qsizetype p, const RestingPoint& r) { return p < r.from; });
    --point; // the first point starts at 0
    qsizetype count = point->count;
    qsizetype from = point->from;
    while (from < found.start) {
        const SearchSession::Partial r =
            m_session.nextWithin(from, std::min(m_text.size(), from + kStretch));
        if (r.found) {
            if (r.found->start >= found.start)
                break;
            ++count;
            from = r.found->start + r.found->length;
        } else if (r.resume < 0) {
            break;
        } else {
            from = r.resume;
        }
    }
    // A selection off the chain, past the last find, would get total + 1; the rank is held to the
    // total, or to 1 when that is 0.
    return m_done ? std::min(count + 1, std::max<qsizetype>(m_total, 1)) : count + 1;
}

// The outer optional is empty when the count cannot tell (yet); an empty inner one says that no
// find ends at or before `before`.
std::optional<std::optional<Selection>> OccurrenceCounter::previousOf(qsizetype before) {
    if (countsLines() || (!m_done && m_from < before))
        return std::nullopt;
    auto point = std::upper_bound(m_points.begin(), m_points.end(), before,
                                  [](qsizetype p, const RestingPoint& r) { return p < r.from; });
    // From each resting point, the steps up to `until`; nothing there: the point before it.
    for (qsizetype until = before; point != m_points.begin(); until = point->from) {
        --point;
        std::optional<Selection> last;
        for (qsizetype from = point->from; from < until;) {
            const SearchSession::Partial r =
                m_session.nextWithin(from, std::min(m_text.size(), from + kStretch));
            if (r.found) {
                if (r.found->start + r.found->length > before)
                    break;
                last = r.found;
                from = r.found->start + r.found->length;
            } else if (r.resume < 0) {
                break;
            } else {
                from = r.resume;
            }
        }
        if (last)
            return last;
    }
    return std::optional<Selection>{};
}

QString OccurrenceCounter::stepText(std::optional<qsizetype> rank) const {
    const QString unknown = QStringLiteral("…");
    return QStringLiteral("%1 %2 sur %3")
        .arg(countsLines() ? QStringLiteral("Ligne") : QStringLiteral("Occurrence"),
             rank ? QString::number(*rank) : unknown, m_done ? QString::number(m_total) : unknown);
}

QString OccurrenceCounter::endText(bool backwards) const {
    if (m_done && m_total == 0)
        return QStringLiteral("Aucune occurrence");
    const QString where =
        backwards ? QStringLiteral("Début du texte") : QStringLiteral("Fin du texte");
    const QString noun = countsLines() ? QStringLiteral("ligne") : QStringLiteral("occurrence");
    // The total is still open, so the noun is always plural: "Fin du texte (… occurrences)".
    if (!m_done)
        return where + QStringLiteral(" (… %1s)").arg(noun);
    return where + QStringLiteral(" (%1 %2%3)")
                       .arg(m_total)
                       .arg(noun, m_total > 1 ? QStringLiteral("s") : QString());
}
