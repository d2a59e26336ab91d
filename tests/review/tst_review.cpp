#include "review/review.h"

#include <QTest>

namespace {

// What the window does with a review result: take the range out of the list's text.
QString apply(const QString& text, const review::ReviewStep& r) {
    QString after = text;
    after.remove(r.removeStart, r.removeLength);
    return after;
}

} // namespace

class TestReview : public QObject {
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void reviewSteps_data();
    void reviewSteps();
    void undo_data();
    void undo();
    void twoReviewsThenUndo();
    void snapshotAtStart();
};

void TestReview::lines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("empty text has no line") << QString() << QStringList();
    QTest::newRow("one line without break") << QStringLiteral("A") << QStringList{"A"};
    QTest::newRow("final break opens no line") << QStringLiteral("A\n") << QStringList{"A"};
    QTest::newRow("empty line before the final break")
        << QStringLiteral("A\n\n") << QStringList{"A", ""};
    QTest::newRow("a lone break is one empty line") << QStringLiteral("\n") << QStringList{""};
    QTest::newRow("last line without break") << QStringLiteral("A\nB") << QStringList{"A", "B"};
    QTest::newRow("empty middle line") << QStringLiteral("A\n\nB\n") << QStringList{"A", "", "B"};
    QTest::newRow("blanks belong to their line")
        << QStringLiteral(" A\t\n B ") << QStringList{" A\t", " B "};
}

void TestReview::lines() {
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QCOMPARE(review::linesOf(text), expected);
}

// Longer than 60 lines on purpose: one table, a row per place of the double-click in the list.
void TestReview::reviewSteps_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("selectionStart");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("snapshot");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<qsizetype>("cursor");

    const QString list = QStringLiteral(
        "JKHD001\tPrélèvement cervicovaginal\nJKQJ001\tHystérosonographie\nJLCA002\tSuture\n");
    const QStringList lines{"JKHD001\tPrélèvement cervicovaginal", "JKQJ001\tHystérosonographie",
                            "JLCA002\tSuture"};

    QTest::newRow("code, tab and label: code searched, whole line in caption")
        << list << qsizetype(0) << QStringLiteral("JKHD001") << QStringLiteral("JKHD001")
        << lines[0] << lines << QStringLiteral("JKQJ001\tHystérosonographie\nJLCA002\tSuture\n")
        << qsizetype(0);
    const qsizetype second = lines[0].size() + 1;
    QTest::newRow("middle line") << list << second << QStringLiteral("JKQJ001")
                                 << QStringLiteral("JKQJ001") << lines[1] << lines
                                 << QStringLiteral(
                                        "JKHD001\tPrélèvement cervicovaginal\nJLCA002\tSuture\n")
                                 << second;
    const qsizetype third = second + lines[1].size() + 1;
    QTest::newRow("last line with final break")
        << list << third << QStringLiteral("JLCA002") << QStringLiteral("JLCA002") << lines[2]
        << lines
        << QStringLiteral("JKHD001\tPrélèvement cervicovaginal\nJKQJ001\tHystérosonographie\n")
        << third;
    QTest::newRow("last line without break: its characters only, caret at the end")
        << QStringLiteral("A1\nB2") << qsizetype(3) << QStringLiteral("B2") << QStringLiteral("B2")
        << QStringLiteral("B2") << QStringList{"A1", "B2"} << QStringLiteral("A1\n")
        << qsizetype(3);
    QTest::newRow("only line without break")
        << QStringLiteral("A1") << qsizetype(1) << QStringLiteral("A1") << QStringLiteral("A1")
        << QStringLiteral("A1") << QStringList{"A1"} << QString() << qsizetype(0);
    QTest::newRow("selection inside a wide line takes the whole line")
        << QStringLiteral("A\nJKHD001\tun libellé très long qui passe sur plusieurs rangs\nB\n")
        << qsizetype(30) << QStringLiteral("passe ") << QStringLiteral("passe")
        << QStringLiteral("JKHD001\tun libellé très long qui passe sur plusieurs rangs")
        << QStringList{"A", "JKHD001\tun libellé très long qui passe sur plusieurs rangs", "B"}
        << QStringLiteral("A\nB\n") << qsizetype(2);
    QTest::newRow("start on a line break belongs to the line it ends")
        << QStringLiteral("A\nBC\nD\n") << qsizetype(4) << QString() << QString()
        << QStringLiteral("BC") << QStringList{"A", "BC", "D"} << QStringLiteral("A\nD\n")
        << qsizetype(2);
    QTest::newRow("empty middle line removed with its break")
        << QStringLiteral("A\n\nB\n") << qsizetype(2) << QString() << QString() << QString()
        << QStringList{"A", "", "B"} << QStringLiteral("A\nB\n") << qsizetype(2);
    QTest::newRow("empty place after the final break: nothing removed")
        << QStringLiteral("A\nB\n") << qsizetype(4) << QString() << QString() << QString()
        << QStringList{"A", "B"} << QStringLiteral("A\nB\n") << qsizetype(4);
    QTest::newRow("empty list: nothing removed, empty snapshot")
        << QString() << qsizetype(0) << QString() << QString() << QString() << QStringList()
        << QString() << qsizetype(0);
    QTest::newRow("trailing blanks and tabs trimmed from the search only")
        << QStringLiteral("JKHD001 \t Frottis\nX\n") << qsizetype(0)
        << QStringLiteral("JKHD001 \t ") << QStringLiteral("JKHD001")
        << QStringLiteral("JKHD001 \t Frottis") << QStringList{"JKHD001 \t Frottis", "X"}
        << QStringLiteral("X\n") << qsizetype(0);
    QTest::newRow("leading blanks and control characters trimmed")
        << QStringLiteral("  JKHD001\n") << qsizetype(0) << QStringLiteral(" \x01\r\n JKHD001")
        << QStringLiteral("JKHD001") << QStringLiteral("  JKHD001") << QStringList{"  JKHD001"}
        << QString() << qsizetype(0);
    QTest::newRow("no-break space is not trimmed")
        << QStringLiteral("A\u00A0\n") << qsizetype(0) << QStringLiteral("A\u00A0 ")
        << QStringLiteral("A\u00A0") << QStringLiteral("A\u00A0") << QStringList{"A\u00A0"}
        << QString() << qsizetype(0);
    QTest::newRow("selection of blanks only gives an empty search")
        << QStringLiteral("A\n \t \nB") << qsizetype(2) << QStringLiteral(" \t ") << QString()
        << QStringLiteral(" \t ") << QStringList{"A", " \t ", "B"} << QStringLiteral("A\nB")
        << qsizetype(2);
}

void TestReview::reviewSteps() {
    QFETCH(QString, text);
    QFETCH(qsizetype, selectionStart);
    QFETCH(QString, selection);
    QFETCH(QString, search);
    QFETCH(QString, title);
    QFETCH(QStringList, snapshot);
    QFETCH(QString, textAfter);
    QFETCH(qsizetype, cursor);

    const review::ReviewStep r = review::reviewLine(text, selectionStart, selection);
    QCOMPARE(r.searchText, search);
    QCOMPARE(r.title, title);
    QCOMPARE(r.snapshot, snapshot);
    QCOMPARE(apply(text, r), textAfter);
    QCOMPARE(r.caret, cursor);
    QVERIFY(r.caret <= textAfter.size());
    // The list loses at most the reviewed line and never any other.
    const qsizetype before = review::linesOf(text).size();
    QCOMPARE(review::linesOf(textAfter).size(), before - (r.removeLength > 0 ? 1 : 0));
}

void TestReview::undo_data() {
    QTest::addColumn<QStringList>("snapshot");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty snapshot gives an empty list") << QStringList() << QString();
    QTest::newRow("one empty line") << QStringList{""} << QStringLiteral("\n");
    QTest::newRow("each line followed by a break")
        << QStringList{"A", "", "B"} << QStringLiteral("A\n\nB\n");
}

void TestReview::undo() {
    QFETCH(QStringList, snapshot);
    QFETCH(QString, expected);
    const QString text = review::undoText(snapshot);
    QCOMPARE(text, expected);
    QCOMPARE(review::linesOf(text), snapshot);
}

void TestReview::twoReviewsThenUndo() {
    QString list = QStringLiteral("L1\tun\nL2\tdeux\nL3\ttrois\n");

    const review::ReviewStep first = review::reviewLine(list, 1, QStringLiteral("L1"));
    list = apply(list, first);
    QCOMPARE(first.title, QStringLiteral("L1\tun"));
    const review::ReviewStep second = review::reviewLine(list, 0, QStringLiteral("L2\t"));
    list = apply(list, second);
    QCOMPARE(second.title, QStringLiteral("L2\tdeux"));
    QCOMPARE(list, QStringLiteral("L3\ttrois\n"));

    // The undo brings back the list before the second review: the first stays done.
    const QString undone = review::undoText(second.snapshot);
    QCOMPARE(undone, QStringLiteral("L2\tdeux\nL3\ttrois\n"));
    QCOMPARE(review::undoText(second.snapshot), undone);
}

void TestReview::snapshotAtStart() {
    QCOMPARE(review::initialSnapshot(), QStringList{QStringLiteral("Memo2")});
    QCOMPARE(review::undoText(review::initialSnapshot()), QStringLiteral("Memo2\n"));
}

QTEST_GUILESS_MAIN(TestReview)
#include "tst_review.moc"
