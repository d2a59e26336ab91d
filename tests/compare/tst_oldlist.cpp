// The old list read as the report reads it: a list of bare codes, also typed by hand (small
// letters, `CODE;`, a label after the code), its other lines counted; and the amounts as the CSV
// writes them.

#include "comparecases.h"

#include <QTest>

using namespace comparecases;
using namespace Qt::StringLiterals;

// Qt Test calls a _data slot first, then runs the slot of the same name once per row; the values
// reach it through QFETCH by their column names. The old texts are mostly bare codes, while the
// new ones hold full acts.
class TestOldList : public QObject {
    Q_OBJECT

private slots:
    void bareCodes();
    void typedLists_data();
    void typedLists();
    void csvAmounts_data();
    void csvAmounts();
};

// A bare code has no old label or tariff to compare, so it is only found (Présent) or not
// (Supprimé), and the old amount columns stay empty. Three codes give four table lines: JKQE001
// shows two rows, and ZZZZ999 keeps one line though it has no row.
void TestOldList::bareCodes() {
    // A practice's list of the codes it bills: today's labels and tariffs, « Présent ».
    const compare::Report report =
        compareTexts(u"JKQJ001\r\n  JKQE001 \r\nZZZZ999\r\n"_s, kJKQJ001 + kJKQE001);
    QCOMPARE(describe(report), (QStringList{u"JKQJ001 | Présent | "_s, u"JKQE001 | Présent | "_s,
                                            u"ZZZZ999 | Supprimé | "_s}));
    QCOMPARE(report.summary.present, size_t(2));
    QStringList shown;
    for (const compare::TableLine& line : compare::tableLines(report))
        shown << compare::cellText(report, line, compare::LabelColumn, compare::CellStyle::Plain) +
                     u'|' + displayCells(report, line);
    QCOMPARE(shown, (QStringList{u"Hystérosonographie||69,72||||69,72|||Présent"_s,
                                 u"Hystéroscopie avec curetage de la cavité de l'utérus||85,81||||"
                                 u"76,11|||Présent"_s,
                                 u"Hystéroscopie avec curetage de la cavité de l'utérus||56,08||||"
                                 u"56,08|||Présent"_s,
                                 u"|||||||||Supprimé"_s}));
    QVERIFY(compare::summaryText(report.summary).endsWith(u", Présent\u00A0: 2"_s));
}

void TestOldList::typedLists_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("unread"); // "count|first line"
    const QString both = u"JKQJ001 | Présent | "_s;
    const QString other = u"JKQE001 | Présent | "_s;
    QTest::newRow("small letters")
        << u"jkqj001\r\nJkQe001\r\n"_s << QStringList{both, other} << u"0|"_s;
    QTest::newRow("semicolon, comma, tab")
        << u"JKQJ001;\r\nJKQE001,\r\n"_s << QStringList{both, other} << u"0|"_s;
    QTest::newRow("a code, a blank and a label")
        << u"JKQJ001 Hystérosonographie\r\n  jkqe001 ; hystéroscopie\r\n"_s
        << QStringList{both, other} << u"0|"_s;
    // Blank lines are passed over without being counted as unread.
    QTest::newRow("a code then a tab and a label, between blank lines")
        << u"\r\nJKQJ001\tHystérosonographie\r\n\r\nJKQE001\t\t\r\n"_s << QStringList{both, other}
        << u"0|"_s;
    // Three lines count: the title, JKQJ0012, whose extra digit makes it no code, and a word
    // alone. The codes around them are still read.
    QTest::newRow("lines read as no act: counted, the first kept")
        << u"Liste du Dr Martin\r\nJKQJ001\r\nJKQJ0012\r\nHystéro\r\nJKQE001\r\n"_s
        << QStringList{both, other} << u"3|Liste du Dr Martin"_s;
    // The first act has a full row and is compared as such (Inchangé); the bare code after it must
    // not be taken for a line of that act.
    QTest::newRow("a typed code after an act's row ends that act")
        << kJKQJ001 + u"jkqe001\r\n"_s << QStringList{u"JKQJ001 | Inchangé | "_s, other} << u"0|"_s;
}

void TestOldList::typedLists() {
    // A list typed by hand: every code in it read, what is not a code counted.
    QFETCH(QString, list);
    QFETCH(QStringList, expected);
    QFETCH(QString, unread);
    const compare::Report report = compareTexts(list, kJKQJ001 + kJKQE001);
    QCOMPARE(describe(report), expected);
    QCOMPARE(QString::number(report.summary.unreadLines) + u'|' +
                 QString::fromStdString(report.firstUnreadLine),
             unread);
    const QString summary = compare::summaryText(report.summary);
    // Searching for "ignorée" without its s rules out the singular as well as the plural.
    if (report.summary.unreadLines > 0)
        QVERIFY2(summary.endsWith(u" — "_s + unread.section(u'|', 0, 0) + u" lignes ignorées"_s),
                 qPrintable(summary));
    else
        QVERIFY2(!summary.contains(u"ignorée"_s), qPrintable(summary));
}

void TestOldList::csvAmounts_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("written"); // in the CSV, then on the screen
    // The CSV drops the blank so that the cell can be read as a number; the screen keeps it as
    // typed.
    QTest::newRow("blank after the comma (ADGA724, edition 78)")
        << u"248, 15"_s << u"248,15|248, 15"_s;
    // The CSV also fills up to two decimals: 1 234,5 becomes 1234,50.
    QTest::newRow("blank between thousands") << u"1 234,5"_s << u"1234,50|1 234,5"_s;
    // The quote is never closed, yet the cells after it must still be read as cells of their own;
    // the 0,00 checked at the end of csvAmounts comes from one of them.
    QTest::newRow("a stray quote") << u"\"12,00"_s << u"12,00|12,00"_s;
    QTest::newRow("as written") << u"12,46"_s << u"12,46|12,46"_s;
    QTest::newRow("a text stays a text")
        << u"Non pris en charge"_s << u"Non pris en charge|Non pris en charge"_s;
}

void TestOldList::csvAmounts() {
    // A spreadsheet reads an amount as a number only when it is written as one.
    QFETCH(QString, cell);
    QFETCH(QString, written);
    const compare::Report report =
        compareTexts(u"ADGA724\t\tAblation\r\n"_s,
                     u"ADGA724\t\tAblation\t1\t0\t"_s + cell + u"\t0\t\t\t1\tADC\r\n"_s);
    const QStringList csv = QString::fromUtf8(compare::reportCsv(report).mid(3)).split(u"\r\n"_s);
    // One line before the act's row, the row itself at index 1, and the part after it.
    QCOMPARE(csv.size(), 3);
    const QStringList fields = csv[1].split(u';');
    const compare::TableLine line{0, 0};
    QCOMPARE(
        fields.value(compare::NewSector1Column) + u'|' +
            compare::cellText(report, line, compare::NewSector1Column, compare::CellStyle::Display),
        written);
    // The plain 0 of the new text is written with two decimals as well.
    QCOMPARE(fields.value(compare::NewOtherSectorColumn), u"0,00"_s);
}

QTEST_GUILESS_MAIN(TestOldList)
#include "tst_oldlist.moc"
