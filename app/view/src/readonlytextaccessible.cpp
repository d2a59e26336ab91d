#include "view/readonlytextaccessible.h"

ReadOnlyTextAccessible::ReadOnlyTextAccessible(QWidget* widget)
    : QAccessibleWidget(widget, QAccessible::EditableText) {}

void* ReadOnlyTextAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return nullptr;
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State ReadOnlyTextAccessible::state() const {
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.multiLine = true;
    s.selectableText = true;
    s.editable = false;
    return s;
}

QString ReadOnlyTextAccessible::text(int startOffset, int endOffset) const {
    return textIn(startOffset, endOffset);
}

void ReadOnlyTextAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void ReadOnlyTextAccessible::setCursorPosition(int position) {
    setSelection(0, position, position);
}

QString ReadOnlyTextAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType type,
                                             int* startOffset, int* endOffset) const {
    pieceAt(offset, type, startOffset, endOffset);
    return textIn(*startOffset, *endOffset);
}

QString ReadOnlyTextAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType type,
                                                 int* startOffset, int* endOffset) const {
    int start = 0;
    int end = 0;
    pieceAt(offset, type, &start, &end);
    if (start == 0 || type == QAccessible::NoBoundary) {
        *startOffset = *endOffset = 0;
        return QString();
    }
    return textAtOffset(start - 1, type, startOffset, endOffset);
}

QString ReadOnlyTextAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType type,
                                                int* startOffset, int* endOffset) const {
    int start = 0;
    int end = 0;
    pieceAt(offset, type, &start, &end);
    if (end >= characterCount() || type == QAccessible::NoBoundary) {
        *startOffset = *endOffset = characterCount();
        return QString();
    }
    return textAtOffset(end, type, startOffset, endOffset);
}

QString ReadOnlyTextAccessible::attributes(int, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = characterCount();
    return QString();
}
