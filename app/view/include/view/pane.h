#pragma once

#include "text/cp1252.h"
#include "text/textbuffer.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QWidget;

/// The nomenclature pane as the window's handlers see it: a read-only view of a TextBuffer.
/// Positions are the buffer's byte offsets (a line break counts two). The selection is the
/// range [selectionStart(), selectionStart() + selectionLength()); the program always leaves
/// the caret at its end.
class NomenclaturePane {
public:
    virtual ~NomenclaturePane() = default;

    /// The widget that plays the pane (for layout, focus chain and tests).
    virtual QWidget* widget() = 0;

    /// Replaces the whole text; the caret goes to 0 with nothing selected (a selection change).
    virtual void setText(TextBuffer text) = 0;
    virtual const TextBuffer& text() const = 0;
    qsizetype length() const { return text().size(); }

    virtual qsizetype selectionStart() const = 0;
    virtual qsizetype selectionLength() const = 0;
    /// Selects [start, start + length) with the caret at its end, and scrolls the caret into
    /// view. Positions inside a CR LF pair are moved to its start.
    virtual void setSelection(qsizetype start, qsizetype length) = 0;
    /// Scrolls so that the caret is in view.
    virtual void scrollToCaret() = 0;
    /// Gives the keyboard focus to the pane.
    virtual void giveFocus() = 0;

    /// The selected characters, exactly as loaded, line breaks as CR LF.
    QString selectedText() const {
        return cp1252::decode(text().data() + selectionStart(), selectionLength());
    }

    /// Stretches [start, end) of the text to mark with a light background.
    using Marks = std::vector<std::pair<qsizetype, qsizetype>>;
    /// Appends to the list the stretches to mark that meet [from, to), a part of one line.
    using MarkFinder = std::function<void(qsizetype from, qsizetype to, Marks& out)>;
    /// Marks what `finder` finds in the rows on screen, asked again whenever they are painted;
    /// an empty finder marks nothing.
    virtual void setMarkFinder(MarkFinder finder) = 0;

    /// Called after every change of the selection or the caret, by the user or the program.
    void setSelectionChangedHandler(std::function<void()> handler) {
        m_onChange = std::move(handler);
    }

protected:
    void notifySelectionChanged() {
        if (m_onChange)
            m_onChange();
    }

private:
    std::function<void()> m_onChange;
};
