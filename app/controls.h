#pragma once

#include "view/oldlistpane.h"

#include <QPlainTextEdit>
#include <QToolButton>
#include <QValidator>

/// The old-list pane: an editable, wrapping text field that reports a double-click after it
/// has selected the word under the pointer.
class OldListMemo : public QPlainTextEdit, public OldListPane {
    Q_OBJECT
public:
    explicit OldListMemo(QWidget* parent = nullptr);

    /// The whole text, lines separated by '\n', every character as typed or loaded.
    QString rawText() const;
    /// The selected text, lines separated by '\n'.
    QString rawSelection() const;

    // OldListPane
    QWidget* listWidget() override { return this; }
    QString text() const override { return rawText(); }
    void replaceText(const QString& text) override { setPlainText(text); }
    qsizetype selectionStart() const override;
    QString selectedText() const override { return rawSelection(); }
    void removeRange(qsizetype start, qsizetype length, qsizetype caret) override;
    void selectWordAtCaret() override;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    /// Shift+Enter breaks the line as Enter does; a key handled after the focus has left the
    /// list (the window's key preview can move it) leaves no caret drawn.
    void keyPressEvent(QKeyEvent* event) override;
    /// Pasted or dropped text: line separators become ordinary line breaks.
    void insertFromMimeData(const QMimeData* source) override;

private:
    void hideCaretUnlessFocused();
};

/// A tool button that runs and shows its action but never takes the action's text as its hint
/// (Qt copies it anew at every change of the action).
class ActionButton : public QToolButton {
public:
    using QToolButton::QToolButton;
    /// The button's action, without a hint.
    void bindAction(QAction* action);

protected:
    void actionEvent(QActionEvent* event) override;
};

/// Keeps the search box on one line: an insertion keeps only what came before its first line
/// break (the box's own paste, Ctrl+V, setText and the clipboard watch alike).
class OneLineValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};
