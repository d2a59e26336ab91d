#pragma once

#include <QAccessibleWidget>

class ActCardView;

/// What assistive technology sees of the act's card: a read-only multi-line text (no editable
/// interface) over the card's plain text, one offset a character of the document, a line a
/// paragraph of the card. Its description carries what the card announces (the act shown, the
/// link the caret is on).
class ActCardAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ActCardAccessible(ActCardView* view);

    /// The text interface on request, else what a widget offers (never an editable text).
    void* interface_cast(QAccessible::InterfaceType type) override;
    /// A widget's states, plus read-only, multi-line and selectable text.
    QAccessible::State state() const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;
    /// The piece at `offset`: a character, a word, a sentence, or a line with its break.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    /// The cell of the character at `offset`, in screen coordinates.
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    /// No attributes: one run over the whole text.
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

private:
    ActCardView* view() const;
    QString plain() const;
    void pieceAt(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const;
};
