#include "view/nomenclatureview.h"

#include "text/cp1252.h"
#include "viewaccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Lines at least this long are measured through their x checkpoints, which then stay.
constexpr qsizetype kCheckpointedLine = 1 << 20;
// An accessibility update carries the old and new texts only up to this size.
constexpr qsizetype kAccessibleTextLimit = 1 << 20;

qint64 floorDiv(qint64 a, qint64 b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

int clampToInt(qint64 v) {
    return int(std::clamp<qint64>(v, INT_MIN / 2, INT_MAX / 2));
}

// Scroll bars hold ints: one step of the bar is `unit` lines or pixels when a range is wider.
qint64 scrollUnit(qint64 range) {
    return range > INT_MAX ? range / INT_MAX + 1 : 1;
}

QColor paneBackground() {
    return QColor(0, 255, 255);
}

} // namespace

NomenclatureView::NomenclatureView(QWidget* parent) : QAbstractScrollArea(parent) {
    installNomenclatureViewAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, paneBackground());
    setPalette(pal);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(Qt::IBeamCursor);

    QFont f;
    f.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
    f.setPointSize(8);
    f.setFixedPitch(true);
    setFont(f);

    m_geometry.setText(&m_text);
    updateFontMetrics();
}

NomenclatureView::~NomenclatureView() = default;

// ---------------------------------------------------------------------------------------------
// Positions

qsizetype NomenclatureView::lineLength(qsizetype line) const {
    return m_text.lineEnd(line) - m_text.lineStart(line);
}

qsizetype NomenclatureView::normalized(qsizetype position) const {
    position = std::clamp<qsizetype>(position, 0, m_text.size());
    const qsizetype end = m_text.lineEnd(m_text.lineOf(position));
    // Between CR and LF there is no place for the caret: it stands before the line break.
    return position > end ? end : position;
}

qsizetype NomenclatureView::previousPosition(qsizetype position) const {
    if (position <= 0)
        return 0;
    const qsizetype line = m_text.lineOf(position);
    if (position == m_text.lineStart(line))
        return m_text.lineEnd(line - 1);
    return position - 1;
}

qsizetype NomenclatureView::nextPosition(qsizetype position) const {
    const qsizetype line = m_text.lineOf(position);
    if (position == m_text.lineEnd(line))
        return line + 1 < m_text.lineCount() ? m_text.lineStart(line + 1) : position;
    return position + 1;
}

qsizetype NomenclatureView::verticalMove(qsizetype lines) {
    const qsizetype line = m_text.lineOf(m_caret);
    if (m_goalColumn < 0)
        m_goalColumn = m_caret - m_text.lineStart(line);
    const qsizetype last = m_text.lineCount() - 1;
    const qsizetype target = line + lines;
    // One line past either end leads to that end of the text, as a last step of the caret.
    if (target < 0)
        return std::abs(lines) == 1 ? 0
                                    : m_text.lineStart(0) + std::min(m_goalColumn, lineLength(0));
    if (target > last)
        return std::abs(lines) == 1
                   ? m_text.size()
                   : m_text.lineStart(last) + std::min(m_goalColumn, lineLength(last));
    return m_text.lineStart(target) + std::min(m_goalColumn, lineLength(target));
}

void NomenclatureView::wordAt(qsizetype position, qsizetype* start, qsizetype* end) const {
    const qsizetype line = m_text.lineOf(position);
    const qsizetype lineStart = m_text.lineStart(line);
    const qsizetype lineEnd = m_text.lineEnd(line);
    qsizetype s = position;
    qsizetype e = position;
    while (s > lineStart && m_geometry.isWordChar(m_text.at(s - 1)))
        --s;
    while (e < lineEnd && m_geometry.isWordChar(m_text.at(e)))
        ++e;
    *start = s;
    *end = e;
}

qsizetype NomenclatureView::wordUnderPoint(const QPoint& point, qsizetype* end) const {
    const qsizetype row = floorDiv(point.y() - kMargin, m_geometry.lineHeight());
    const qsizetype line = std::clamp<qsizetype>(m_topLine + row, 0, m_text.lineCount() - 1);
    const Fixed x = Fixed(point.x() - kMargin + m_xOffset) * TextGeometry::kUnit;
    const qsizetype column = x < 0 ? 0 : m_geometry.columnAt(line, x);
    const qsizetype position = m_text.lineStart(line) + column;
    if (column < lineLength(line) && m_geometry.isWordChar(m_text.at(position))) {
        qsizetype start = position;
        wordAt(position, &start, end);
        return start;
    }
    *end = positionAt(point);
    return *end;
}

qsizetype NomenclatureView::positionAt(const QPoint& point) const {
    const qsizetype row = floorDiv(point.y() - kMargin, m_geometry.lineHeight());
    const qsizetype line = std::clamp<qsizetype>(m_topLine + row, 0, m_text.lineCount() - 1);
    const qsizetype start = m_text.lineStart(line);
    const Fixed x = Fixed(point.x() - kMargin + m_xOffset) * TextGeometry::kUnit;
    if (x <= 0)
        return start;
    Fixed cellX = 0;
    qsizetype column = m_geometry.columnAt(line, x, &cellX);
    if (column < lineLength(line)) {
        const Fixed next = m_geometry.advance(cellX, m_text.at(start + column));
        if ((x - cellX) * 2 >= next - cellX)
            ++column;
    }
    return start + column;
}

QRect NomenclatureView::characterRect(qsizetype position) const {
    position = normalized(position);
    const qsizetype line = m_text.lineOf(position);
    const qsizetype column = position - m_text.lineStart(line);
    const Fixed x = m_geometry.xOfColumn(line, column);
    const Fixed next = column < lineLength(line) ? m_geometry.advance(x, m_text.at(position))
                                                 : x + TextGeometry::kUnit;
    const qint64 left = kMargin + x / TextGeometry::kUnit - m_xOffset;
    const qint64 right = kMargin + next / TextGeometry::kUnit - m_xOffset;
    const qint64 top = kMargin + qint64(line - m_topLine) * m_geometry.lineHeight();
    return QRect(QPoint(clampToInt(left), clampToInt(top)),
                 QSize(int(std::max<qint64>(1, right - left)), m_geometry.lineHeight()));
}

qreal NomenclatureView::tabStopDistance() const {
    return qreal(m_geometry.tabWidth()) / TextGeometry::kUnit;
}

// ---------------------------------------------------------------------------------------------
// Selection

qsizetype NomenclatureView::selectionStart() const {
    return std::min(m_anchor, m_caret);
}

qsizetype NomenclatureView::selectionLength() const {
    return std::abs(m_caret - m_anchor);
}

void NomenclatureView::setSelection(qsizetype start, qsizetype length) {
    const qsizetype size = m_text.size();
    start = std::clamp<qsizetype>(start, 0, size);
    // Saturating: a length running past either end stops at that end.
    const qsizetype end = length >= 0 ? (length > size - start ? size : start + length)
                                      : (-length > start ? 0 : start + length);
    m_goalColumn = -1;
    select(normalized(start), normalized(end));
    ensureVisible(m_caret);
    // A selection of whole lines ends at the start of the line after it, where the caret is:
    // its own first line must be in view too (it is the line the user looks for).
    const qsizetype first = std::min(m_anchor, m_caret);
    const qsizetype last = std::max(m_anchor, m_caret);
    const auto atLineStart = [this](qsizetype p) {
        return p == m_text.size() || m_text.lineStart(m_text.lineOf(p)) == p;
    };
    if (last > first && atLineStart(first) && atLineStart(last))
        ensureVisible(first);
}

void NomenclatureView::select(qsizetype anchor, qsizetype caret) {
    if (anchor == m_anchor && caret == m_caret)
        return;
    m_anchor = anchor;
    m_caret = caret;
    viewport()->update();
    restartBlink();
    if (QAccessible::isActive()) {
        const int maxOffset = int(std::min<qsizetype>(m_text.size(), INT_MAX));
        QAccessibleTextCursorEvent cursor(this, int(std::min<qsizetype>(m_caret, maxOffset)));
        QAccessible::updateAccessibility(&cursor);
        QAccessibleTextSelectionEvent selection(
            this, int(std::min<qsizetype>(selectionStart(), maxOffset)),
            int(std::min<qsizetype>(selectionStart() + selectionLength(), maxOffset)));
        QAccessible::updateAccessibility(&selection);
    }
    notifySelectionChanged();
}

void NomenclatureView::moveCaret(qsizetype position, bool extend) {
    select(extend ? m_anchor : position, position);
    ensureVisible(m_caret);
}

void NomenclatureView::setText(TextBuffer text) {
    const bool accessible = QAccessible::isActive();
    const QString oldText = accessible && m_text.size() <= kAccessibleTextLimit
                                ? cp1252::decode(m_text.bytes())
                                : QString();
    m_text = std::move(text);
    m_geometry.setText(&m_text);
    m_anchor = 0;
    m_caret = 0;
    m_goalColumn = -1;
    m_topLine = 0;
    m_xOffset = 0;
    m_dragging = false;
    m_autoScrollTimer.stop();
    startWidthPass();
    updateScrollBars();
    viewport()->update();
    restartBlink();
    if (accessible) {
        QAccessibleTextUpdateEvent update(
            this, 0, oldText,
            m_text.size() <= kAccessibleTextLimit ? cp1252::decode(m_text.bytes()) : QString());
        QAccessible::updateAccessibility(&update);
        QAccessibleTextCursorEvent cursor(this, 0);
        QAccessible::updateAccessibility(&cursor);
    }
    notifySelectionChanged();
}

// ---------------------------------------------------------------------------------------------
// Scrolling

int NomenclatureView::visibleLineCount() const {
    return std::max(1, (viewport()->height() - 2 * kMargin) / m_geometry.lineHeight());
}

qsizetype NomenclatureView::maxTopLine() const {
    return std::max<qsizetype>(0, m_text.lineCount() - visibleLineCount());
}

std::int64_t NomenclatureView::maxHorizontalOffset() const {
    // The widest line plus room for the caret after its last character.
    const qint64 content = (m_contentWidth + TextGeometry::kUnit - 1) / TextGeometry::kUnit + 1;
    return std::max<qint64>(0, content + 2 * kMargin - viewport()->width());
}

void NomenclatureView::updateScrollBars() {
    const qsizetype maxTop = maxTopLine();
    const qint64 maxX = maxHorizontalOffset();
    m_topLine = std::clamp<qsizetype>(m_topLine, 0, maxTop);
    m_xOffset = std::clamp<qint64>(m_xOffset, 0, maxX);
    m_lineUnit = scrollUnit(maxTop);
    m_pixelUnit = scrollUnit(maxX);

    m_syncingBars = true;
    QScrollBar* v = verticalScrollBar();
    const qint64 vMax = (maxTop + m_lineUnit - 1) / m_lineUnit;
    v->setRange(0, int(vMax));
    v->setPageStep(int(std::max<qint64>(1, visibleLineCount() / m_lineUnit)));
    v->setSingleStep(1);
    v->setValue(int(m_topLine == maxTop ? vMax : m_topLine / m_lineUnit));

    QScrollBar* h = horizontalScrollBar();
    const qint64 hMax = (maxX + m_pixelUnit - 1) / m_pixelUnit;
    h->setRange(0, int(hMax));
    h->setPageStep(int(std::max<qint64>(1, viewport()->width() / m_pixelUnit)));
    h->setSingleStep(int(std::max<qint64>(1, 2 * m_geometry.lineHeight() / m_pixelUnit)));
    h->setValue(int(m_xOffset == maxX ? hMax : m_xOffset / m_pixelUnit));
    m_syncingBars = false;
}

void NomenclatureView::scrollContentsBy(int, int) {
    if (m_syncingBars)
        return;
    m_topLine = std::min<qsizetype>(maxTopLine(), verticalScrollBar()->value() * m_lineUnit);
    m_xOffset =
        std::min<qint64>(maxHorizontalOffset(), horizontalScrollBar()->value() * m_pixelUnit);
    viewport()->update();
}

void NomenclatureView::setTopLine(qsizetype line) {
    line = std::clamp<qsizetype>(line, 0, maxTopLine());
    if (line == m_topLine)
        return;
    m_topLine = line;
    updateScrollBars();
    viewport()->update();
}

void NomenclatureView::setHorizontalOffset(std::int64_t pixels) {
    pixels = std::clamp<qint64>(pixels, 0, maxHorizontalOffset());
    if (pixels == m_xOffset)
        return;
    m_xOffset = pixels;
    updateScrollBars();
    viewport()->update();
}

void NomenclatureView::ensureVisible(qsizetype position) {
    const qsizetype line = m_text.lineOf(position);
    const qsizetype rows = visibleLineCount();
    if (line < m_topLine)
        setTopLine(line);
    else if (line >= m_topLine + rows)
        setTopLine(line - rows + 1);

    const qint64 x =
        m_geometry.xOfColumn(line, position - m_text.lineStart(line)) / TextGeometry::kUnit;
    const qint64 room = std::max(0, viewport()->width() - 2 * kMargin - 1);
    if (x < m_xOffset)
        setHorizontalOffset(x);
    else if (x > m_xOffset + room)
        setHorizontalOffset(x - room);
}

void NomenclatureView::scrollToCaret() {
    ensureVisible(m_caret);
}

void NomenclatureView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

// The widest line fixes the horizontal range. It is found before the text is first painted, so
// that the range shown is always the text's own, without measuring every line: each group of
// lines of the index has a bound of its lines' widths, and only the groups whose bound passes
// the widest line found so far are looked at (the one of greatest bound first).
void NomenclatureView::startWidthPass() {
    const LineIndex& index = m_text.index();
    const qsizetype groups = index.groupCount();
    // A bound counts widest characters, a tab as twelve of them (a tab stop is twelve average
    // widths away at most).
    const Fixed unit = std::max(m_geometry.maxGlyphAdvance(), (m_geometry.tabWidth() + 11) / 12);
    qsizetype first = 0;
    for (qsizetype g = 1; g < groups; ++g)
        if (index.groupBound(g) > index.groupBound(first))
            first = g;
    Fixed widest = groups > 0 ? widestInGroup(first, 0) : 0;
    for (qsizetype g = 0; g < groups; ++g) {
        const std::uint16_t bound = index.groupBound(g);
        if (g != first && (bound == LineIndex::kBoundUnknown || Fixed(bound) * unit > widest))
            widest = widestInGroup(g, widest);
    }
    m_contentWidth = widest;
}

// The widest of `widest` and the lines of `group` that can pass it.
TextGeometry::Fixed NomenclatureView::widestInGroup(qsizetype group, Fixed widest) const {
    const qsizetype lines = m_text.lineCount();
    const qsizetype first = group * LineIndex::kGroup;
    const qsizetype last = std::min(lines, first + LineIndex::kGroup);
    const char* const data = m_text.data();
    const qsizetype size = m_text.size();
    qsizetype start = m_text.lineStart(first);
    for (qsizetype line = first; line < last; ++line) {
        qsizetype end = size;
        qsizetype next = size;
        if (line + 1 < lines) {
            const void* lf = std::memchr(data + start, '\n', size_t(size - start));
            end = static_cast<const char*>(lf) - data;
            next = end + 1;
            if (end > start && data[end - 1] == '\r')
                --end;
        }
        const qsizetype length = end - start;
        if (Fixed(length) * m_geometry.maxAdvance() > widest) {
            // A very long line keeps its x checkpoints: the keys that cross it need them next.
            const Fixed width = length >= kCheckpointedLine
                                    ? m_geometry.xOfColumn(line, length)
                                    : m_geometry.advanceRun(data + start, length, 0);
            widest = std::max(widest, width);
        }
        start = next;
    }
    return widest;
}

// ---------------------------------------------------------------------------------------------
// Marks

void NomenclatureView::setMarkFinder(MarkFinder finder) {
    m_markFinder = std::move(finder);
    viewport()->update();
}

QColor NomenclatureView::markColor() {
    return QColor(255, 255, 140); // a light yellow, apart from the aqua and the selection
}

void NomenclatureView::marksOfRow(qsizetype line, qsizetype firstColumn, qsizetype endColumn,
                                  Marks& out) const {
    if (!m_markFinder || firstColumn >= endColumn)
        return;
    const qsizetype start = m_text.lineStart(line);
    m_markFinder(start + firstColumn, start + endColumn, out);
}

NomenclaturePane::Marks NomenclatureView::visibleMarks() const {
    Marks marks;
    const Fixed left = Fixed(std::max<std::int64_t>(0, m_xOffset - kMargin)) * TextGeometry::kUnit;
    const Fixed right = Fixed(m_xOffset + viewport()->width()) * TextGeometry::kUnit;
    const qsizetype rows = viewport()->height() / m_geometry.lineHeight() + 1;
    for (qsizetype line = m_topLine; line < m_text.lineCount() && line <= m_topLine + rows;
         ++line) {
        Fixed x = 0;
        const qsizetype first = m_geometry.columnAt(line, left, &x);
        const qsizetype end = std::min(lineLength(line), m_geometry.columnAt(line, right, &x) + 1);
        marksOfRow(line, first, end, marks);
    }
    return marks;
}

void NomenclatureView::restartBlink() {
    m_caretOn = true;
    const int flash = QApplication::cursorFlashTime();
    if (m_showSelection && flash > 0)
        m_blinkTimer.start(flash / 2, this);
    else
        m_blinkTimer.stop();
}

void NomenclatureView::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_blinkTimer.timerId()) {
        m_caretOn = !m_caretOn;
        viewport()->update(characterRect(m_caret).adjusted(-1, 0, 1, 0));
    } else if (event->timerId() == m_autoScrollTimer.timerId()) {
        autoScroll();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

void NomenclatureView::updateFontMetrics() {
    m_geometry.setFont(font(), viewport());
    startWidthPass();
    updateScrollBars();
    viewport()->update();
}

void NomenclatureView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        updateFontMetrics();
    QAbstractScrollArea::changeEvent(event);
}
