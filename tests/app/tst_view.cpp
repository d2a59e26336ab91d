#include "viewsample.h"

#include "text/cp1252.h"
#include "view/nomenclatureview.h"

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

using namespace viewtest;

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
};

// Longer than 60 lines on purpose: one table, a row per key and modifier the pane takes.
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
    // A selection of whole lines ends where the next line starts: selected from above the view
    // (a backward step, a report line), its own first line comes into view, not only the next.
    view.setSelection(view.text().lineStart(100),
                      view.text().lineStart(101) - view.text().lineStart(100));
    QCOMPARE(v->value(), 100);
    // Below the view, the least scroll still shows it whole.
    view.setSelection(view.text().lineStart(250),
                      view.text().lineStart(251) - view.text().lineStart(250));
    QCOMPARE(v->value(), 251 - rows + 1);
    // Part of a line: the caret alone decides.
    view.setSelection(view.text().lineStart(120) + 1,
                      view.text().lineStart(121) - view.text().lineStart(120) - 1);
    QCOMPARE(v->value(), 121);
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

QTEST_MAIN(TestView)
#include "tst_view.moc"
