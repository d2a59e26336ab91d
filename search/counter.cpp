#include "counter.h"

#include <algorithm>

namespace {
constexpr qsizetype kRestingPoints = 1024;
}

OccurrenceCounter::OccurrenceCounter(const TextBuffer& text, const QString& searchText,
                                     SearchOptions options)
    : m_text(text), m_searchText(searchText), m_options(options),
      m_session(text, searchText, options) {
    const qsizetype spacing = text.size() / kRestingPoints + 1;
    m_points.reserve(size_t(kRestingPoints + 1));
    m_points.push_back({0, 0});
    qsizetype from = 0;
    while (const std::optional<Selection> s = stepFrom(from)) {
        ++m_total;
        from = s->start + s->length;
        if (from >= m_points.back().from + spacing)
            m_points.push_back({from, m_total});
    }
}

bool OccurrenceCounter::counts(const TextBuffer& text, const QString& searchText,
                               SearchOptions options) const {
    return &text == &m_text && searchText == m_searchText && options == m_options;
}

std::optional<Selection> OccurrenceCounter::stepFrom(qsizetype from) {
    // A step starts at the end of a non-empty selection; from 0, at the text's start.
    return m_session.next(from == 0 ? Selection{} : Selection{from - 1, 1});
}

qsizetype OccurrenceCounter::rankOf(Selection found) {
    auto point = std::upper_bound(m_points.begin(), m_points.end(), found.start,
                                  [](qsizetype p, const RestingPoint& r) { return p < r.from; });
    --point; // the first point starts at 0
    qsizetype count = point->count;
    qsizetype from = point->from;
    while (const std::optional<Selection> s = stepFrom(from)) {
        if (s->start >= found.start)
            break;
        ++count;
        from = s->start + s->length;
    }
    return std::min(count + 1, std::max<qsizetype>(m_total, 1));
}

QString OccurrenceCounter::stepText(qsizetype rank, qsizetype total) {
    return QStringLiteral("Occurrence %1 sur %2").arg(rank).arg(total);
}

QString OccurrenceCounter::endText(qsizetype total, bool backwards) {
    if (total == 0)
        return QStringLiteral("Aucune occurrence");
    const QString where =
        backwards ? QStringLiteral("Début du texte") : QStringLiteral("Fin du texte");
    return where + QStringLiteral(" (%1 occurrence%2)").arg(total).arg(total > 1 ? u"s" : u"");
}
