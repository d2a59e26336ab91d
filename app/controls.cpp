#include "controls.h"

#include "text/inputrules.h"

#include <QActionEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

OldListMemo::OldListMemo(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab and Shift+Tab move through the window's tab order; the list never takes a tab.
    setTabChangesFocus(true);
}

namespace {

// Paragraph separators stand for the line breaks; the non-breaking space stays as it is
// (toPlainText() would turn it into a blank).
QString withLineFeeds(QString text) {
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

} // namespace

QString OldListMemo::rawText() const {
    return withLineFeeds(document()->toRawText());
}

QString OldListMemo::rawSelection() const {
    return withLineFeeds(textCursor().selectedText());
}

qsizetype OldListMemo::selectionStart() const {
    return textCursor().selectionStart();
}

void OldListMemo::removeRange(qsizetype start, qsizetype length, qsizetype caret) {
    QTextCursor c(document());
    c.setPosition(int(start));
    c.setPosition(int(start + length), QTextCursor::KeepAnchor);
    c.removeSelectedText();
    c.setPosition(int(caret));
    setTextCursor(c);
}

void OldListMemo::selectWordAtCaret() {
    QTextCursor c = textCursor();
    if (c.hasSelection())
        return;
    c.select(QTextCursor::WordUnderCursor);
    setTextCursor(c);
}

void OldListMemo::mouseDoubleClickEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        notifyDoubleClick();
}

void OldListMemo::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers().testFlag(Qt::ShiftModifier)) {
        // The text control would insert a line separator, one line to the eye and to no one
        // else: the same key without Shift makes a real line break.
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier,
                        event->nativeScanCode(), event->nativeVirtualKey(),
                        event->nativeModifiers(), event->text(), event->isAutoRepeat(),
                        event->count());
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
    } else {
        QPlainTextEdit::keyPressEvent(event);
    }
    hideCaretUnlessFocused();
}

void OldListMemo::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QString text = source->text();
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    insertPlainText(text);
}

void OldListMemo::hideCaretUnlessFocused() {
    // The text control turns its caret on after every key it handles, and only a focus change
    // turns it off: tell it once more that the focus is elsewhere.
    if (!hasFocus()) {
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QPlainTextEdit::focusOutEvent(&out);
    }
}

void ActionButton::bindAction(QAction* action) {
    setDefaultAction(action);
    setToolTip(QString());
}

void ActionButton::actionEvent(QActionEvent* event) {
    QToolButton::actionEvent(event);
    if (event->type() == QEvent::ActionChanged && event->action() == defaultAction())
        setToolTip(QString());
}

QValidator::State OneLineValidator::validate(QString& input, int& pos) const {
    // The box never holds a line break, so the first one lies in what was just inserted, which
    // ends at the cursor: keep what precedes it, drop the rest of the insertion.
    for (;;) {
        const qsizetype brk = keepFirstLine(input).size();
        if (brk == input.size())
            return Acceptable;
        const qsizetype end = qMax(qBound(qsizetype(0), qsizetype(pos), input.size()), brk + 1);
        input = keepFirstLine(input.left(end)) + input.mid(end);
        pos = int(brk);
    }
}
