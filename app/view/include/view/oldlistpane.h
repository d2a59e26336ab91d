#pragma once

#include <QString>

#include <functional>
#include <utility>

class QWidget;

/// The old list as the window's handlers see it: an editable text of lines. Positions count
/// characters of text(), one for each line break. The review and the act's card read and change
/// the list through these operations only.
class OldListPane {
public:
    virtual ~OldListPane() = default;

    /// The widget that plays the pane (for layout, focus chain and tests).
    virtual QWidget* listWidget() = 0;

    /// The whole text, lines separated by '\n', every character as typed or loaded.
    virtual QString text() const = 0;
    /// Replaces the whole text (the user's undo history of the field goes with it).
    virtual void replaceText(const QString& text) = 0;

    /// Where the selection starts, and its text (lines separated by '\n').
    virtual qsizetype selectionStart() const = 0;
    virtual QString selectedText() const = 0;
    /// Selects the word at the caret, as a double-click there does, when nothing is selected.
    virtual void selectWordAtCaret() = 0;

    /// Removes [start, start + length) and leaves the caret at `caret` (a position of the text
    /// after the removal), nothing selected.
    virtual void removeRange(qsizetype start, qsizetype length, qsizetype caret) = 0;

    /// Called after a double-click, once the pane has selected the word under the pointer.
    void setDoubleClickHandler(std::function<void()> handler) {
        m_onDoubleClick = std::move(handler);
    }

protected:
    void notifyDoubleClick() {
        if (m_onDoubleClick)
            m_onDoubleClick();
    }

private:
    std::function<void()> m_onDoubleClick;
};
