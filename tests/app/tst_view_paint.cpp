// The pane as painted and read: tab stops, long-line geometry, the font's advances, the
// selection's colours, a 10 MB line, the selected text and the accessibility interface.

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

class TestViewPaint : public QObject {
    Q_OBJECT

private slots:
    void tabStopsLineColumnsUp();
    void longLineGeometryMatchesPlainSum_data();
    void longLineGeometryMatchesPlainSum();
    void advancesFollowTheFont();
    void selectionShownOnlyWithFocus();
    void tenMegabyteLinePaints();
    void scrollRangeIsTheWidestLine_data();
    void scrollRangeIsTheWidestLine();
    void selectedTextKeepsExactCharacters_data();
    void selectedTextKeepsExactCharacters();
    void accessibleText();
    void look();
};

void TestViewPaint::tabStopsLineColumnsUp() {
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

void TestViewPaint::longLineGeometryMatchesPlainSum_data() {
    QTest::addColumn<qsizetype>("length");
    constexpr qsizetype block = TextGeometry::kBlock;
    QTest::newRow("just under one checkpoint block") << block - 1;
    QTest::newRow("exactly one block") << block;
    QTest::newRow("one block and one") << block + 1;
    QTest::newRow("several blocks and a tail") << 3 * block + 17;
}

void TestViewPaint::longLineGeometryMatchesPlainSum() {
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

void TestViewPaint::advancesFollowTheFont() {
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

void TestViewPaint::selectionShownOnlyWithFocus() {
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

void TestViewPaint::tenMegabyteLinePaints() {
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

void TestViewPaint::selectedTextKeepsExactCharacters_data() {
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

void TestViewPaint::selectedTextKeepsExactCharacters() {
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

void TestViewPaint::accessibleText() {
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

void TestViewPaint::scrollRangeIsTheWidestLine_data() {
    QTest::addColumn<QByteArray>("text");
    const QByteArray export_ = "JKHD001\t\tColposcopie avec biopsie\t1\t0\t30,00\t\r\n";
    QByteArray lines;
    while (lines.size() < (2 << 20))
        lines += export_;
    QTest::newRow("export lines, one much longer")
        << lines + QByteArray(3000, 'a') + "\r\n" + lines;
    // The widest line is not the longest: narrow letters against wide ones, and tabs.
    QByteArray narrow = lines;
    narrow += QByteArray(900, 'i') + "\r\n" + QByteArray(500, 'W') + "\r\n";
    QTest::newRow("wide letters beat a longer line of narrow ones") << narrow;
    QByteArray tabs = lines;
    tabs += QByteArray(600, '.') + "\r\n" + QByteArray(80, '\t') + "\r\n" + lines;
    QTest::newRow("a line of tabs beats a longer line of dots") << tabs;
    QTest::newRow("line breaks only") << QByteArray(1 << 20, '\n').replace("\n", "\r\n");
}

void TestViewPaint::scrollRangeIsTheWidestLine() {
    // The range is the widest line's from the moment the text is set, without a pass left to
    // run from the event loop: what the pane first shows is already right.
    QFETCH(QByteArray, text);
    NomenclatureView view;
    view.resize(500, 200);
    view.setText(manyLines(100)); // both scroll bars shown already: the viewport keeps its width
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.setText(TextBuffer(text));
    const int maximum = view.horizontalScrollBar()->maximum();

    TextGeometry geometry;
    geometry.setFont(view.font(), view.viewport());
    geometry.setText(&view.text());
    TextGeometry::Fixed widest = 0;
    for (qsizetype line = 0; line < view.text().lineCount(); ++line)
        widest = std::max(widest, geometry.lineWidth(line));
    const qint64 content = (widest + TextGeometry::kUnit - 1) / TextGeometry::kUnit + 1;
    // Room for the caret after the widest line, and the 2-pixel margin on either side.
    const qint64 expected = std::max<qint64>(0, content + 4 - view.viewport()->width());
    QCOMPARE(qint64(maximum), expected);
    QTest::qWait(50);
    QCOMPARE(view.horizontalScrollBar()->maximum(), maximum);
}

void TestViewPaint::look() {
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

QTEST_MAIN(TestViewPaint)
#include "tst_view_paint.moc"
