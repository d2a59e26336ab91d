#include "cp1252.h"
#include "nomenclatureview.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

// Six lines: tabs, accented letters and Windows-1252 signs, an empty line, a short one.
const QString kSample = QStringLiteral("JKHD001\t\tColposcopie avec biopsie\r\n"
                                       "Écho du cœur – 12,50 €\r\n"
                                       "\r\n"
                                       "ab\r\n"
                                       "Ligne quatre assez longue\r\n"
                                       "fin");

TextBuffer bufferOf(const QString& text) {
    const auto bytes = cp1252::encode(text);
    Q_ASSERT(bytes);
    return TextBuffer(*bytes);
}

const TextBuffer& sample() {
    static const TextBuffer buffer = bufferOf(kSample);
    return buffer;
}

// Position of `column` in `line` of the sample, from the buffer's own line index.
qsizetype at(qsizetype line, qsizetype column) {
    return sample().lineStart(line) + column;
}

qsizetype endOf(qsizetype line) {
    return sample().lineEnd(line);
}

TextBuffer manyLines(int count) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("Ligne numéro %1 du texte\r\n").arg(i);
    text += QStringLiteral("dernière");
    return bufferOf(text);
}

// A point well inside the left half of the character at `pos`: a click there lands on `pos`.
QPoint pointAt(const NomenclatureView& view, qsizetype pos) {
    const QRect r = view.characterRect(pos);
    return QPoint(r.left() + r.width() / 4, r.center().y());
}

using Keys = QList<int>; // key | modifiers, one entry a press

void press(NomenclatureView& view, const Keys& keys) {
    for (int k : keys) {
        const QKeyCombination c = QKeyCombination::fromCombined(k);
        QTest::keyClick(&view, c.key(), c.keyboardModifiers());
    }
}

class ShownView {
public:
    explicit ShownView(TextBuffer text, QSize size = QSize(420, 160)) {
        view.resize(size);
        view.setText(std::move(text));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    NomenclatureView view;
};

bool imageHasColor(const QImage& image, const QRect& area, QRgb color) {
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixel(x, y) == color)
                return true;
    return false;
}

bool imageHasOtherThan(const QImage& image, const QRect& area, QRgb color) {
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixel(x, y) != color)
                return true;
    return false;
}

} // namespace

class TestView : public QObject {
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void pageKeys_data();
    void pageKeys();
    void keysScrollTheCaretIntoView_data();
    void keysScrollTheCaretIntoView();
    void setSelectionNormalizes_data();
    void setSelectionNormalizes();
    void setSelectionScrollsOnlyWhenNeeded();
    void setTextResets();
    void click_data();
    void click();
    void shiftClickExtends();
    void drag_data();
    void drag();
    void dragOutsideAutoScrolls_data();
    void dragOutsideAutoScrolls();
    void doubleClick_data();
    void doubleClick();
    void doubleClickWordRule_data();
    void doubleClickWordRule();
    void notification_data();
    void notification();
    void contextMenuShowsTheWindowsMenu();
    void tabStopsLineColumnsUp();
    void longLineGeometryMatchesPlainSum_data();
    void longLineGeometryMatchesPlainSum();
    void advancesFollowTheFont();
    void selectionShownOnlyWithFocus();
    void tenMegabyteLinePaints();
    void selectedTextKeepsExactCharacters_data();
    void selectedTextKeepsExactCharacters();
    void accessibleText();
    void look();
};

void TestView::keys_data() {
    QTest::addColumn<qsizetype>("anchor");
    QTest::addColumn<qsizetype>("caret");
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<qsizetype>("wantAnchor");
    QTest::addColumn<qsizetype>("wantCaret");

    const int S = Qt::ShiftModifier;
    const int C = Qt::ControlModifier;
    const qsizetype last = sample().size();

    QTest::newRow("Right moves one character")
        << at(0, 0) << at(0, 0) << Keys{Qt::Key_Right} << at(0, 1) << at(0, 1);
    QTest::newRow("Right across a line break moves two")
        << endOf(0) << endOf(0) << Keys{Qt::Key_Right} << endOf(0) + 2 << endOf(0) + 2;
    QTest::newRow("Left across a line break moves two")
        << at(1, 0) << at(1, 0) << Keys{Qt::Key_Left} << at(1, 0) - 2 << at(1, 0) - 2;
    QTest::newRow("Right over an empty line stops once on it")
        << endOf(1) << endOf(1) << Keys{Qt::Key_Right, Qt::Key_Right} << at(3, 0) << at(3, 0);
    QTest::newRow("Left at the start stays")
        << at(0, 0) << at(0, 0) << Keys{Qt::Key_Left} << at(0, 0) << at(0, 0);
    QTest::newRow("Right at the end stays") << last << last << Keys{Qt::Key_Right} << last << last;
    QTest::newRow("Shift+Right twice selects two characters")
        << at(1, 3) << at(1, 3) << Keys{S | Qt::Key_Right, S | Qt::Key_Right} << at(1, 3)
        << at(1, 5);
    QTest::newRow("Shift+Right at a line end selects the CR LF")
        << endOf(0) << endOf(0) << Keys{S | Qt::Key_Right} << endOf(0) << at(1, 0);
    QTest::newRow("Shift+Left then Shift+Right empties the selection")
        << at(4, 6) << at(4, 6) << Keys{S | Qt::Key_Left, S | Qt::Key_Right} << at(4, 6)
        << at(4, 6);
    QTest::newRow("Left collapses a selection onto its start")
        << at(4, 2) << at(4, 9) << Keys{Qt::Key_Left} << at(4, 2) << at(4, 2);
    QTest::newRow("Right collapses a backward selection onto its end")
        << at(4, 9) << at(4, 2) << Keys{Qt::Key_Right} << at(4, 9) << at(4, 9);
    QTest::newRow("Home goes to the line start")
        << at(1, 5) << at(1, 5) << Keys{Qt::Key_Home} << at(1, 0) << at(1, 0);
    QTest::newRow("End goes before the line break")
        << at(0, 2) << at(0, 2) << Keys{Qt::Key_End} << endOf(0) << endOf(0);
    QTest::newRow("Shift+End selects to the line end")
        << at(0, 3) << at(0, 3) << Keys{S | Qt::Key_End} << at(0, 3) << endOf(0);
    QTest::newRow("Shift+Home selects back to the line start")
        << at(4, 7) << at(4, 7) << Keys{S | Qt::Key_Home} << at(4, 7) << at(4, 0);
    QTest::newRow("Ctrl+End goes to the text end")
        << at(1, 2) << at(1, 2) << Keys{C | Qt::Key_End} << last << last;
    QTest::newRow("Ctrl+Shift+End selects to the text end")
        << at(1, 2) << at(1, 2) << Keys{C | S | Qt::Key_End} << at(1, 2) << last;
    QTest::newRow("Ctrl+Home goes to the text start")
        << at(4, 3) << at(4, 3) << Keys{C | Qt::Key_Home} << qsizetype(0) << qsizetype(0);
    QTest::newRow("Ctrl+Shift+Home selects to the text start")
        << at(4, 3) << at(4, 3) << Keys{C | S | Qt::Key_Home} << at(4, 3) << qsizetype(0);
    QTest::newRow("Down keeps the column")
        << at(0, 5) << at(0, 5) << Keys{Qt::Key_Down} << at(1, 5) << at(1, 5);
    QTest::newRow("Up keeps the column")
        << at(4, 1) << at(4, 1) << Keys{Qt::Key_Up} << at(3, 1) << at(3, 1);
    QTest::newRow("Down keeps the column through short lines")
        << at(1, 5) << at(1, 5) << Keys{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down} << at(4, 5)
        << at(4, 5);
    QTest::newRow("Up keeps the column through short lines")
        << at(4, 6) << at(4, 6) << Keys{Qt::Key_Up, Qt::Key_Up, Qt::Key_Up} << at(1, 6) << at(1, 6);
    QTest::newRow("a move across the line forgets the column")
        << at(1, 5) << at(1, 5) << Keys{Qt::Key_Down, Qt::Key_Down, Qt::Key_Right, Qt::Key_Down}
        << at(5, 0) << at(5, 0);
    QTest::newRow("Shift+Down from a line start selects the line and its break")
        << at(1, 0) << at(1, 0) << Keys{S | Qt::Key_Down} << at(1, 0) << at(2, 0);
    QTest::newRow("Home then Shift+Down selects the whole line")
        << at(4, 5) << at(4, 9) << Keys{Qt::Key_Home, S | Qt::Key_Down} << at(4, 0) << at(5, 0);
    QTest::newRow("Up on the first line goes to the text start")
        << at(0, 4) << at(0, 4) << Keys{Qt::Key_Up} << qsizetype(0) << qsizetype(0);
    QTest::newRow("Down on the last line goes to the text end")
        << at(5, 1) << at(5, 1) << Keys{Qt::Key_Down} << last << last;
    QTest::newRow("Ctrl+A selects everything")
        << at(1, 1) << at(1, 1) << Keys{C | Qt::Key_A} << qsizetype(0) << last;
    QTest::newRow("Ctrl with an arrow moves nothing")
        << at(1, 4) << at(1, 4) << Keys{C | Qt::Key_Right, C | Qt::Key_Down} << at(1, 4)
        << at(1, 4);
}

void TestView::keys() {
    QFETCH(qsizetype, anchor);
    QFETCH(qsizetype, caret);
    QFETCH(Keys, keys);
    QFETCH(qsizetype, wantAnchor);
    QFETCH(qsizetype, wantCaret);

    ShownView shown(sample());
    NomenclatureView& view = shown.view;
    view.setSelection(anchor, caret - anchor);
    QCOMPARE(view.anchorPosition(), anchor);
    QCOMPARE(view.caretPosition(), caret);
    press(view, keys);
    QCOMPARE(view.anchorPosition(), wantAnchor);
    QCOMPARE(view.caretPosition(), wantCaret);
    QCOMPARE(view.selectionStart(), std::min(wantAnchor, wantCaret));
    QCOMPARE(view.selectionLength(), std::abs(wantCaret - wantAnchor));
}

void TestView::pageKeys_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("extends");

    QTest::newRow("Page Down moves one page") << 3 << Keys{Qt::Key_PageDown} << 1 << false;
    QTest::newRow("two Page Down move two pages")
        << 3 << Keys{Qt::Key_PageDown, Qt::Key_PageDown} << 2 << false;
    QTest::newRow("Page Up moves one page back") << 120 << Keys{Qt::Key_PageUp} << -1 << false;
    QTest::newRow("Shift+Page Down selects one page")
        << 10 << Keys{int(Qt::ShiftModifier) | Qt::Key_PageDown} << 1 << true;
    QTest::newRow("Page Up near the top stops at the first line")
        << 1 << Keys{Qt::Key_PageUp} << -1000 << false;
    QTest::newRow("Page Down near the end stops at the last line")
        << 195 << Keys{Qt::Key_PageDown} << 1000 << false;
}

void TestView::pageKeys() {
    QFETCH(int, line);
    QFETCH(Keys, keys);
    QFETCH(int, pages);
    QFETCH(bool, extends);

    ShownView shown(manyLines(200));
    NomenclatureView& view = shown.view;
    const TextBuffer& t = view.text();
    const qsizetype column = 4;
    const qsizetype start = t.lineStart(line) + column;
    view.setSelection(start, 0);
    press(view, keys);
    const qsizetype wantLine = std::clamp<qsizetype>(
        line + qsizetype(pages) * view.visibleLineCount(), 0, t.lineCount() - 1);
    const qsizetype want =
        t.lineStart(wantLine) + std::min(column, t.lineEnd(wantLine) - t.lineStart(wantLine));
    QCOMPARE(view.caretPosition(), want);
    QCOMPARE(view.anchorPosition(), extends ? start : want);
    QVERIFY(view.viewport()->rect().contains(view.characterRect(view.caretPosition())));
}

void TestView::keysScrollTheCaretIntoView_data() {
    QTest::addColumn<TextBuffer>("text");
    QTest::addColumn<Keys>("keys");

    const TextBuffer longLine =
        bufferOf(QString(20000, QLatin1Char('x')) + QStringLiteral("\r\nsuite"));
    const int C = Qt::ControlModifier;
    QTest::newRow("End on a long line") << longLine << Keys{Qt::Key_End};
    QTest::newRow("Home on a long line after End") << longLine << Keys{Qt::Key_End, Qt::Key_Home};
    QTest::newRow("Left after End on a long line") << longLine << Keys{Qt::Key_End, Qt::Key_Left};
    QTest::newRow("Down from the end of a long line")
        << longLine << Keys{Qt::Key_End, Qt::Key_Down};
    QTest::newRow("Ctrl+End on many lines") << manyLines(500) << Keys{C | Qt::Key_End};
    QTest::newRow("Ctrl+Home after Ctrl+End")
        << manyLines(500) << Keys{C | Qt::Key_End, C | Qt::Key_Home};
    QTest::newRow("Down past the last visible row")
        << manyLines(500) << Keys(40, int(Qt::Key_Down));
}

void TestView::keysScrollTheCaretIntoView() {
    QFETCH(TextBuffer, text);
    QFETCH(Keys, keys);

    ShownView shown(text, QSize(300, 120));
    NomenclatureView& view = shown.view;
    press(view, keys);
    const QRect caret = view.characterRect(view.caretPosition());
    QVERIFY2(view.viewport()->rect().contains(caret.topLeft()) &&
                 view.viewport()->rect().contains(caret.bottomLeft()),
             qPrintable(QStringLiteral("caret at %1,%2").arg(caret.x()).arg(caret.y())));
    // Back at a line start, the view is back at the left edge.
    const qsizetype line = view.text().lineOf(view.caretPosition());
    if (view.caretPosition() == view.text().lineStart(line))
        QCOMPARE(view.horizontalScrollBar()->value(), 0);
}

void TestView::setSelectionNormalizes_data() {
    QTest::addColumn<qsizetype>("start");
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<qsizetype>("wantStart");
    QTest::addColumn<qsizetype>("wantLength");

    const qsizetype lf = endOf(0) + 1; // the LF of line 0's break
    const qsizetype size = sample().size();
    QTest::newRow("plain range") << at(1, 2) << qsizetype(4) << at(1, 2) << qsizetype(4);
    QTest::newRow("start at an LF moves to its CR")
        << lf << qsizetype(3) << endOf(0) << qsizetype(4);
    QTest::newRow("end at an LF moves to its CR")
        << at(0, 2) << lf - at(0, 2) << at(0, 2) << endOf(0) - at(0, 2);
    QTest::newRow("empty selection at an LF stays empty")
        << lf << qsizetype(0) << endOf(0) << qsizetype(0);
    QTest::newRow("start before the text is clamped")
        << qsizetype(-5) << qsizetype(7) << qsizetype(0) << qsizetype(7);
    QTest::newRow("end past the text is clamped")
        << size - 2 << qsizetype(50) << size - 2 << qsizetype(2);
    QTest::newRow("start past the text is clamped")
        << size + 9 << qsizetype(0) << size << qsizetype(0);
}

void TestView::setSelectionNormalizes() {
    QFETCH(qsizetype, start);
    QFETCH(qsizetype, length);
    QFETCH(qsizetype, wantStart);
    QFETCH(qsizetype, wantLength);

    NomenclatureView view;
    view.setText(sample());
    view.setSelection(start, length);
    QCOMPARE(view.selectionStart(), wantStart);
    QCOMPARE(view.selectionLength(), wantLength);
    QCOMPARE(view.caretPosition(), wantStart + wantLength); // the caret stands at the end
}

void TestView::setSelectionScrollsOnlyWhenNeeded() {
    ShownView shown(manyLines(300), QSize(300, 120));
    NomenclatureView& view = shown.view;
    QScrollBar* v = view.verticalScrollBar();
    const int rows = view.visibleLineCount();
    view.setSelection(view.text().lineStart(rows - 1), 3);
    QCOMPARE(v->value(), 0); // already in view
    view.setSelection(view.text().lineStart(200), 3);
    // The least scroll puts the caret's line on the last full row.
    QCOMPARE(v->value(), 200 - rows + 1);
    view.setSelection(view.text().lineStart(150), 0);
    QCOMPARE(v->value(), 150);
}

void TestView::setTextResets() {
    ShownView shown(manyLines(300), QSize(300, 120));
    NomenclatureView& view = shown.view;
    view.setSelection(view.text().lineStart(250) + 5, 4);
    QVERIFY(view.verticalScrollBar()->value() > 0);
    int calls = 0;
    qsizetype seenStart = -1;
    qsizetype seenLength = -1;
    view.setSelectionChangedHandler([&] {
        ++calls;
        seenStart = view.selectionStart();
        seenLength = view.selectionLength();
    });
    view.setText(sample());
    QCOMPARE(calls, 1);
    QCOMPARE(seenStart, 0);
    QCOMPARE(seenLength, 0);
    QCOMPARE(view.caretPosition(), 0);
    QCOMPARE(view.verticalScrollBar()->value(), 0);
    QCOMPARE(view.text().bytes(), sample().bytes());
}

void TestView::click_data() {
    QTest::addColumn<qsizetype>("target");
    QTest::addColumn<int>("dx"); // pixels right of pointAt(target)
    QTest::addColumn<qsizetype>("want");

    QTest::newRow("on a character") << at(0, 3) << 0 << at(0, 3);
    QTest::newRow("after two tabs") << at(0, 9) << 0 << at(0, 9);
    QTest::newRow("on an accented letter") << at(1, 0) << 0 << at(1, 0);
    QTest::newRow("on the euro sign") << endOf(1) - 1 << 0 << endOf(1) - 1;
    QTest::newRow("far right of a line lands before its break") << at(3, 0) << 300 << endOf(3);
    QTest::newRow("on an empty line") << at(2, 0) << 40 << at(2, 0);
    QTest::newRow("on the last line") << at(5, 1) << 0 << at(5, 1);
}

void TestView::click() {
    QFETCH(qsizetype, target);
    QFETCH(int, dx);
    QFETCH(qsizetype, want);

    ShownView shown(sample());
    NomenclatureView& view = shown.view;
    view.setSelection(at(4, 2), 5);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pointAt(view, target) + QPoint(dx, 0));
    QCOMPARE(view.caretPosition(), want);
    QCOMPARE(view.selectionLength(), 0);
    QVERIFY(view.hasFocus());
}

void TestView::shiftClickExtends() {
    ShownView shown(sample());
    NomenclatureView& view = shown.view;
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pointAt(view, at(1, 2)));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, pointAt(view, at(4, 6)));
    QCOMPARE(view.anchorPosition(), at(1, 2));
    QCOMPARE(view.caretPosition(), at(4, 6));
    // A second Shift+click moves the same end again, also backwards past the anchor.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier, pointAt(view, at(0, 4)));
    QCOMPARE(view.anchorPosition(), at(1, 2));
    QCOMPARE(view.selectionStart(), at(0, 4));
    QCOMPARE(view.selectionLength(), at(1, 2) - at(0, 4));
}

void TestView::drag_data() {
    QTest::addColumn<qsizetype>("from");
    QTest::addColumn<qsizetype>("to");

    QTest::newRow("forward on one line") << at(0, 2) << at(0, 7);
    QTest::newRow("forward over line breaks") << at(0, 9) << at(3, 1);
    QTest::newRow("backward over line breaks") << at(4, 10) << at(1, 3);
}

void TestView::drag() {
    QFETCH(qsizetype, from);
    QFETCH(qsizetype, to);

    ShownView shown(sample());
    NomenclatureView& view = shown.view;
    QWidget* vp = view.viewport();
    QTest::mousePress(vp, Qt::LeftButton, {}, pointAt(view, from));
    QTest::mouseMove(vp, (pointAt(view, from) + pointAt(view, to)) / 2);
    QTest::mouseMove(vp, pointAt(view, to));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, pointAt(view, to));
    QCOMPARE(view.anchorPosition(), from);
    QCOMPARE(view.caretPosition(), to);
    QCOMPARE(view.selectionStart(), std::min(from, to));
}

void TestView::dragOutsideAutoScrolls_data() {
    QTest::addColumn<bool>("downwards");
    QTest::newRow("below the viewport scrolls down") << true;
    QTest::newRow("right of the viewport scrolls right") << false;
}

void TestView::dragOutsideAutoScrolls() {
    QFETCH(bool, downwards);

    const TextBuffer text = downwards ? manyLines(300) : bufferOf(QString(3000, QLatin1Char('m')));
    ShownView shown(text, QSize(300, 120));
    NomenclatureView& view = shown.view;
    QWidget* vp = view.viewport();
    QScrollBar* bar = downwards ? view.verticalScrollBar() : view.horizontalScrollBar();
    const QPoint start = pointAt(view, 0);
    QTest::mousePress(vp, Qt::LeftButton, {}, start);
    const QPoint outside =
        downwards ? QPoint(start.x(), vp->height() + 30) : QPoint(vp->width() + 30, start.y());
    QTest::mouseMove(vp, outside);
    // The timer keeps scrolling while the mouse stays out, without further moves.
    QTRY_VERIFY(bar->value() > bar->pageStep());
    QTest::mouseRelease(vp, Qt::LeftButton, {}, outside);
    QCOMPARE(view.anchorPosition(), 0);
    QVERIFY(view.caretPosition() > 0);
    // The selection follows the scroll: its end is in view.
    QVERIFY(vp->rect().contains(view.characterRect(view.caretPosition()).topLeft()));
}

void TestView::doubleClick_data() {
    QTest::addColumn<qsizetype>("target");
    QTest::addColumn<qsizetype>("wantStart");
    QTest::addColumn<qsizetype>("wantEnd");

    QTest::newRow("a word in the middle") << at(0, 13) << at(0, 9) << at(0, 20); // Colposcopie
    QTest::newRow("a code of letters and digits") << at(0, 5) << at(0, 0) << at(0, 7);   // JKHD001
    QTest::newRow("a word starting with an accent") << at(1, 2) << at(1, 0) << at(1, 4); // Écho
    QTest::newRow("a word holding œ") << at(1, 9) << at(1, 8) << at(1, 12);              // cœur
    QTest::newRow("digits stop at the comma") << at(1, 16) << at(1, 15) << at(1, 17);    // 12
    QTest::newRow("the last word of the text") << at(5, 2) << at(5, 0) << endOf(5);      // fin
    QTest::newRow("a blank selects nothing") << at(4, 5) << at(4, 5) << at(4, 5);
}

void TestView::doubleClick() {
    QFETCH(qsizetype, target);
    QFETCH(qsizetype, wantStart);
    QFETCH(qsizetype, wantEnd);

    ShownView shown(sample());
    NomenclatureView& view = shown.view;
    QWidget* vp = view.viewport();
    const QPoint p = pointAt(view, target);
    QTest::mouseClick(vp, Qt::LeftButton, {}, p);
    QTest::mouseDClick(vp, Qt::LeftButton, {}, p);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, p);
    QCOMPARE(view.selectionStart(), wantStart);
    QCOMPARE(view.selectionStart() + view.selectionLength(), wantEnd);
    QCOMPARE(view.caretPosition(), wantEnd);
}

// Letters (accented ones, µ, ª and º too) and digits make words; superscripts, fractions and
// the spacing circumflex ˆ stand alone, as the whole-word search judges them.
void TestView::doubleClickWordRule_data() {
    QTest::addColumn<qsizetype>("target");
    QTest::addColumn<qsizetype>("wantStart");
    QTest::addColumn<qsizetype>("wantEnd");
    // c0 m1 ²2 x3 _4 35 ½6 _7 ˆ8 a9 b10 _11 µ12 g13 _14 n15 º16
    QTest::newRow("a superscript ends a word") << qsizetype(0) << qsizetype(0) << qsizetype(2);
    QTest::newRow("and starts the next one") << qsizetype(3) << qsizetype(3) << qsizetype(4);
    QTest::newRow("a fraction ends a number") << qsizetype(5) << qsizetype(5) << qsizetype(6);
    QTest::newRow("the circumflex is not a letter")
        << qsizetype(10) << qsizetype(9) << qsizetype(11);
    QTest::newRow("µ is a letter") << qsizetype(13) << qsizetype(12) << qsizetype(14);
    QTest::newRow("º is a letter") << qsizetype(15) << qsizetype(15) << qsizetype(17);
}

void TestView::doubleClickWordRule() {
    QFETCH(qsizetype, target);
    QFETCH(qsizetype, wantStart);
    QFETCH(qsizetype, wantEnd);

    ShownView shown(bufferOf(QStringLiteral("cm²x 3½ ˆab µg nº")));
    NomenclatureView& view = shown.view;
    QWidget* vp = view.viewport();
    const QPoint p = pointAt(view, target);
    QTest::mouseClick(vp, Qt::LeftButton, {}, p);
    QTest::mouseDClick(vp, Qt::LeftButton, {}, p);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, p);
    QCOMPARE(view.selectionStart(), wantStart);
    QCOMPARE(view.selectionStart() + view.selectionLength(), wantEnd);
}

void TestView::notification_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("calls");

    QTest::newRow("a key that moves the caret") << "key" << 1;
    QTest::newRow("a key that moves nothing") << "key at end" << 0;
    QTest::newRow("a click") << "click" << 1;
    QTest::newRow("a drag over three characters") << "drag" << 4; // the press, then one each
    QTest::newRow("a double-click on a word") << "double-click" << 2;
    QTest::newRow("a programmatic selection") << "setSelection" << 1;
    QTest::newRow("the same programmatic selection again") << "same selection" << 0;
    QTest::newRow("a new text") << "setText" << 1;
}

void TestView::notification() {
    QFETCH(QString, action);
    QFETCH(int, calls);

    ShownView shown(sample());
    NomenclatureView& view = shown.view;
    QWidget* vp = view.viewport();
    view.setSelection(at(1, 1), 0);
    int count = 0;
    qsizetype seenStart = -1;
    qsizetype seenLength = -1;
    view.setSelectionChangedHandler([&] {
        ++count;
        seenStart = view.selectionStart();
        seenLength = view.selectionLength();
    });

    if (action == "key") {
        QTest::keyClick(&view, Qt::Key_Right);
    } else if (action == "key at end") {
        view.setSelectionChangedHandler({});
        view.setSelection(view.text().size(), 0);
        view.setSelectionChangedHandler([&] { ++count; });
        QTest::keyClick(&view, Qt::Key_End);
    } else if (action == "click") {
        QTest::mouseClick(vp, Qt::LeftButton, {}, pointAt(view, at(4, 3)));
    } else if (action == "drag") {
        QTest::mousePress(vp, Qt::LeftButton, {}, pointAt(view, at(4, 3)));
        for (int c = 4; c <= 6; ++c)
            QTest::mouseMove(vp, pointAt(view, at(4, c)));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, pointAt(view, at(4, 6)));
    } else if (action == "double-click") {
        QTest::mouseClick(vp, Qt::LeftButton, {}, pointAt(view, at(4, 2)));
        QTest::mouseDClick(vp, Qt::LeftButton, {}, pointAt(view, at(4, 2)));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, pointAt(view, at(4, 2)));
    } else if (action == "setSelection") {
        view.setSelection(at(4, 0), 5);
    } else if (action == "same selection") {
        view.setSelection(at(1, 1), 0);
    } else if (action == "setText") {
        view.setText(manyLines(3));
    }
    QCOMPARE(count, calls);
    if (calls > 0) {
        // The handler already sees the final selection.
        QCOMPARE(seenStart, view.selectionStart());
        QCOMPARE(seenLength, view.selectionLength());
    }
}

void TestView::contextMenuShowsTheWindowsMenu() {
    ShownView shown(sample());
    NomenclatureView& view = shown.view;
    QMenu menu;
    menu.addAction(QStringLiteral("&Copier"));
    view.setContextMenu(&menu);
    QCOMPARE(view.contextMenu(), &menu);
    view.setFocus();
    view.setSelection(at(1, 0), 4);

    bool shown_ = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QApplication::activePopupWidget() == &menu) {
            shown_ = true;
            menu.close();
        }
    });
    closer.start(10);
    const QPoint p = pointAt(view, at(4, 3));
    QContextMenuEvent event(QContextMenuEvent::Mouse, p, view.viewport()->mapToGlobal(p));
    QApplication::sendEvent(view.viewport(), &event);
    closer.stop();
    QVERIFY(shown_);
    // A right-click leaves the selection where it was.
    QCOMPARE(view.selectionStart(), at(1, 0));
    QCOMPARE(view.selectionLength(), 4);

    // Without a menu the event goes on to the parent (the window's custom menu, say).
    view.setContextMenu(nullptr);
    QContextMenuEvent again(QContextMenuEvent::Mouse, p, view.viewport()->mapToGlobal(p));
    again.accept();
    QApplication::sendEvent(view.viewport(), &again);
    QVERIFY(!again.isAccepted());

    // The window's other way: a custom menu policy hands it the click's viewport position.
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    QSignalSpy requested(&view, &QWidget::customContextMenuRequested);
    QContextMenuEvent custom(QContextMenuEvent::Mouse, p, view.viewport()->mapToGlobal(p));
    QApplication::sendEvent(view.viewport(), &custom);
    QCOMPARE(requested.count(), 1);
    QCOMPARE(requested.at(0).at(0).toPoint(), p);
}

void TestView::tabStopsLineColumnsUp() {
    NomenclatureView view;
    view.resize(600, 200);
    view.setText(bufferOf(
        QStringLiteral("A\tx\r\nABCD\tx\r\n\tx\r\n%1\tx").arg(QString(40, QLatin1Char('W')))));
    const TextBuffer& t = view.text();
    const auto xAfterTab = [&](qsizetype line) {
        const qsizetype tab = t.view().find('\t', size_t(t.lineStart(line)));
        return view.characterRect(tab + 1).left() - view.characterRect(t.lineStart(line)).left();
    };
    const qreal stop = view.tabStopDistance();
    QVERIFY(stop > 0);
    QCOMPARE(xAfterTab(0), xAfterTab(1));
    QCOMPARE(xAfterTab(0), xAfterTab(2));
    QVERIFY(qAbs(xAfterTab(0) - stop) <= 1);
    // A column wider than a stop goes on to the next stop after it.
    const int wide =
        view.characterRect(t.lineStart(3) + 40).left() - view.characterRect(t.lineStart(3)).left();
    const int after = xAfterTab(3);
    QVERIFY(after > wide);
    QVERIFY(after - wide <= stop + 1);
    QVERIFY(qAbs(after / stop - qRound(after / stop)) < 0.05);
}

void TestView::longLineGeometryMatchesPlainSum_data() {
    QTest::addColumn<qsizetype>("length");
    constexpr qsizetype block = TextGeometry::kBlock;
    QTest::newRow("just under one checkpoint block") << block - 1;
    QTest::newRow("exactly one block") << block;
    QTest::newRow("one block and one") << block + 1;
    QTest::newRow("several blocks and a tail") << 3 * block + 17;
}

void TestView::longLineGeometryMatchesPlainSum() {
    QFETCH(qsizetype, length);

    // Varied widths and tabs, so that a checkpoint off by anything shows.
    const QByteArray pattern("Wi\tl\xe9m\x80 12,5\t\tJKHD001 ");
    QByteArray line;
    while (line.size() < length)
        line += pattern;
    line.truncate(length);
    const TextBuffer text(QByteArray("avant\r\n") + line + QByteArray("\r\napr\xe8s"));
    NomenclatureView view;
    TextGeometry geometry;
    geometry.setFont(view.font(), view.viewport());
    geometry.setText(&text);

    TextGeometry::Fixed x = 0;
    for (qsizetype c = 0; c <= length; ++c) {
        // Probe out of order too: checkpoints are built lazily, as far as each call needs.
        const qsizetype probe = (c * 7919) % (length + 1);
        const TextGeometry::Fixed want = geometry.advanceRun(line.constData(), probe, 0);
        QCOMPARE(geometry.xOfColumn(1, probe), want);
        QCOMPARE(geometry.xOfColumn(1, c), x);
        TextGeometry::Fixed cellX = -1;
        QCOMPARE(geometry.columnAt(1, x, &cellX), c);
        QCOMPARE(cellX, x);
        if (c < length) {
            const TextGeometry::Fixed next =
                geometry.advance(x, static_cast<unsigned char>(line[c]));
            QCOMPARE(geometry.columnAt(1, next - 1), c); // the cell's last unit is still c
            x = next;
        }
    }
    QCOMPARE(geometry.lineWidth(1), x);
    QCOMPARE(geometry.columnAt(1, x + 1000 * TextGeometry::kUnit), length);
}

void TestView::advancesFollowTheFont() {
    NomenclatureView view;
    view.resize(600, 200);
    const QString line = QStringLiteral("Écho du cœur – 12,50 € ’ à l’effort");
    view.setText(bufferOf(line));
    const QFontMetricsF fm(view.font(), view.viewport());
    qreal x = 0;
    for (int i = 0; i <= line.size(); ++i) {
        const int got = view.characterRect(i).left() - view.characterRect(0).left();
        QVERIFY2(qAbs(got - x) <= 1.0,
                 qPrintable(QStringLiteral("column %1: %2 against %3").arg(i).arg(got).arg(x)));
        if (i < line.size())
            x += fm.horizontalAdvance(line[i]);
    }
}

void TestView::selectionShownOnlyWithFocus() {
    ShownView shown(sample());
    NomenclatureView& view = shown.view;
    view.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    view.setSelection(at(4, 0), endOf(4) - at(4, 0));
    const QRect row = view.characterRect(at(4, 0)).united(view.characterRect(endOf(4) - 1));
    const QRgb highlight = view.palette().color(QPalette::Highlight).rgb();

    view.setFocus();
    QTRY_VERIFY(view.hasFocus());
    QImage focused = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(imageHasColor(focused, row, highlight));

    view.clearFocus();
    QTRY_VERIFY(!view.hasFocus());
    QImage unfocused = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(!imageHasColor(unfocused, row, highlight));
    QVERIFY(imageHasOtherThan(unfocused, row, QColor(0, 255, 255).rgb())); // the text is there
}

void TestView::tenMegabyteLinePaints() {
    const QByteArray piece = "JKHD001\tColposcopie avec biopsie, \xe9\x80 ";
    QByteArray bytes;
    bytes.reserve(10 << 20);
    while (bytes.size() < (10 << 20))
        bytes += piece;
    const qsizetype size = bytes.size();
    NomenclatureView view;
    view.resize(500, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setText(TextBuffer(std::move(bytes)));
    const QRgb aqua = QColor(0, 255, 255).rgb();
    const QImage first = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(imageHasOtherThan(first, view.characterRect(0).adjusted(0, 0, 200, 0), aqua));

    QTest::keyClick(&view, Qt::Key_End);
    QCOMPARE(view.caretPosition(), size);
    const QRect end = view.characterRect(size);
    QVERIFY(view.viewport()->rect().contains(end.topLeft()));
    QVERIFY(view.horizontalScrollBar()->value() > 0);
    const QImage last = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The last characters are drawn left of the caret.
    QVERIFY(imageHasOtherThan(last, QRect(end.left() - 100, end.top(), 100, end.height()), aqua));

    QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(view.caretPosition(), size);
    // A click in the middle of the visible end of the line lands on the character there.
    const qsizetype target = size - 20;
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pointAt(view, target));
    QCOMPARE(view.caretPosition(), target);
}

void TestView::selectedTextKeepsExactCharacters_data() {
    QTest::addColumn<qsizetype>("start");
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<QString>("want");

    // Bytes: é, €, ’, a non-breaking space, then a line break, "ab", a break, "Œ".
    const QByteArray bytes("x\xe9\x80\x92\xa0\r\nab\r\n\x8c");
    QTest::newRow("Windows-1252 signs")
        << qsizetype(1) << qsizetype(4) << QStringLiteral("é€’\u00A0");
    QTest::newRow("across two line breaks")
        << qsizetype(3) << qsizetype(9) << QStringLiteral("’\u00A0\r\nab\r\nŒ");
    QTest::newRow("just a line break") << qsizetype(5) << qsizetype(2) << QStringLiteral("\r\n");
    QTest::newRow("nothing") << qsizetype(2) << qsizetype(0) << QString();
}

void TestView::selectedTextKeepsExactCharacters() {
    QFETCH(qsizetype, start);
    QFETCH(qsizetype, length);
    QFETCH(QString, want);

    NomenclatureView view;
    view.setText(TextBuffer(QByteArray("x\xe9\x80\x92\xa0\r\nab\r\n\x8c")));
    view.setSelection(start, length);
    const QString got = view.selectedText();
    QCOMPARE(got, want);
    if (got.contains(QChar(0xA0)))
        QVERIFY(!got.contains(QLatin1Char(' '))); // the non-breaking space stays one
}

void TestView::accessibleText() {
    NomenclatureView view;
    view.setText(sample());
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&view);
    QVERIFY(iface);
    QAccessibleTextInterface* text = iface->textInterface();
    QVERIFY(text);
    QVERIFY(iface->state().readOnly);
    QVERIFY(iface->state().multiLine);

    QCOMPARE(text->characterCount(), int(sample().size()));
    QCOMPARE(text->text(0, text->characterCount()), kSample);
    QCOMPARE(text->text(int(at(1, 0)), int(endOf(1))), QStringLiteral("Écho du cœur – 12,50 €"));

    view.setSelection(at(1, 3), 5);
    QCOMPARE(text->cursorPosition(), int(at(1, 8)));
    QCOMPARE(text->selectionCount(), 1);
    int s = -1, e = -1;
    text->selection(0, &s, &e);
    QCOMPARE(s, int(at(1, 3)));
    QCOMPARE(e, int(at(1, 8)));

    QCOMPARE(text->textAtOffset(int(at(1, 10)), QAccessible::LineBoundary, &s, &e),
             QStringLiteral("Écho du cœur – 12,50 €\r\n"));
    QCOMPARE(s, int(at(1, 0)));
    QCOMPARE(e, int(at(2, 0)));
    QCOMPARE(text->textAtOffset(int(at(1, 10)), QAccessible::WordBoundary, &s, &e),
             QStringLiteral("cœur"));
    QCOMPARE(text->textAfterOffset(int(at(1, 10)), QAccessible::LineBoundary, &s, &e),
             QStringLiteral("\r\n"));
    QCOMPARE(text->textBeforeOffset(int(at(1, 10)), QAccessible::LineBoundary, &s, &e),
             QStringLiteral("JKHD001\t\tColposcopie avec biopsie\r\n"));
    QCOMPARE(text->textAtOffset(int(endOf(0)), QAccessible::CharBoundary, &s, &e),
             QStringLiteral("\r\n"));

    text->setCursorPosition(int(at(4, 2)));
    QCOMPARE(view.caretPosition(), at(4, 2));
    QCOMPARE(text->selectionCount(), 0);
}

void TestView::look() {
    const QRgb aqua = QColor(0, 255, 255).rgb();
    NomenclatureView view;
    // Short text: no scroll bar is needed.
    view.resize(400, 200);
    view.setText(sample());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QVERIFY(!view.horizontalScrollBar()->isVisible());
    QVERIFY(!view.verticalScrollBar()->isVisible());
    // The text starts inside a margin of the frame.
    const QRect first = view.characterRect(0);
    QVERIFY(first.left() > 0 && first.top() > 0);

    // Painted: an aqua background where there is no text, the text in other colours over it.
    const QImage image = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect bottomRight(image.width() - 20, image.height() - 20, 10, 10);
    QVERIFY(!imageHasOtherThan(image, bottomRight, aqua));
    QVERIFY(imageHasOtherThan(image, first.united(view.characterRect(endOf(0) - 1)), aqua));

    // Shown in an 8-point Verdana, or DejaVu Sans where Verdana is missing.
    const QFontInfo shown(view.font());
    QVERIFY2(shown.family() == QStringLiteral("Verdana") ||
                 shown.family() == QStringLiteral("DejaVu Sans"),
             qPrintable(shown.family()));
    QCOMPARE(shown.pointSize(), 8);

    // A click gives the pane the keyboard focus.
    view.clearFocus();
    QTRY_VERIFY(!view.hasFocus());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, first.center());
    QTRY_VERIFY(view.hasFocus());

    // Lines longer and more numerous than the pane shows bring both scroll bars.
    QByteArray many;
    for (int i = 0; i < 200; ++i)
        many += QByteArray(300, 'x') + "\r\n";
    view.setText(TextBuffer(many));
    QTRY_VERIFY(view.horizontalScrollBar()->isVisible());
    QTRY_VERIFY(view.verticalScrollBar()->isVisible());
}

QTEST_MAIN(TestView)
#include "tst_view.moc"
