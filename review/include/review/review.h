#pragma once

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

/// The old list's text after an undo: each snapshot line followed by a line break.
QString undoText(const QStringList& snapshot);

/// The snapshot before any file was loaded into it: the single line "Memo2".
QStringList initialSnapshot();

} // namespace review
