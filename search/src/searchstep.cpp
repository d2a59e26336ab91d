/*
 * Puts one search step together from a session, which finds the occurrences, and a counter, whose
 * knowledge can spare a backward step its search and which words the result.
 */
#include "search/searchstep.h"

#include <algorithm>

namespace searchstep {

QString refusal(const QString& searchText, SearchOptions options) {
    if (searchText.isEmpty())
        return QStringLiteral("Entrer un texte avant de lancer la recherche");
    // Blanks alone hold no words and so are not refused: the session then searches for them as
    // typed.
    if (options.allWords)
        return tooManyWordsNotice(searchText);
    return {};
}

void keepCounter(std::unique_ptr<OccurrenceCounter>& counter, const TextBuffer& text,
                 const QString& searchText, SearchOptions options) {
    if (!counter || !counter->counts(text, searchText, options))
        counter = std::make_unique<OccurrenceCounter>(text, searchText, options);
}

std::optional<Selection> step(SearchSession& session, OccurrenceCounter& counter, Selection current,
                              bool backwards) {
    if (!backwards)
        return session.next(current);
    // Clamped as SearchSession::previous does it, so that counter and session answer for the same
    // position.
    const qsizetype before = std::clamp<qsizetype>(current.start, 0, session.text().size());
    switch (const OccurrenceCounter::PreviousStep known = counter.previousOf(before);
            known.result) {
    case OccurrenceCounter::PreviousStep::Found:
        return known.selection;
    case OccurrenceCounter::PreviousStep::NotFound:
        return std::nullopt;
    // The counter cannot tell yet, so the session searches back itself.
    case OccurrenceCounter::PreviousStep::NotYetFound:
        break;
    }
    return session.previous(current);
}

QString countText(OccurrenceCounter& counter, const std::optional<Selection>& found,
                  bool backwards) {
    // The direction counts only when nothing was found.
    return found ? counter.stepText(counter.rankOf(*found)) : counter.endText(backwards);
}

} // namespace searchstep
