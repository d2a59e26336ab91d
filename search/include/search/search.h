#pragma once

#include "text/textbuffer.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class Matcher;
struct Occurrence;

/// The search options, read from the tool bar's check boxes and the Edition menu at the moment
/// of the search.
struct SearchOptions {
    bool wholeWord = false;
    bool matchCase = false;
    bool wholeLine = false;
    /// Letters match whatever their accents; œ æ ß match oe ae ss.
    bool ignoreAccents = false;
    /// The search text is cut into words at blanks; a line holding all of them is found.
    bool allWords = false;

    friend bool operator==(const SearchOptions&, const SearchOptions&) = default;
};

/// A pane selection: the positions start .. start + length - 1, the caret at start + length.
struct Selection {
    qsizetype start = 0;
    qsizetype length = 0;

    friend bool operator==(const Selection&, const Selection&) = default;
};

/// One search text and its options, prepared once for any number of steps over one text (the
/// text must outlive it). An empty search text, or one holding a character Windows-1252 lacks,
/// finds nothing.
class SearchSession {
public:
    SearchSession(const TextBuffer& text, const QString& searchText, SearchOptions options);
    ~SearchSession();
    SearchSession(const SearchSession&) = delete;
    SearchSession& operator=(const SearchSession&) = delete;

    /// The selection of the next step: the first occurrence at or after the end of a non-empty
    /// selection (from 0 after an empty one), or nothing.
    std::optional<Selection> next(Selection current);
    /// The selection of a step backwards: of the occurrences the steps from the text's start
    /// select, the last ending at or before the selection's start (with all words: the last line
    /// holding every word that ends there), or nothing. Backwards and forwards visit the same
    /// occurrences, those the counter counts.
    std::optional<Selection> previous(Selection current);
    /// A step from the position `from` (0: the text's start) that looks at the text before
    /// `limit` only: the selection the whole step would give, or, when that lies further on,
    /// where the step can go on (`resume`, -1 at the text's end): nothing is found before it.
    struct Partial {
        std::optional<Selection> found;
        qsizetype resume = -1;
    };
    Partial nextWithin(qsizetype from, qsizetype limit);
    /// Appends the occurrences that meet [from, to), a stretch of one line, to `out`, one after
    /// the other without overlaps (with all words: each word's, on a line holding all words).
    void occurrencesIn(qsizetype from, qsizetype to, std::vector<Selection>& out);

    const TextBuffer& text() const { return m_text; }

    /// What the steps have cost so far: the matchers' scans and the bytes of text handed to them.
    struct Work {
        qsizetype scans = 0;
        qsizetype bytes = 0;
    };
    Work work() const;

private:
    struct Words;
    Selection selectionOf(Occurrence o) const;
    qsizetype syncPointAtOrBefore(qsizetype x);
    std::optional<Selection> previousWordByWord(qsizetype before);
    std::optional<Selection> previousStep(qsizetype before);
    Selection lineSelection(qsizetype line) const;

    const TextBuffer& m_text;
    SearchOptions m_options;
    std::vector<Matcher> m_matchers; // the search text's, or one per word
    std::unique_ptr<Words> m_words;  // with all words: the words' search state
};

/// Where a search step leaves the pane's selection, or nothing when nothing is found.
/// The step starts just after a non-empty selection, at 0 after an empty one, and runs to the
/// end of the text. An empty search text, or one holding a character Windows-1252 lacks, finds
/// nothing (the empty box's notice is the caller's business).
std::optional<Selection> searchStep(const TextBuffer& text, Selection current,
                                    const QString& searchText, SearchOptions options);

/// A step backwards: the last occurrence ending at or before the start of the selection (the
/// caret when nothing is selected), or nothing.
std::optional<Selection> searchStepBack(const TextBuffer& text, Selection current,
                                        const QString& searchText, SearchOptions options);

/// The words of a search text for all words: cut at spaces, tabs and non-breaking spaces,
/// each distinct word once, the blanks around them left out (one word as several). Empty when
/// the text holds only blanks (it is then searched whole).
std::vector<QString> searchWords(const QString& searchText);

/// The most words all words looks for: each word costs a pass over the text. A search text of
/// more words finds nothing with all words.
inline constexpr size_t kMostWords = 10;
/// The notice for a search text of more than kMostWords words with all words; empty otherwise.
QString tooManyWordsNotice(const QString& searchText);

/// Position of the first occurrence of `needle` starting at or after `from` in `text`, or -1.
/// An empty needle is never found.
qsizetype findOccurrence(std::string_view text, qsizetype from, std::string_view needle,
                         bool wholeWord, bool matchCase);

namespace detail {
/// `findOccurrence` without SSE2, built on every machine so that the tests cover it too.
qsizetype findOccurrencePortable(std::string_view text, qsizetype from, std::string_view needle,
                                 bool wholeWord, bool matchCase);
} // namespace detail
