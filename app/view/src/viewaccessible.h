#pragma once

#include "view/readonlytextaccessible.h"

class NomenclatureView;

/// What assistive technology sees of a NomenclatureView: a read-only multi-line text whose
/// offsets are the pane's positions (one offset a byte of the text, a line break CR LF two),
/// clamped to the int range the accessibility layer speaks.
class NomenclatureViewAccessible : public ReadOnlyTextAccessible {
public:
    /// The interface of `view`.
    explicit NomenclatureViewAccessible(NomenclatureView* view);

    // QAccessibleTextInterface
    /// The one selection (index 0), when something is selected.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    /// 1 while something is selected, else 0.
    int selectionCount() const override;
    /// Collapses the selection onto the caret.
    void removeSelection(int selectionIndex) override;
    /// Selects [startOffset, endOffset), the caret at endOffset.
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    /// The caret's offset.
    int cursorPosition() const override;
    /// Number of offsets (the text's size, at most INT_MAX).
    int characterCount() const override;
    /// The cell of the character at `offset`, in screen coordinates.
    QRect characterRect(int offset) const override;
    /// The offset nearest to a screen point inside the view, or -1.
    int offsetAtPoint(const QPoint& point) const override;
    /// Scrolls so that [startIndex, endIndex) comes into view.
    void scrollToSubstring(int startIndex, int endIndex) override;

private:
    NomenclatureView* view() const;
    /// A character (CR LF as one), a word, or a line with its break.
    QString textIn(int startOffset, int endOffset) const override;
    void pieceAt(int offset, QAccessible::TextBoundaryType type, int* start,
                 int* end) const override;
    void pieceBounds(qsizetype offset, QAccessible::TextBoundaryType type, qsizetype* start,
                     qsizetype* end) const;
};

/// Makes Qt's accessibility layer use NomenclatureViewAccessible for every NomenclatureView.
void installNomenclatureViewAccessibility();
