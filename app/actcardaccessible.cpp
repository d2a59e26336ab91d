#include "actcardaccessible.h"

#include "actcardview.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

ActCardAccessible::ActCardAccessible(ActCardView* view) : ReadOnlyTextAccessible(view) {}

ActCardView* ActCardAccessible::view() const {
    return static_cast<ActCardView*>(widget());
}

// One character for each position of the document, as the card has it (no-break spaces stay),
// a paragraph's end as '\n'.
QString ActCardAccessible::plain() const {
    QString text = view()->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

int ActCardAccessible::characterCount() const {
    return std::max(0, view()->document()->characterCount() - 1);
}

void ActCardAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    const QTextCursor c = view()->textCursor();
    *startOffset = *endOffset = 0;
    if (selectionIndex == 0 && c.hasSelection()) {
        *startOffset = c.selectionStart();
        *endOffset = c.selectionEnd();
    }
}

int ActCardAccessible::selectionCount() const {
    return view()->textCursor().hasSelection() ? 1 : 0;
}

void ActCardAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex != 0)
        return;
    QTextCursor c = view()->textCursor();
    c.clearSelection();
    view()->setTextCursor(c);
}

void ActCardAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex != 0)
        return;
    const int count = characterCount();
    QTextCursor c(view()->document());
    c.setPosition(std::clamp(startOffset, 0, count));
    c.setPosition(std::clamp(endOffset, 0, count), QTextCursor::KeepAnchor);
    view()->setTextCursor(c);
}

int ActCardAccessible::cursorPosition() const {
    return view()->textCursor().position();
}

QString ActCardAccessible::textIn(int startOffset, int endOffset) const {
    const QString all = plain();
    const int count = int(all.size());
    startOffset = std::clamp(startOffset, 0, count);
    endOffset = std::clamp(endOffset, startOffset, count);
    return all.mid(startOffset, endOffset - startOffset);
}

void ActCardAccessible::pieceAt(int offset, QAccessible::TextBoundaryType type, int* start,
                                int* end) const {
    const QString all = plain();
    const int count = int(all.size());
    offset = std::clamp(offset, 0, count);
    const auto finderPiece = [&](QTextBoundaryFinder::BoundaryType kind) {
        QTextBoundaryFinder finder(kind, all);
        finder.setPosition(offset);
        *start = finder.isAtBoundary() ? offset : int(finder.toPreviousBoundary());
        finder.setPosition(offset);
        *end = int(finder.toNextBoundary());
        if (*start < 0)
            *start = 0;
        if (*end < 0)
            *end = count;
    };
    switch (type) {
    case QAccessible::NoBoundary:
        *start = 0;
        *end = count;
        break;
    case QAccessible::CharBoundary:
        *start = offset;
        *end = std::min(offset + 1, count);
        break;
    case QAccessible::WordBoundary:
        finderPiece(QTextBoundaryFinder::Word);
        break;
    case QAccessible::SentenceBoundary:
        finderPiece(QTextBoundaryFinder::Sentence);
        break;
    case QAccessible::LineBoundary:
    case QAccessible::ParagraphBoundary: {
        const QTextBlock block = view()->document()->findBlock(offset);
        *start = block.isValid() ? block.position() : count;
        *end = block.isValid() ? block.position() + block.length() : count;
        break;
    }
    }
    *start = std::clamp(*start, 0, count);
    *end = std::clamp(*end, *start, count);
}

QRect ActCardAccessible::characterRect(int offset) const {
    QTextCursor c(view()->document());
    c.setPosition(std::clamp(offset, 0, characterCount()));
    const QRect at = view()->cursorRect(c);
    const QString ch = text(offset, offset + 1);
    const int width =
        ch.isEmpty() || ch == QLatin1String("\n") ? 1 : view()->fontMetrics().horizontalAdvance(ch);
    return QRect(view()->viewport()->mapToGlobal(at.topLeft()), QSize(width, at.height()));
}

int ActCardAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint local = view()->viewport()->mapFromGlobal(point);
    if (!view()->viewport()->rect().contains(local))
        return -1;
    return view()->cursorForPosition(local).position();
}

void ActCardAccessible::scrollToSubstring(int startIndex, int endIndex) {
    Q_UNUSED(endIndex);
    QTextCursor c(view()->document());
    c.setPosition(std::clamp(startIndex, 0, characterCount()));
    const QRect at = view()->cursorRect(c);
    const QRect shown = view()->viewport()->rect();
    QScrollBar* bar = view()->verticalScrollBar();
    if (at.top() < shown.top() || at.bottom() > shown.bottom())
        bar->setValue(bar->value() + at.top() - shown.top());
}
