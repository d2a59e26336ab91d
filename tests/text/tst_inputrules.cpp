#include "text/inputrules.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestInputRules : public QObject {
    Q_OBJECT

private slots:
    void insertionCutAtLineBreak_data();
    void insertionCutAtLineBreak();
    void controlsTrimmed_data();
    void controlsTrimmed();
};

void TestInputRules::insertionCutAtLineBreak_data() {
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no line break: kept whole") << u" ABC\tDEF "_s << u" ABC\tDEF "_s;
    QTest::newRow("CR LF: the first line only") << u" ABC\t\r\nDEF"_s << u" ABC\t"_s;
    QTest::newRow("bare LF") << u"ABC\nDEF"_s << u"ABC"_s;
    QTest::newRow("bare CR") << u"ABC\rDEF\nGHI"_s << u"ABC"_s;
    QTest::newRow("starting with a line break: nothing") << u"\r\nABC"_s << QString();
    QTest::newRow("other controls stay") << u"A\u000BB\u000CC"_s << u"A\u000BB\u000CC"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestInputRules::insertionCutAtLineBreak() {
    QFETCH(QString, inserted);
    QFETCH(QString, expected);
    QCOMPARE(keepFirstLine(inserted), expected);
}

void TestInputRules::controlsTrimmed_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blanks around a code") << u"  JKHD001  "_s << u"JKHD001"_s;
    QTest::newRow("tab and line break after a code") << u" JKHD001\t\r\n"_s << u"JKHD001"_s;
    QTest::newRow("every code from 0 to 32 at both ends")
        << QString(u"\u0000\u0001\u001F a b\u0000\u0010 "_s) << u"a b"_s;
    QTest::newRow("blanks and tabs inside untouched") << u"\ta \t b\t"_s << u"a \t b"_s;
    QTest::newRow("non-breaking space stays at both ends")
        << u"\u00A0acte\u00A0 "_s << u"\u00A0acte\u00A0"_s;
    QTest::newRow("code 33 and DEL stay") << u"!x\u007F"_s << u"!x\u007F"_s;
    QTest::newRow("other Unicode blanks stay") << u"\u2009x\u202F"_s << u"\u2009x\u202F"_s;
    QTest::newRow("only controls: nothing") << u" \t\r\n "_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestInputRules::controlsTrimmed() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(trimControls(text), expected);
}

QTEST_GUILESS_MAIN(TestInputRules)
#include "tst_inputrules.moc"
