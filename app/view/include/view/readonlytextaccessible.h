#pragma once

#include <QAccessibleWidget>

/// What assistive technology sees of a read-only multi-line text: the text interface (never an
/// editable one), its states, and the pieces before, at and after an offset, all built on what
/// each widget says of its own text: its offsets, its characters and where a piece begins and
/// ends.
class ReadOnlyTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ReadOnlyTextAccessible(QWidget* widget);

    /// The text interface on request, else what a widget offers (never an editable text).
    void* interface_cast(QAccessible::InterfaceType type) override;
    /// A widget's states, plus read-only, multi-line and selectable text.
    QAccessible::State state() const override;

    /// The widget's texts (name, description...) and the text interface's characters.
    using QAccessibleWidget::text;
    /// The characters of [startOffset, endOffset), as textIn() gives them.
    QString text(int startOffset, int endOffset) const final;
    /// Replaces the selection: a read-only text has only one.
    void addSelection(int startOffset, int endOffset) override;
    /// Moves the caret there, nothing selected.
    void setCursorPosition(int position) override;
    /// The piece (character, word, line...) before the one at `offset`.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    /// The piece after the one at `offset`.
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;
    /// The piece at `offset`, as pieceAt() bounds it.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    /// No attributes: the text is plain, one run over the whole text.
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

protected:
    /// The characters of [startOffset, endOffset), offsets as the widget counts them.
    virtual QString textIn(int startOffset, int endOffset) const = 0;
    /// The bounds of the piece of kind `type` holding `offset`, within [0, characterCount()].
    virtual void pieceAt(int offset, QAccessible::TextBoundaryType type, int* start,
                         int* end) const = 0;
};
