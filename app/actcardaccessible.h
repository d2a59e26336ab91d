#pragma once

#include "view/readonlytextaccessible.h"

class ActCardView;

/// What assistive technology sees of the act's card: a read-only multi-line text (no editable
/// interface) over the card's plain text, one offset a character of the document, a line a
/// paragraph of the card. Its description carries what the card announces (the act shown, the
/// link the caret is on).
class ActCardAccessible : public ReadOnlyTextAccessible {
public:
    explicit ActCardAccessible(ActCardView* view);

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    int characterCount() const override;
    /// The cell of the character at `offset`, in screen coordinates.
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;

private:
    ActCardView* view() const;
    QString plain() const;
    /// A character, a word, a sentence, or a line with its break.
    QString textIn(int startOffset, int endOffset) const override;
    void pieceAt(int offset, QAccessible::TextBoundaryType type, int* start,
                 int* end) const override;
};
