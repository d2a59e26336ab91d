#include "viewaccessible.h"

#include "text/cp1252.h"
#include "view/nomenclatureview.h"

#include <algorithm>
#include <climits>

namespace {

QAccessibleInterface* createInterface(const QString& className, QObject* object) {
    if (className == QLatin1String("NomenclatureView"))
        if (auto* view = qobject_cast<NomenclatureView*>(object))
            return new NomenclatureViewAccessible(view);
    return nullptr;
}

} // namespace

void installNomenclatureViewAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(createInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

NomenclatureViewAccessible::NomenclatureViewAccessible(NomenclatureView* view)
    : ReadOnlyTextAccessible(view) {}

NomenclatureView* NomenclatureViewAccessible::view() const {
    return static_cast<NomenclatureView*>(widget());
}

int NomenclatureViewAccessible::characterCount() const {
    return int(std::min<qsizetype>(view()->text().size(), INT_MAX));
}

void NomenclatureViewAccessible::selection(int selectionIndex, int* startOffset,
                                           int* endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
    if (selectionIndex != 0 || view()->selectionLength() == 0)
        return;
    const qsizetype limit = characterCount();
    *startOffset = int(std::min(view()->selectionStart(), limit));
    *endOffset = int(std::min(view()->selectionStart() + view()->selectionLength(), limit));
}

int NomenclatureViewAccessible::selectionCount() const {
    return view()->selectionLength() > 0 ? 1 : 0;
}

void NomenclatureViewAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0)
        view()->setSelection(view()->caretPosition(), 0);
}

void NomenclatureViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex == 0)
        view()->setSelection(startOffset, qsizetype(endOffset) - startOffset);
}

int NomenclatureViewAccessible::cursorPosition() const {
    return int(std::min<qsizetype>(view()->caretPosition(), INT_MAX));
}

QString NomenclatureViewAccessible::textIn(int startOffset, int endOffset) const {
    const int count = characterCount();
    startOffset = std::clamp(startOffset, 0, count);
    endOffset = std::clamp(endOffset, startOffset, count);
    return cp1252::decode(view()->text().data() + startOffset, endOffset - startOffset);
}

void NomenclatureViewAccessible::pieceAt(int offset, QAccessible::TextBoundaryType type,
                                         int* startOffset, int* endOffset) const {
    qsizetype start = 0;
    qsizetype end = 0;
    pieceBounds(offset, type, &start, &end);
    *startOffset = int(start);
    *endOffset = int(end);
}

void NomenclatureViewAccessible::pieceBounds(qsizetype offset, QAccessible::TextBoundaryType type,
                                             qsizetype* start, qsizetype* end) const {
    const TextBuffer& t = view()->text();
    const qsizetype count = characterCount();
    offset = std::clamp<qsizetype>(offset, 0, count);
    const qsizetype line = t.lineOf(offset);
    const qsizetype lineStart = t.lineStart(line);
    const qsizetype lineEnd = t.lineEnd(line);
    const qsizetype nextLine = line + 1 < t.lineCount() ? t.lineStart(line + 1) : t.size();
    switch (type) {
    case QAccessible::NoBoundary:
        *start = 0;
        *end = count;
        return;
    case QAccessible::SentenceBoundary:
    case QAccessible::ParagraphBoundary:
    case QAccessible::LineBoundary:
        *start = lineStart;
        *end = nextLine;
        break;
    case QAccessible::WordBoundary:
        if (offset < lineEnd && view()->m_geometry.isWordChar(t.at(offset))) {
            view()->wordAt(offset, start, end);
            break;
        }
        [[fallthrough]];
    case QAccessible::CharBoundary:
        if (offset >= lineEnd) { // the line break is one piece, like one step of the caret
            *start = lineEnd;
            *end = nextLine;
        } else {
            *start = offset;
            *end = offset + 1;
        }
        break;
    }
    *start = std::min(*start, count);
    *end = std::min(*end, count);
}

QRect NomenclatureViewAccessible::characterRect(int offset) const {
    const QRect r = view()->characterRect(offset);
    return QRect(view()->viewport()->mapToGlobal(r.topLeft()), r.size());
}

int NomenclatureViewAccessible::offsetAtPoint(const QPoint& point) const {
    const QPoint local = view()->viewport()->mapFromGlobal(point);
    if (!view()->viewport()->rect().contains(local))
        return -1;
    return int(std::min<qsizetype>(view()->positionAt(local), INT_MAX));
}

void NomenclatureViewAccessible::scrollToSubstring(int startIndex, int endIndex) {
    view()->ensureVisible(view()->normalized(endIndex));
    view()->ensureVisible(view()->normalized(startIndex));
}
