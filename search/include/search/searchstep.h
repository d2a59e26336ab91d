#pragma once

#include "search/counter.h"
#include "search/search.h"
#include "text/textbuffer.h"

#include <QString>

#include <memory>
#include <optional>

/// One search step of the window, apart from the window: what refuses a step, the counter kept
/// across steps, the selection the step goes to, the counter's text after it. The window reads
/// its controls, shows what these return and keeps the counter between steps.
namespace searchstep {

/// The notice that refuses a step before anything is searched: « Entrer un texte avant de
/// lancer la recherche » for an empty search text, the notice of too many words with all words;
/// empty when the step may go.
QString refusal(const QString& searchText, SearchOptions options);

/// Makes `counter` the counter of this search: kept, with what it has counted, when it was made
/// for this text, search text and options; else made anew, counting nothing yet.
void keepCounter(std::unique_ptr<OccurrenceCounter>& counter, const TextBuffer& text,
                 const QString& searchText, SearchOptions options);

/// The step from the selection `current`: forwards the session's next occurrence; backwards,
/// from the counter's resting points once its count has passed the selection (never a long walk
/// back), else the session's own step back. Nothing when no occurrence lies that way.
std::optional<Selection> step(SearchSession& session, OccurrenceCounter& counter, Selection current,
                              bool backwards);

/// The counter's text after a step that selected `found`, or that found nothing (« Fin du
/// texte », « Début du texte » backwards), with what the count knows so far.
QString countText(OccurrenceCounter& counter, const std::optional<Selection>& found,
                  bool backwards);

} // namespace searchstep
