#include "controles.h"

#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

MemoAncienneListe::MemoAncienneListe(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab and Shift+Tab move through the window's tab order; the list never takes a tab.
    setTabChangesFocus(true);
}

namespace {

// Paragraph separators stand for the line breaks; the non-breaking space stays as it is
// (toPlainText() would turn it into a blank).
QString avecSautsDeLigne(QString text)
{
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

} // namespace

QString MemoAncienneListe::texteBrut() const
{
    return avecSautsDeLigne(document()->toRawText());
}

QString MemoAncienneListe::selectionBrute() const
{
    return avecSautsDeLigne(textCursor().selectedText());
}

void MemoAncienneListe::mouseDoubleClickEvent(QMouseEvent* event)
{
    QPlainTextEdit::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

QValidator::State ValidateurUneLigne::validate(QString& input, int& pos) const
{
    // The cursor stands after what was just inserted: drop from its first line break to there.
    const qsizetype end = qBound(qsizetype(0), qsizetype(pos), input.size());
    for (qsizetype i = 0; i < input.size(); ++i) {
        const QChar c = input[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            const qsizetype cutEnd = qMax(end, i + 1);
            input.remove(i, cutEnd - i);
            pos = int(i);
            // Any further break (inserted text with several) goes the same way.
            return validate(input, pos);
        }
    }
    return Acceptable;
}
