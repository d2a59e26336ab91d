#pragma once

#include "search.h"

#include <QString>

#include <vector>

/// The occurrence counter of the status bar: counts, in one pass over the text, the occurrences
/// that forward steps from the start of the text select, and gives the rank of any of them
/// afterwards from the nearest of a fixed number of resting points, so that its memory does not
/// grow with the number of occurrences.
class OccurrenceCounter {
public:
    /// Counts at once; the text must outlive the counter.
    OccurrenceCounter(const TextBuffer& text, const QString& searchText, SearchOptions options);

    /// Whether the counter was made for this search.
    bool counts(const TextBuffer& text, const QString& searchText, SearchOptions options) const;
    /// The number of occurrences the steps from the start select.
    qsizetype total() const { return m_total; }
    /// The rank, from 1, of the occurrence a step selected (a selection that is not one of the
    /// counted ones ranks after those that start before it).
    qsizetype rankOf(Selection found);

    /// « Occurrence k sur N ».
    static QString stepText(qsizetype rank, qsizetype total);
    /// The text after a step that found nothing: « Fin du texte (N occurrences) » or, backwards,
    /// « Début du texte (N occurrences) »; « Aucune occurrence » when there is none.
    static QString endText(qsizetype total, bool backwards);

private:
    struct RestingPoint {
        qsizetype from;  // where a step of the chain starts
        qsizetype count; // occurrences of the chain before it
    };
    std::optional<Selection> stepFrom(qsizetype from);

    const TextBuffer& m_text;
    QString m_searchText;
    SearchOptions m_options;
    SearchSession m_session;
    qsizetype m_total = 0;
    std::vector<RestingPoint> m_points;
};
