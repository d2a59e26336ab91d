#include "panetexte.h"

#include "cp1252.h"

#include <QTextBlock>
#include <QTextCursor>

PaneTexte::PaneTexte(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setUndoRedoEnabled(false);
    // Read-only text edits allow mouse selection only unless told otherwise.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { notifySelectionChanged(); });
    connect(this, &QPlainTextEdit::selectionChanged, this, [this] { notifySelectionChanged(); });
    m_highlight = palette().color(QPalette::Active, QPalette::Highlight);
    m_highlightedText = palette().color(QPalette::Active, QPalette::HighlightedText);
    showSelection(false);
}

void PaneTexte::setText(TextBuffer text)
{
    m_text = std::move(text);
    QString shown = cp1252::decode(m_text.bytes());
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QChar(0), QChar(0x2400));
    const QSignalBlocker block(this);
    setPlainText(shown);
    moveCursor(QTextCursor::Start);
    notifySelectionChanged();
}

qsizetype PaneTexte::toWidget(qsizetype pos) const
{
    pos = qBound<qsizetype>(0, pos, m_text.size());
    const qsizetype line = m_text.lineOf(pos);
    pos = qMin(pos, m_text.lineEnd(line)); // inside a CR LF pair: at its CR
    return pos - line;
}

qsizetype PaneTexte::fromWidget(qsizetype pos) const
{
    const QTextBlock block = document()->findBlock(int(pos));
    return pos + (block.isValid() ? block.blockNumber() : 0);
}

qsizetype PaneTexte::selectionStart() const
{
    return fromWidget(textCursor().selectionStart());
}

qsizetype PaneTexte::selectionLength() const
{
    const QTextCursor c = textCursor();
    return fromWidget(c.selectionEnd()) - fromWidget(c.selectionStart());
}

void PaneTexte::setSelection(qsizetype start, qsizetype length)
{
    QTextCursor c = textCursor();
    c.setPosition(int(toWidget(start)));
    c.setPosition(int(toWidget(start + length)), QTextCursor::KeepAnchor);
    setTextCursor(c);
    ensureCursorVisible();
}

void PaneTexte::showSelection(bool shown)
{
    // The selection shows only while the pane has the focus.
    QPalette p = palette();
    p.setColor(QPalette::Base, QColor(0, 255, 255));
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Highlight,
                   shown ? m_highlight : QColor(0, 255, 255));
        p.setColor(group, QPalette::HighlightedText,
                   shown ? m_highlightedText : p.color(QPalette::Active, QPalette::Text));
    }
    setPalette(p);
}

void PaneTexte::focusInEvent(QFocusEvent* event)
{
    showSelection(true);
    QPlainTextEdit::focusInEvent(event);
}

void PaneTexte::focusOutEvent(QFocusEvent* event)
{
    showSelection(false);
    QPlainTextEdit::focusOutEvent(event);
}
