#pragma once

#include "search/search.h"

#include <QDeadlineTimer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

/// The occurrence counter of the status bar: counts the occurrences (the lines, with the whole
/// line or all words) that forward steps from the start of the text select, a slice at a time so
/// that a long count never holds the window, and gives the rank of any of them once the count
/// has passed it, from the nearest of a fixed number of resting points, so that its memory does
/// not grow with the number of occurrences.
class OccurrenceCounter {
public:
    /// Counts nothing yet; the text must outlive the counter.
    OccurrenceCounter(const TextBuffer& text, const QString& searchText, SearchOptions options);

    /// Called with each occurrence (each line, when lines are counted) as the count reaches it,
    /// in the text's order: what the result list is made of.
    using StepObserver = std::function<void(const Selection&)>;
    void observeSteps(StepObserver observer) { m_observer = std::move(observer); }

    /// Whether the counter was made for this search.
    bool counts(const TextBuffer& text, const QString& searchText, SearchOptions options) const;
    /// Counts on until the deadline passes; true once the whole text is counted.
    bool advance(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    bool done() const { return m_done; }
    /// The number of steps from the start, once done(); before, those counted so far.
    qsizetype total() const { return m_total; }
    /// The rank, from 1, of the occurrence a step selected (a selection that is not one of the
    /// counted ones ranks after those that start before it), once the count has passed its start.
    std::optional<qsizetype> rankOf(Selection found);
    /// The step backwards from `before` (SearchSession::previous) from the resting points, so
    /// that it never walks back further than their spacing: the selection, or nothing when there
    /// is none. Unknown (std::nullopt) while the count has not reached `before`, and when lines
    /// are counted (their steps backwards never walk far).
    std::optional<std::optional<Selection>> previousOf(qsizetype before);
    /// Lines are counted, not occurrences: with the whole line or all words.
    bool countsLines() const { return m_options.wholeLine || m_options.allWords; }

    /// « Occurrence k sur N », or « Ligne k sur N » when lines are counted; « … » stands for
    /// what the count does not know yet.
    QString stepText(std::optional<qsizetype> rank) const;
    /// The text after a step that found nothing: « Fin du texte (N occurrences) » or, backwards,
    /// « Début du texte (N occurrences) » (lignes when lines are counted); « Aucune occurrence »
    /// when there is none.
    QString endText(bool backwards) const;

private:
    struct RestingPoint {
        qsizetype from;  // where a step of the chain starts
        qsizetype count; // occurrences of the chain before it
    };
    void step();

    const TextBuffer& m_text;
    QString m_searchText;
    SearchOptions m_options;
    SearchSession m_session;
    qsizetype m_spacing;
    qsizetype m_from = 0; // where the count's next step starts
    qsizetype m_total = 0;
    bool m_done = false;
    std::vector<RestingPoint> m_points;
    StepObserver m_observer;
};
