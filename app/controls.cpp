#include "controls.h"

#include "inputrules.h"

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

void OldListMemo::mouseDoubleClickEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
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
