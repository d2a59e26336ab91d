#include "search/caretreadout.h"
#include "text/textbuffer.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestCaretReadout : public QObject {
    Q_OBJECT

private slots:
    void readout_data();
    void readout();
};

void TestCaretReadout::readout_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qsizetype>("selStart");
    QTest::addColumn<qsizetype>("selLength");
    QTest::addColumn<QString>("expected");

    const QByteArray twoLines = "0123456789\r\nabcdef";
    // Lines of 5, 6, 7, ... characters: line 5 (index 4) starts at 5+2 + 6+2 + 7+2 + 8+2 = 34.
    const QByteArray sevenLines = "aaaaa\r\nbbbbbb\r\nccccccc\r\ndddddddd\r\neeeeeeeee\r\nf\r\ng";

    QTest::newRow("caret at the start of the text")
        << twoLines << qsizetype(0) << qsizetype(0) << u"Ligne 1 : Colonne 1 : Caractère 0"_s;
    QTest::newRow("caret at the start of the second line: the line break counts two")
        << twoLines << qsizetype(12) << qsizetype(0) << u"Ligne 2 : Colonne 1 : Caractère 12"_s;
    QTest::newRow("caret at the end of the first line, before its line break")
        << twoLines << qsizetype(10) << qsizetype(0) << u"Ligne 1 : Colonne 11 : Caractère 10"_s;
    QTest::newRow("five characters selected from 3: column after the end, start as character")
        << twoLines << qsizetype(3) << qsizetype(5) << u"Ligne 1 : Colonne 9 : Caractère 3"_s;
    QTest::newRow("whole-line selection of line 5: line 6, column 1, start of line 5")
        << sevenLines << qsizetype(34) << qsizetype(11) << u"Ligne 6 : Colonne 1 : Caractère 34"_s;
    QTest::newRow("occurrence selected on the second line")
        << twoLines << qsizetype(14) << qsizetype(3) << u"Ligne 2 : Colonne 6 : Caractère 14"_s;
    QTest::newRow("caret at the very end of the text")
        << twoLines << qsizetype(18) << qsizetype(0) << u"Ligne 2 : Colonne 7 : Caractère 18"_s;
    QTest::newRow("caret after a final line break: the empty last line")
        << QByteArray("ab\r\n") << qsizetype(4) << qsizetype(0)
        << u"Ligne 2 : Colonne 1 : Caractère 4"_s;
    QTest::newRow("empty text") << QByteArray() << qsizetype(0) << qsizetype(0)
                                << u"Ligne 1 : Colonne 1 : Caractère 0"_s;
    QTest::newRow("large numbers without digit grouping")
        << QByteArray(12345, 'x') << qsizetype(10000) << qsizetype(2345)
        << u"Ligne 1 : Colonne 12346 : Caractère 10000"_s;
}

void TestCaretReadout::readout() {
    QFETCH(QByteArray, text);
    QFETCH(qsizetype, selStart);
    QFETCH(qsizetype, selLength);
    QFETCH(QString, expected);
    QCOMPARE(caretReadout(TextBuffer(text), selStart, selLength), expected);
}

QTEST_GUILESS_MAIN(TestCaretReadout)
#include "tst_caretreadout.moc"
