// The review of a whole act on the old list's text, on lines of the sample old list (version 67)
// and of the export (version 78), as the old-list pane holds them ('\n' between lines).

#include "review/review.h"
#include "testsupport.h"
#include "text/cp1252.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString kJKQX147 =
    u"JKQX147\t\tExamen cytopathologique en phase liquide [technique monocouche] de prélèvement "
    u"[frottis] du col de l'utérus pour dépistage individuel\t1\t0\t17,00\t17,00\t\t\t5\tATM\n"
    u"\t\tÀ l'exclusion de : Examen cytopathologique de contrôle en phase liquide [technique "
    u"monocouche] de prélèvement [frottis] du col de l'utérus (JKQX015)\t\t\t\t\t\t\t\t\n"
    u"\t\tIndication : selon les recommandations de bonnes pratiques en vigueur\t\t\t\t\t\t\t\t\n"_s;
const QString kJKQX015 =
    u"JKQX015\t\tExamen cytopathologique de contrôle en phase liquide [technique monocouche] de "
    u"prélèvement [frottis] du col de l'utérus\t1\t0\t19,00\t19,00\t\t\t5-7\tATM\n"
    u"\t\t\"Indication : selon les recommandations de bonnes pratiques en vigueur, relatives\n"
    u"- aux anomalies du test de dépistage de première intention\n"
    u"- aux situations relevant d'un suivi spécifique\n"
    u"\"\t\t\t\t\t\t\t\t\n"_s;
const QString kJKQX426 =
    u"JKQX426\t\tExamen cytopathologique en phase liquide [technique monocouche] de prélèvement "
    u"[frottis] du col de l'utérus pour dépistage organisé\t1\t0\t17,00\t17,00\t\t\t7\tATM\n"_s;
const QString kEmptyRow = u"\t\t\t\t\t\t\t\t\t\t\n"_s;
const QString kJMHA001 = u"JMHA001\t\tBiopsie de la vulve\t1\t0\t25,45\t18,79\t\t\t2\tADC\n"
                         u"\t\t(ZZLP025)\t\t\t\t\t\t\t\t\n"_s;
const QString kHeading080108 =
    u"08.01.08\t\tExploration chirurgicale de l'appareil urinaire et génital\t\t\t\t\t\t\t\t\n"_s;
const QString kJFQC001 =
    u"JFQC001\t\tExploration de l'espace rétropéritonéal et de son contenu, par "
    u"rétropéritonéoscopie [Rétropéritonéoscopie exploratrice]\t1\t0\t339,56\t252,93\t\t\t1\tADC\n"
    u"[A, F, J, K, T, P, S, U, O, 7, 3]\t\t\"Avec ou sans : \n- biopsie et/ou prélèvement \n"
    u"- section d'adhérences péritonéales\"\t\t\t\t\t\t\t\t\n"_s;
const QString kDGKA268 =
    u"\"DGKA268\n\n\"\t\tRemplacement de l'aorte thoracique ascendante et de l'aorte horizontale, "
    u"avec montage en trompe d'éléphant renforcé\t1\t0\t2451,00\t2451,00\t\t\t1\tADC\n"
    u"[A, F, J, K, T, P, S, U, O]\t\tInclut la réimplantation en palette ou séparée des troncs "
    u"supra aortiques\t\t\t\t\t\t\t\t\n"
    u"\t\tanesthésie\t4\t0\t1019,00\t1019,00\t\t\t1\tADA\n"_s;

QString apply(const QString& text, const review::ReviewStep& r) {
    QString after = text;
    after.remove(r.removeStart, r.removeLength);
    return after;
}

// The word a double-click at `pos` selects: the run of characters between blanks.
QString wordAt(const QString& text, qsizetype pos) {
    qsizetype s = pos;
    while (s > 0 && !text[s - 1].isSpace())
        --s;
    qsizetype e = pos;
    while (e < text.size() && !text[e].isSpace())
        ++e;
    return text.mid(s, e - s);
}

} // namespace

class TestActReview : public QObject {
    Q_OBJECT

private slots:
    void steps_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("at"); // the double-click lands on this text's first character
        QTest::addColumn<QString>("removed"); // what the step takes out of the list
        QTest::addColumn<QString>("title");
        const QString list = kJKQX147 + kJKQX015 + kJKQX426;
        QTest::newRow("on an act's code: its block, to the next act")
            << list << u"JKQX147"_s << kJKQX147 << kJKQX147.section(u'\n', 0, 0);
        QTest::newRow("on its label: the same block")
            << list << u"dépistage individuel"_s << kJKQX147 << kJKQX147.section(u'\n', 0, 0);
        QTest::newRow("a note over several lines goes with its act")
            << list << u"JKQX015\t"_s << kJKQX015 << kJKQX015.section(u'\n', 0, 0);
        QTest::newRow("the last act, without a final line break: to the text's end")
            << kJKQX147 + kJKQX426.chopped(1) << u"JKQX426"_s << kJKQX426.chopped(1)
            << kJKQX426.chopped(1);
        QTest::newRow("the empty rows that end a block stay, the heading after it too")
            << kJMHA001 + kEmptyRow + kEmptyRow + kHeading080108 + kJFQC001 << u"JMHA001"_s
            << kJMHA001 << kJMHA001.section(u'\n', 0, 0);
        QTest::newRow("an act after a heading: to the list's end")
            << kJMHA001 + kHeading080108 + kJFQC001 << u"JFQC001"_s << kJFQC001
            << kJFQC001.section(u'\n', 0, 0);
        QTest::newRow("a quoted code cell, on its last line: its first line in the title")
            << kJMHA001 + kDGKA268 + kJMHA001 << u"\"\t\tRemplacement"_s << kDGKA268
            << u"\"DGKA268"_s;
        QTest::newRow("a note of an act: that line alone")
            << list << u"Indication : selon les recommandations de bonnes pratiques en vigueur\t"_s
            << kJKQX147.section(u'\n', 2, 2) + u'\n' << kJKQX147.section(u'\n', 2, 2);
        QTest::newRow("a code cited inside a note: that line alone")
            << kJMHA001 + kJKQX426 << u"(ZZLP025)"_s << kJMHA001.section(u'\n', 1, 1) + u'\n'
            << kJMHA001.section(u'\n', 1, 1);
        QTest::newRow("a modifier list at the head of a note: that line alone")
            << kJFQC001 + kJMHA001 << u"[A, F"_s << kJFQC001.section(u'\n', 1, 1) + u'\n'
            << kJFQC001.section(u'\n', 1, 1);
        QTest::newRow("a heading: that line alone")
            << kJMHA001 + kHeading080108 + kJFQC001 << u"08.01.08"_s << kHeading080108
            << kHeading080108.chopped(1);
        QTest::newRow("a code followed by a blank is no act row: that line alone")
            << u"JKQJ001 Hystéroscopie\nJKHD001 Colposcopie\n"_s << u"JKQJ001"_s
            << u"JKQJ001 Hystéroscopie\n"_s << u"JKQJ001 Hystéroscopie"_s;
    }
    void steps() {
        QFETCH(QString, text);
        QFETCH(QString, at);
        QFETCH(QString, removed);
        QFETCH(QString, title);
        const qsizetype pos = text.indexOf(at);
        QVERIFY(pos >= 0);
        const QString word = wordAt(text, pos);
        const review::ReviewStep r = review::reviewAct(text, pos, word);
        QCOMPARE(r.searchText, word.trimmed());
        QCOMPARE(text.mid(r.removeStart, r.removeLength), removed);
        QCOMPARE(r.title, title);
        QCOMPARE(r.caret, r.removeStart);
        QCOMPARE(r.snapshot, review::linesOf(text));
    }

    // Reviewing every act of the sample old list, each from its code line, leaves the title and
    // the header rows, and the empty rows: no note, modifier or anaesthesia line of any act.
    void wholeSampleList() {
        QString list = cp1252::decode(testsupport::readExample("GYNECO.TXT"));
        list.replace(u"\r\n"_s, u"\n"_s);
        const QRegularExpression actRow(u"^\"?[A-Z]{4}[0-9]{3}(\t|\n)"_s,
                                        QRegularExpression::MultilineOption);
        const qsizetype firstAct = list.indexOf(actRow);
        const QString before = list.left(firstAct);
        int reviews = 0;
        for (QRegularExpressionMatch m = actRow.match(list); m.hasMatch();
             m = actRow.match(list), ++reviews) {
            const review::ReviewStep r =
                review::reviewAct(list, m.capturedStart(), wordAt(list, m.capturedStart()));
            QVERIFY2(r.removeLength > 0, qPrintable(r.title));
            list = apply(list, r);
        }
        QCOMPARE(reviews, 206);
        QStringList left;
        for (const QString& line : review::linesOf(list.mid(before.size())))
            if (!line.trimmed().isEmpty())
                left << line;
        QCOMPARE(left, QStringList());
        QVERIFY(list.startsWith(before));
    }
};

QTEST_GUILESS_MAIN(TestActReview)
#include "tst_actreview.moc"
