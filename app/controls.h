#pragma once

#include <QPlainTextEdit>
#include <QValidator>

/// The old-list pane: an editable, wrapping text field that reports a double-click after it
/// has selected the word under the pointer.
class OldListMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit OldListMemo(QWidget* parent = nullptr);

    /// The whole text, lines separated by '\n', every character as typed or loaded.
    QString rawText() const;
    /// The selected text, lines separated by '\n'.
    QString rawSelection() const;

signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

/// Keeps the search box on one line: an insertion keeps only what came before its first line
/// break (the box's own paste, Ctrl+V, setText and the clipboard watch alike).
class OneLineValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};
