#pragma once

#include "text/textbuffer.h"
#include "text/textload.h"

#include <QString>
#include <QStringList>

/// The old list's review entry by entry and its one-step undo, on the list's plain text: the
/// window reads its pane's text (lines separated by '\n', one position per line break) and
/// applies the result. No widget here.
namespace review {

/// What one review step asks of the window.
struct ReviewStep {
    /// The selected text without the characters of code 32 or less at either end (may be empty).
    QString searchText;
    /// The reviewed line's whole text, unchanged; empty when the selection was past the last line.
    QString title;
    /// The new undo snapshot: every line of the list as it stood before the removal.
    QStringList snapshot;
    /// The part of the text to remove: the line and its line break (length 0 when nothing).
    qsizetype removeStart = 0;
    qsizetype removeLength = 0;
    /// Where the old list's caret goes once the range is removed: where the removed line began.
    qsizetype caret = 0;
};

/// Lines of the old list: the text between line breaks; a final line break opens no further line.
QStringList linesOf(const QString& text);

/// One review step on the old list's text, given where the double-click selection starts.
ReviewStep reviewLine(const QString& text, qsizetype selectionStart, const QString& selection);

/// One review step of a whole act: when the selection starts on an act's code line (its first
/// row, as the CCAM export reader reads the list as it stands), the step removes the act's block,
/// from its first line up to the next act or heading, less the empty lines that end the block,
/// and the title is the act's first line; anywhere else the step is reviewLine's.
ReviewStep reviewAct(const QString& text, qsizetype selectionStart, const QString& selection);

/// What the old list's pane takes while staying responsive (an editable, wrapping text edit lays
/// out every line): characters in all, characters of the longest line, and lines, each of which
/// costs the pane about 460 bytes even when empty (100,000 lines: 46 MB and a third of a second
/// to show, three times the lines of a whole CCAM export).
inline constexpr qsizetype kListCapacity = 20 * 1000 * 1000;
inline constexpr qsizetype kListLineCapacity = 1000 * 1000;
inline constexpr qsizetype kListLines = 100 * 1000;

/// The limits the old list's file is loaded with: its size and its lines are checked while it
/// is read, before the pane takes anything.
inline textload::Capacity listCapacity() {
    return {kListCapacity, kListLines};
}

/// The old list's pane text from its file's text as loaded with listCapacity(): decoded from
/// Windows-1252, each CR LF written LF. Raises UserError « Le texte dépasse la capacité du
/// mémo » when it holds more than kListCapacity bytes or a line longer than kListLineCapacity.
QString listText(const TextBuffer& loaded);

/// The main window's title for a reviewed line: the line as it reads, a blank for an empty one
/// (an empty title would give way to the program's name), each « [*] » doubled (Qt takes it for
/// its mark of a modified document, and shows a doubled one as one).
QString windowTitleOf(const QString& line);

/// The old list's text after an undo: each snapshot line followed by a line break.
QString undoText(const QStringList& snapshot);

/// The snapshot before any file was loaded into it: the single line "Memo2".
QStringList initialSnapshot();

} // namespace review
