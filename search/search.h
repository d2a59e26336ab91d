#pragma once

#include "textbuffer.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <string_view>

/// The three search options, read from the tool bar's check boxes at the moment of the search.
struct SearchOptions {
    bool wholeWord = false;
    bool matchCase = false;
    bool wholeLine = false;
};

/// A pane selection: the positions start .. start + length - 1, the caret at start + length.
struct Selection {
    qsizetype start = 0;
    qsizetype length = 0;

    friend bool operator==(const Selection&, const Selection&) = default;
};

/// Where a search step leaves the pane's selection, or nothing when nothing is found.
/// The step starts just after a non-empty selection, at 0 after an empty one, and runs to the
/// end of the text. An empty search text, or one holding a character Windows-1252 lacks, finds
/// nothing (the empty box's notice is the caller's business).
std::optional<Selection> searchStep(const TextBuffer& text, Selection current,
                                    const QString& searchText, SearchOptions options);

/// Position of the first occurrence of `needle` starting at or after `from` in `text`, or -1.
/// An empty needle is never found.
qsizetype findOccurrence(std::string_view text, qsizetype from, std::string_view needle,
                         bool wholeWord, bool matchCase);

namespace detail {
/// `findOccurrence` without SSE2, built on every machine so that the tests cover it too.
qsizetype findOccurrencePortable(std::string_view text, qsizetype from, std::string_view needle,
                                 bool wholeWord, bool matchCase);
} // namespace detail
