/*
 * Exercises the parser of the CCAM text on small literals and on two whole export files. Literals
 * are written as Unicode, encoded to Windows-1252 bytes and handed over as string views, so each
 * byte buffer has to outlive the views and the acts read from it. Parsed acts are flattened into
 * one string each, which lets a table row state a complete result and a failure show the whole
 * difference. Apart from the values, the tests check the positions the index gives: where acts and
 * headings start and end, and on which line. Damaged input, such as a stray or unclosed quote, is
 * covered too, since the user can edit the text.
 */
#include "ccam/ccamtext.h"
#include "testsupport.h"
#include "text/cp1252.h"
#include "text/textload.h"

#include <QFile>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The pane's bytes of a text written here in UTF-8.
QByteArray cp(const QString& text) {
    // An accented letter becomes one byte here (é is 0xE9), so sizes taken from the result can be
    // compared directly with the byte offsets the parser reports.
    return cp1252::encodeLossy(text);
}

// Decodes by pointer and length, because a view cut out of a larger text has no terminating zero.
QString fromCp(std::string_view s) {
    return cp1252::decode(s.data(), qsizetype(s.size()));
}

// One act per item: "CODE|label|activity-phase:tariff;tariff;rc;ap;exo;group|...".
QStringList describe(const std::vector<ccam::Act>& acts) {
    // Tariffs stay text, exactly as cut from the line, so 69,7 and 69,70 would count as different
    // here. Comparing amounts by value is left to the comparison code.
    QStringList out;
    for (const ccam::Act& act : acts) {
        QString line = fromCp(act.code) + u'|' + fromCp(act.label);
        for (const ccam::TariffRow& row : act.rows) {
            line += u'|' + fromCp(row.activity) + u'-' + fromCp(row.phase) + u':' +
                    fromCp(row.sector1) + u';' + fromCp(row.otherSector);
            // A row contributes the same number of separators even when its line stops early: a
            // line ending after its first tariff gives "1-0:1,00;;;;;", with the absent cells as
            // empty texts.
            for (const std::string_view other : row.others)
                line += u';' + fromCp(other);
        }
        out << line;
    }
    return out;
}

// Lines cut from the real exports (examples/GYNECO.TXT is version 67, CCAM.TXT version 78), line
// breaks as the pane has them.
const QString kTitle67 =
    u"CNAM - CCAM version 67 applicable au 26/04/2021\t\t\t\t\t\t\t\t\t\t\r\n"_s;
// Two titles are quoted cells with two line breaks each, so this one row covers five physical
// lines. A reader that cut at line breaks before looking at quotes would see rows that don't
// exist.
const QString kHeader = u"Code\t\tTexte\tActivité\tPhase\t\"Tarif\r\nSecteur 1 / adhérent "
                        u"OPTAM/OPTAM-CO\r\n(en euro)\"\t\"Tarif\r\nHors secteur 1 / hors adhérent "
                        u"OPTAM/OPTAM-CO\r\n(en euro)\"\tRembt. ss Cdtions\tAccord "
                        u"Préalable\tExo. TM\tRegroupement\r\n"_s;
// The full shape of an act line, eleven cells: code, an empty cell, label, activity, phase, two
// tariffs, two condition cells that are empty here, then 2 and ADE.
const QString kJKQJ001 = u"JKQJ001\t\tHystérosonographie\t1\t0\t69,72\t69,72\t\t\t2\tADE\r\n"_s;
// Three lines for one act. The list in the first cell of the second line belongs to the row above
// it, activity 1, although it shares its line with activity 4. The third line is a note, having no
// activity.
const QString kJKQE001 = u"JKQE001\t\tHystéroscopie avec curetage de la cavité de "
                         u"l'utérus\t1\t0\t85,81\t76,11\t\t\t1\tATM\r\n"
                         u"[A, F, P, S, U, 7]\t\tanesthésie\t4\t0\t56,08\t56,08\t\t\t1\tADA\r\n"
                         u"\t\t(GELE001)\t\t\t\t\t\t\t\t\r\n"_s;
// Here the modifier list stands on a line without a tariff, beside a note made of codes. It still
// belongs to the act's single row.
const QString kJKQH001 = u"JKQH001\t\tHystérosalpingographie\t1\t0\t73,15\t73,15\t\t\t2\tADI\r\n"
                         u"[Y, Z]\t\t(YYYY415, ZZLP025)\t\t\t\t\t\t\t\t\r\n"_s;
// The act line has a label but no tariff, so no row exists yet when the list is met. That makes it
// the act's own list instead of a row's.
const QString kGBBA001 =
    u"GBBA001\t\tExclusion unilatérale ou bilatérale du sinus frontal par résection de la "
    u"paroi postérieure [Cranialisation du sinus frontal]\t\t\t\t\t\t\t\t\r\n"
    u"[A, J, K, T, 7, 3]\t\tActivité 1 : geste extracrânien\t1\t0\t104,50\t104,50\t\t\t1\tADC\r\n"
    u"\t\tActivité 2 : geste intracrânien\t2\t0\t104,50\t104,50\t\t\t1\tADC\r\n"
    u"\t\tanesthésie\t4\t0\t83,60\t83,60\t\t\t1\tADA\r\n"_s;
// The label's closing quote comes after a line break, so the break is part of the label. "1-7"
// shows that the exemption cell is text, not a number.
const QString kHBGD358 = u"HBGD358\t\t\"Avulsion de 2 dents en désinclusion avec couronnes sous "
                         u"muqueuses  en position palatine et/ou linguale\r\n\"\t1\t0\t156,75\t"
                         u"156,75\t\t\t1-7\tASC\r\n"
                         u"[F,U]\t\t(ZZLP030, HBQK061, YYYY614)\t\t\t\t\t\t\t\t\r\n"_s;
// Quotes inside a quoted cell are doubled: the outer pair delimits the label and each inner pair
// stands for one character.
const QString kMBFA001 = u"MBFA001\t\t\"Résection \"\"en bloc\"\" d'une extrémité et/ou de la "
                         u"diaphyse de l'humérus\"\t1\t0\t380,82\t291,10\t\t\t1\tADC\r\n"_s;
// A quoted note over two physical lines. The second line starts with a dash in what looks like a
// first cell, and it cites a code, so it would be misread if the quotes were ignored.
const QString kNote = u"\t\t\"À l'exclusion de : scanographie unilatérale ou bilatérale\r\n- "
                      u"de l'angle pontocérébelleux (LAQK011)\"\t\t\t\t\t\t\t\t\r\n"_s;
// Activity and phase are given but both tariffs are empty, which still makes a row.
const QString kJLQE001 = u"JLQE001\t\tVaginoscopie\t1\t0\t\t\t\t\t2\tATM\r\n"_s;

} // namespace

// Qt Test runs the private slots as tests. A slot named X_data is not a test itself: it fills the
// table from which X runs once for each row, with QFETCH reading the columns by name.
class TestCcamText : public QObject {
    Q_OBJECT

private slots:
    void acts_data();
    void acts();
    void actCode_data();
    void actCode();
    void edition_data();
    void edition();
    void utf8FileReadThroughTheLoad();
    void wholeExportsOfTheFixtures();
    void strayQuoteBeforeManyQuotedCells();
    void modifierLists_data();
    void modifierLists();
    void firstCells_data();
    void firstCells();
    void headingsNotesAndExtents();
    void unclosedQuoteInAnEditedList();
};

void TestCcamText::acts_data() {
    // One table of real and hand-made lines, a case a row: long by its number of cases.
    QTest::addColumn<QString>("text");
    // One item per act expected. The number of items is also used by acts() as the number of
    // blocks the index must find, so an empty list means no act at all.
    QTest::addColumn<QStringList>("expected");

    // Read as activity 1, phase 0, both tariffs at 69,72, two empty conditions, exemption 2 and
    // group ADE.
    const QString jkqj001 = u"JKQJ001|Hystérosonographie|1-0:69,72;69,72;;;2;ADE"_s;
    const QString jkqe001 = u"JKQE001|Hystéroscopie avec curetage de la cavité de l'utérus"
                            u"|1-0:85,81;76,11;;;1;ATM|4-0:56,08;56,08;;;1;ADA"_s;
    const QString jkqh001 = u"JKQH001|Hystérosalpingographie|1-0:73,15;73,15;;;2;ADI"_s;

    QTest::newRow("act line with its own tariff row") << kJKQJ001 << QStringList{jkqj001};
    QTest::newRow("title and header with quoted multi-line titles belong to no act")
        << kTitle67 + kHeader + kJKQJ001 << QStringList{jkqj001};
    QTest::newRow("anaesthesia row on the next line, behind the modifier list")
        << kJKQE001 << QStringList{jkqe001};
    // YYYY415, ZZLP025 and GELE001 have the form of act codes but stand in the text column within
    // parentheses. Just the first cell can open an act, so two acts come out.
    QTest::newRow("codes inside a note or a modifier line are not act lines")
        << kJKQH001 + kJKQE001 << QStringList{jkqh001, jkqe001};
    QTest::newRow("act line without tariff: every row on continuation lines")
        << kGBBA001
        << QStringList{u"GBBA001|Exclusion unilatérale ou bilatérale du sinus frontal par "
                       u"résection de la paroi postérieure [Cranialisation du sinus frontal]"
                       u"|1-0:104,50;104,50;;;1;ADC|2-0:104,50;104,50;;;1;ADC"
                       u"|4-0:83,60;83,60;;;1;ADA"_s};
    QTest::newRow("quoted label holding a line break")
        << kHBGD358 + kJKQJ001
        << QStringList{u"HBGD358|Avulsion de 2 dents en désinclusion avec couronnes sous "
                       u"muqueuses  en position palatine et/ou linguale\n|1-0:156,75;156,75;;;"
                       u"1-7;ASC"_s,
                       jkqj001};
    QTest::newRow("doubled quotes stand for one")
        << kMBFA001
        << QStringList{u"MBFA001|Résection \"en bloc\" d'une extrémité et/ou de la diaphyse de "
                       u"l'humérus|1-0:380,82;291,10;;;1;ADC"_s};
    QTest::newRow("quoted note over two lines stays in its act")
        << kJKQJ001 + kNote + kJKQE001 << QStringList{jkqj001, jkqe001};
    QTest::newRow("empty tariffs are kept as empty texts")
        << kJLQE001 << QStringList{u"JLQE001|Vaginoscopie|1-0:;;;;2;ATM"_s};
    // The next cases change the line breaks of the same two acts. The expected strings stay the
    // same, which shows that the parser itself accepts each kind of break.
    QString lf = kJKQE001 + kJKQJ001;
    lf.replace(u"\r\n"_s, u"\n"_s);
    QTest::newRow("lone LF line ends") << lf << QStringList{jkqe001, jkqj001};
    QString cr = kJKQE001 + kJKQJ001;
    cr.replace(u"\r\n"_s, u"\r"_s);
    QTest::newRow("lone CR line ends") << cr << QStringList{jkqe001, jkqj001};
    // Just the break inside the quoted label is changed to LF. The rows still end with CR LF, so
    // both kinds occur in one text, and the label's break comes out as \n as before.
    QString mixed = kHBGD358;
    mixed.replace(u"linguale\r\n"_s, u"linguale\n"_s);
    QTest::newRow("LF inside a quoted cell, CR LF between rows, as the export writes")
        << mixed
        << QStringList{u"HBGD358|Avulsion de 2 dents en désinclusion avec couronnes sous "
                       u"muqueuses  en position palatine et/ou linguale\n|1-0:156,75;156,75;;;"
                       u"1-7;ASC"_s};
    // Dropping the final CR LF makes the last cell, ADE, end with the text itself instead of at a
    // line break.
    QTest::newRow("last line without a line break") << kJKQJ001.chopped(2) << QStringList{jkqj001};
    // With no closing quote before the next act line, the quote can't delimit a cell. It stays in
    // the label as a character, and the tabs after it go on separating cells, so the tariff is
    // still read.
    QTest::newRow("stray quote in a label: ordinary character, next act still found")
        << u"JKQJ001\t\t\"Hystérosonographie\t1\t0\t69,72\t69,72\t\t\t2\tADE\r\n"_s + kJKQE001
        << QStringList{u"JKQJ001|\"Hystérosonographie|1-0:69,72;69,72;;;2;ADE"_s, jkqe001};
    QTest::newRow("stray quote in a note never swallows the next act line")
        << kJKQH001 + u"\t\t\"Comprend : une note sans fin\t\t\t\t\t\t\t\t\r\n"_s + kJKQE001
        << QStringList{jkqh001, jkqe001};
    // Here the quote does close before another act begins, so it is a real quoted cell: the break
    // and the tab inside belong to the label and the row continues after it.
    QTest::newRow("quote closed after the note lines, before the next act")
        << u"JKQJ001\t\t\"Hystéro\r\n\tsonographie\"\t1\t0\t69,72\t69,72\t\t\t2\tADE\r\n"_s
        << QStringList{u"JKQJ001|Hystéro\n\tsonographie|1-0:69,72;69,72;;;2;ADE"_s};
    // Three near misses, each breaking one condition: X in the second cell, the letter A where the
    // activity digit belongs, and the word Note in the first cell. None may add its 1,00 tariff to
    // JKQJ001.
    QTest::newRow("a continuation row needs an empty second field and a digit")
        << u"JKQJ001\t\tHystérosonographie\t1\t0\t69,72\t69,72\t\t\t2\tADE\r\n"
           u"\tX\tanesthésie\t4\t0\t1,00\t1,00\r\n"
           u"\t\tanesthésie\tA\t0\t1,00\t1,00\r\n"
           u"Note\t\tanesthésie\t4\t0\t1,00\t1,00\r\n"_s
        << QStringList{jkqj001};
    // The first cell is tested as a whole. JKQJ001X starts with a valid code but is one character
    // too long, and the lower-case code on the second line fails on its letters.
    QTest::newRow("code followed by more letters is not an act line")
        << u"JKQJ001X\t\tHystérosonographie\t1\t0\t69,72\r\njkqj001\t\tx\t1\t0\t1\r\n"_s
        << QStringList();
    // An act needs nothing but its code: the label is then empty and there are no rows.
    QTest::newRow("code alone on its line") << u"JKQJ001\r\n"_s << QStringList{u"JKQJ001|"_s};
    QTest::newRow("empty text") << QString() << QStringList();
    QTest::newRow("text without any act line") << kTitle67 + kHeader + kNote << QStringList();

    // Acts read by cells: the code cell trimmed wherever its line breaks fall.
    const QString dgka014 = u"DGKA014\t\tRemplacement\t1\t0\t2353,00\t2088,93\t\t\t1\tADC\r\n"
                            u"\t\tanesthésie\t4\t0\t996,99\t996,99\t\t\t1\tADA\r\n"_s;
    // The code cell is quoted and holds two line breaks after the code. If it were not recognised,
    // the rows at 2451,00 and 1019,00 would fall to DGKA014, the act above.
    const QString dgka268 =
        u"\"DGKA268\n\n\"\t\tRemplacement renforcé\t1\t0\t2451,00\t2451,00\t\t\t1"
        u"\tADC\r\n\t\tanesthésie\t4\t0\t1019,00\t1019,00\t\t\t1\tADA\r\n"_s;
    QTest::newRow("quoted code cell with line breaks: an act of its own, rows its own")
        << dgka014 + dgka268
        << QStringList{
               u"DGKA014|Remplacement|1-0:2353,00;2088,93;;;1;ADC|4-0:996,99;996,99;;;1;ADA"_s,
               u"DGKA268|Remplacement renforcé|1-0:2451,00;2451,00;;;1;ADC"
               u"|4-0:1019,00;1019,00;;;1;ADA"_s};
    // Trimming works on both forms, a break inside quotes and blanks around an unquoted code. The
    // code is reported without them.
    QTest::newRow("quoted code cell with one break, blanks around a plain code")
        << u"\"DGKA209\n\"\t\tX\t1\t0\t1,00\r\n JKQJ001 \t\tY\t1\t0\t2,00\r\n"_s
        << QStringList{u"DGKA209|X|1-0:1,00;;;;;"_s, u"JKQJ001|Y|1-0:2,00;;;;;"_s};
    // Neither first cell is a code once its quotes are read: one holds two codes with a word
    // between them, the other has an x after the closing quote.
    QTest::newRow("a quote holding more than a code is no code cell")
        << u"\"DGKA209 et DGKA268\"\t\tX\t1\t0\t1,00\r\n\"DGKA209\"x\t\tY\r\n"_s << QStringList();
    // JJQX004 in an old list of edition 67: the note repeats the act line's (1, 0), no amount.
    QTest::newRow("a note repeating an activity and phase without amounts is no row")
        << u"JJQX004\t\tExamen\t1\t0\t120,56\t120,56\t\t\t5\tATM\r\n"
           u"\t\tAvec ou sans : examen\t1\t0\t\t\t\t\t5\tATM\r\n"_s
        << QStringList{u"JJQX004|Examen|1-0:120,56;120,56;;;5;ATM"_s};
    // The first 4-0 line is new to the act, so it is kept with empty amounts. The second repeats
    // 4-0 and has no amount either, so it is taken for a note and dropped.
    QTest::newRow("a row of its own without amounts is a row")
        << u"JLQE001\t\tVaginoscopie\t1\t0\t\t\t\t\t2\tATM\r\n"
           u"\t\tanesthésie\t4\t0\t\t\t\t\t2\tATM\r\n"
           u"\t\tnote\t4\t0\t\t\t\t\t2\tATM\r\n"_s
        << QStringList{u"JLQE001|Vaginoscopie|1-0:;;;;2;ATM|4-0:;;;;2;ATM"_s};
    // The amount decides here: 1-0 occurs twice, but the second line carries 3,00, so both rows
    // are kept in their order.
    QTest::newRow("a repeated activity and phase with amounts stays a row")
        << u"JJQX004\t\tExamen\t1\t0\t120,56\r\n\t\tbis\t1\t0\t3,00\r\n"_s
        << QStringList{u"JJQX004|Examen|1-0:120,56;;;;;|1-0:3,00;;;;;"_s};
    // DBPA005 in edition 78.
    QTest::newRow("a row starting with a stray mark is the act's row")
        << u"DBPA005\t\tCommissurotomie\t1\t0\t549,71\t549,71\t\t\t1\tADC\r\n"
           u"*\t\tanesthésie\t4\t0\t529,68\t529,68\t\t\t1\tADA\r\n"
           u"\t\t(DELA002, GELE001)\t\t\t529,68\t529,68\t\t\t\t\r\n"_s
        << QStringList{u"DBPA005|Commissurotomie|1-0:549,71;549,71;;;1;ADC"
                       u"|4-0:529,68;529,68;;;1;ADA"_s};
    // Once heading 1 is met, the act's block is closed, so the 4-0 line below it, with its 2,00,
    // isn't given to JKQJ001 either. Dotted numbers and a number in the form 1.0600000000000001
    // are treated the same way.
    QTest::newRow("a numbered first cell is a heading, never a row of the act")
        << kJKQJ001 + u"1\t\tSYSTÈME NERVEUX\t1\t0\t1,00\r\n\t\tnote\t4\t0\t2,00\r\n"
                      u"10.01\t\tActes\t1\t0\r\n01.01.01.01\t\tx\t1\t0\r\n"
                      u"1.0600000000000001\t\ty\t1\t0\r\n"_s
        << QStringList{jkqj001};
}

// Runs each table row twice over the same bytes: once through the full parse, compared as strings,
// and once through the index, whose positions must agree with the text.
void TestCcamText::acts() {
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    const QByteArray bytes = cp(text);
    const std::string_view view(bytes.constData(), size_t(bytes.size()));
    QCOMPARE(describe(ccam::parseActs(view)), expected);

    // Each act starts where its act line does, and its blocks tile the rest of the text.
    const std::vector<ccam::ActBlock> blocks = ccam::findActBlocks(view);
    // The block search and the full parse must agree on how many acts there are, also for texts
    // with none.
    QCOMPARE(blocks.size(), size_t(expected.size()));
    const ccam::TextIndex index = ccam::indexText(view);
    std::vector<ccam::ActBlock> all = index.acts;
    all.insert(all.end(), index.headings.begin(), index.headings.end());
    // The index keeps acts and headings in two lists. They are merged and sorted by start so that
    // each block can be checked against its neighbour, whatever its kind.
    std::sort(all.begin(), all.end(),
              [](const ccam::ActBlock& a, const ccam::ActBlock& b) { return a.start < b.start; });
    for (size_t i = 0; i < blocks.size(); ++i)
        QVERIFY(ccam::isActCode(ccam::blockCode(view, blocks[i])));
    // Acts and headings together tile the text from the first of them, lines as the pane counts.
    for (size_t i = 0; i < all.size(); ++i) {
        // No gap and no overlap: a block ends at the byte where the next one starts, and the last
        // ends with the text. Anything before the first block, such as the title, belongs to none.
        QCOMPARE(all[i].end, i + 1 < all.size() ? all[i + 1].start : view.size());
        // Normalizing the bytes before the block turns LF and CR breaks into CR LF, so counting
        // those pairs gives the zero-based line for each kind of break, breaks inside quoted cells
        // included.
        QCOMPARE(
            all[i].line,
            size_t(textload::normalizeText(bytes.left(qsizetype(all[i].start))).count("\r\n")));
    }
}

void TestCcamText::actCode_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("expected");
    QTest::newRow("four capitals and three digits") << u"JKQJ001"_s << true;
    QTest::newRow("lower case") << u"jkqj001"_s << false;
    // In Windows-1252 the accented letter is a single byte, so the field is seven bytes long. It
    // must therefore be refused for its first letter, not for its length.
    QTest::newRow("accented capital") << u"ÉKQJ001"_s << false;
    QTest::newRow("digit among the letters") << u"JK1J001"_s << false;
    QTest::newRow("letter among the digits") << u"JKQJ0A1"_s << false;
    QTest::newRow("too short") << u"JKQJ01"_s << false;
    QTest::newRow("too long") << u"JKQJ0011"_s << false;
    QTest::newRow("modifier list") << u"[Y, Z]"_s << false;
}

// Calls the code test on the bare field, without the trimming of blanks and quotes that a cell of
// a whole text gets.
void TestCcamText::actCode() {
    QFETCH(QString, field);
    QFETCH(bool, expected);
    const QByteArray bytes = cp(field);
    QCOMPARE(ccam::isActCode(std::string_view(bytes.constData(), size_t(bytes.size()))), expected);
}

void TestCcamText::edition_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // "version|date", empty when none

    QTest::newRow("V67 title with au") << kTitle67 + kHeader << u"67|26/04/2021"_s;
    // This title has no "au" before the date, and the text after it must not leak into the date:
    // the cells that follow are empty and the next line starts with Code.
    QTest::newRow("V78 title without au")
        << u"CNAM - CCAM version 78 applicable 01/02/2025\t\t\t\t\t\t\t\t\t\t\r\nCode"_s
        << u"78|01/02/2025"_s;
    QTest::newRow("title with LF only")
        << u"CNAM - CCAM version 81 applicable au 01/01/2026\n"_s << u"81|01/01/2026"_s;
    QTest::newRow("list cut from an export: no title") << kJKQJ001 << QString();
    // The edition is read from the first line alone, so one empty line above the title is enough
    // to give no edition.
    QTest::newRow("title on the second line is not the edition")
        << u"\r\n"_s + kTitle67 << QString();
    QTest::newRow("no version number")
        << u"CNAM - CCAM version applicable au 26/04/2021\r\n"_s << QString();
    QTest::newRow("empty text") << QString() << QString();
}

// An edition is found complete or not at all: a title lacking its version number gives nothing,
// even though its date is readable.
void TestCcamText::edition() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QByteArray bytes = cp(text);
    const auto edition = ccam::editionOf(std::string_view(bytes.constData(), size_t(bytes.size())));
    // A missing edition becomes an empty string, while a found one contains at least the bar
    // between version and date, so the two outcomes can't be confused.
    QCOMPARE(edition ? fromCp(edition->version) + u'|' + fromCp(edition->date) : QString(),
             expected);
}

void TestCcamText::utf8FileReadThroughTheLoad() {
    // A UTF-8 export reaches the parser as the pane holds it: Windows-1252, CR LF.
    const QString text = kTitle67 + kJKQE001 + kMBFA001;
    QByteArray utf8 = text.toUtf8();
    // The file is made to differ from the pane in both encoding and line breaks, so normalizeText
    // has two conversions to make before the bytes match those of cp().
    utf8.replace("\r\n", "\n");
    const QByteArray pane = textload::normalizeText(utf8);
    const std::string_view view(pane.constData(), size_t(pane.size()));
    // The temporary arrays made by cp() live until the end of this full expression, and describe()
    // has copied the acts into strings by then, so the views stay valid while they are read.
    QCOMPARE(
        describe(ccam::parseActs(view)),
        describe(ccam::parseActs(std::string_view(cp(text).constData(), size_t(cp(text).size())))));
    // Checked against explicit bytes as well, because the comparison above would also pass if both
    // sides were parsed wrongly in the same way. \xE9 is é as a single byte.
    QCOMPARE(ccam::parseActs(view).at(0).label,
             std::string_view("Hyst\xE9roscopie avec curetage de la cavit\xE9 de l'ut\xE9rus"));
}

void TestCcamText::wholeExportsOfTheFixtures() {
    // Counts from the files by a separate script (Python's csv module over the Windows-1252
    // text): 206 act rows and 333 tariff rows in GYNECO_V67.
    const QByteArray gyneco = textload::normalizeText(testsupport::readExample("GYNECO.TXT"));
    // The acts refer to the bytes of gyneco, which is why the normalized text is kept in a named
    // variable for as long as they are used.
    const std::vector<ccam::Act> old =
        ccam::parseActs(std::string_view(gyneco.constData(), size_t(gyneco.size())));
    QCOMPARE(old.size(), size_t(206));
    size_t rows = 0;
    // Tariff rows are summed over the acts, so a row lost in one act or a note taken for a row
    // shows up in the total even when the number of acts is right.
    for (const ccam::Act& act : old)
        rows += act.rows.size();
    QCOMPARE(rows, size_t(333));
    QCOMPARE(old.front().code, std::string_view("JKQJ001"));

    const QByteArray ccam = textload::normalizeText(testsupport::readExample("CCAM.TXT"));
    const std::string_view view(ccam.constData(), size_t(ccam.size()));
    const std::vector<ccam::Act> all = ccam::parseActs(view);
    // 8242 rows whose first cell is an act code (Python's csv module): 14 of them quoted.
    QCOMPARE(all.size(), size_t(8242));
    for (const ccam::Act& act : all) {
        // One act is looked at closely because its label is hard to read. Its two rows come after
        // the quoted cell, so correct tariffs there show that the cell was closed at the right
        // place.
        if (act.code == "EQGA214") {
            // The label's quoted cell runs over two line breaks and a run of blanks.
            QVERIFY(act.label.find("\n\n") != std::string::npos);
            QCOMPARE(act.rows.size(), size_t(2));
            QCOMPARE(act.rows[0].sector1, std::string_view("724,00"));
            QCOMPARE(act.rows[1].activity, std::string_view("4"));
        }
    }
    QCOMPARE(ccam::editionOf(view)->version, std::string("78"));
    QCOMPARE(ccam::editionOf(view)->date, std::string("01/02/2025"));
}

void TestCcamText::strayQuoteBeforeManyQuotedCells() {
    // A quote never closed before the next act line, then 200,000 lines of cells made of quote
    // pairs: the stray quote is an ordinary character, the pairs are empty quoted cells, and
    // the act after them is found (and the parse stays linear).
    QByteArray text = "\t\"never closed\r\n";
    // The lines start with an empty first cell, so none of them ends a block. If each quote made
    // the parser search to the end of the text again, the work would grow with the square of the
    // number of lines.
    for (int i = 0; i < 200000; ++i)
        text += "\t\"\"x\"\"\t\"\"\"\"\r\n";
    text += cp(kJKQJ001);
    const std::vector<ccam::Act> acts =
        ccam::parseActs(std::string_view(text.constData(), size_t(text.size())));
    QCOMPARE(describe(acts), QStringList{u"JKQJ001|Hystérosonographie|1-0:69,72;69,72;;;2;ADE"_s});
    // The same junk inside one act's block: the act keeps its own row only.
    const QByteArray inBlock = cp(kJKQJ001) + text;
    // The text now begins with JKQJ001, then the junk, then JKQJ001 again. Both occurrences are
    // returned, since the parser doesn't merge acts with the same code.
    QCOMPARE(ccam::parseActs(std::string_view(inBlock.constData(), size_t(inBlock.size()))).size(),
             size_t(2));
}

// "CODE{act list}|a-p{row list}|..." with each list as modifierSet() gives it.
QStringList describeModifiers(const std::vector<ccam::Act>& acts) {
    // modifierSet() gives the items sorted and without duplicates, digits before letters: "[A, F,
    // P, S, U, 7]" comes out as {7,A,F,P,S,U}. The expected strings depend on that order.
    const auto set = [](std::string_view list) {
        QStringList items;
        for (const std::string_view item : ccam::modifierSet(list))
            items << fromCp(item);
        return u'{' + items.join(u',') + u'}';
    };
    QStringList out;
    // The act's own list is printed directly after the code and a row's list after its activity
    // and phase, so a list attached to the wrong owner changes the string.
    for (const ccam::Act& act : acts) {
        QString line = fromCp(act.code) + set(act.modifiers);
        for (const ccam::TariffRow& row : act.rows)
            line += u'|' + fromCp(row.activity) + u'-' + fromCp(row.phase) + set(row.modifiers);
        out << line;
    }
    return out;
}

void TestCcamText::modifierLists_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // A list is printed one line below the row it applies to. In JKQE001 it stands on the 4-0 line
    // but goes to 1-0, and 4-0 keeps an empty set.
    QTest::newRow("list at the head of the next row: the row above's")
        << kJKQE001 + kJKQH001
        << QStringList{u"JKQE001{}|1-0{7,A,F,P,S,U}|4-0{}"_s, u"JKQH001{}|1-0{Y,Z}"_s};
    QTest::newRow("after an act row without tariff: the act's own")
        << kGBBA001 << QStringList{u"GBBA001{3,7,A,J,K,T}|1-0{}|2-0{}|4-0{}"_s};
    // Both owners in one act: the first list comes before the first tariff row and goes to the
    // act, the second follows row 1-1 and goes to it, not to the 4-1 row on its own line.
    QTest::newRow("BDLA003: the act's own list on a note, then rows with their lists")
        << u"BDLA003\t\tPose\t\t\t\t\t\t\t\t\r\n[A, 6, 7, 8, 3]\t\tIndication\t\t\t\t\r\n"
           u"\t\tPhase 1\t1\t1\t296,36\t296,36\t\t\t1\tADC\r\n[J,K,T]\t\tanesthésie\t4\t1\t1,00\r\n"_s
        << QStringList{u"BDLA003{3,6,7,8,A}|1-1{J,K,T}|4-1{}"_s};
    // A plain note in between doesn't break the link with the row above. Once the row has a list,
    // a later one such as [X] is not added to it.
    QTest::newRow("a note between a row and its list")
        << u"HFMC007\t\tGastroplastie\t1\t0\t461,91\r\n\t\tIndication\r\n"
           u"[A, J, K, T, 3]\t\tFormation\r\n[X]\t\tsecond list ignored\r\n"_s
        << QStringList{u"HFMC007{}|1-0{3,A,J,K,T}"_s};
    // The no-break space after A is trimmed like an ordinary blank, and the 4 that occurs twice is
    // kept once, leaving {3,4,A}.
    QTest::newRow("spacing and no-break spaces trimmed, items once")
        << u"JKQJ001\t\tX\t1\t0\t1,00\r\n[A\u00a0, 4,  3,4]\t\t\r\n"_s
        << QStringList{u"JKQJ001{}|1-0{3,4,A}"_s};
    QTest::newRow("a stray mark holds no list") << u"DBPA005\t\tC\t1\t0\t549,71\r\n"
                                                   u"*\t\tanesthésie\t4\t0\t529,68\r\n"_s
                                                << QStringList{u"DBPA005{}|1-0{}|4-0{}"_s};
}

void TestCcamText::modifierLists() {
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    const QByteArray bytes = cp(text);
    QCOMPARE(describeModifiers(ccam::parseActs({bytes.constData(), size_t(bytes.size())})),
             expected);
}

// Covers the two tests that decide what a first cell without a code means: a heading number ends
// the act above, while a stray mark is ignored and its line read as a row of the act.
void TestCcamText::firstCells_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("heading");
    QTest::addColumn<bool>("stray");
    QTest::newRow("chapter") << u"1"_s << true << false;
    QTest::newRow("paragraph") << u"10.01"_s << true << false;
    QTest::newRow("four levels, blanks around") << u" 01.01.01.01 "_s << true << false;
    QTest::newRow("a number as the spreadsheet wrote it")
        << u"1.0600000000000001"_s << true << false;
    QTest::newRow("dot at the end") << u"1."_s << false << false;
    QTest::newRow("two dots") << u"1..2"_s << false << false;
    // One comma between digits is accepted as a number, but a comma mixed with a dot, or one at
    // the end, is not.
    QTest::newRow("decimal comma, a numeric cell shown in French") << u"19,03"_s << true << false;
    QTest::newRow("comma at the end") << u"1,"_s << false << false;
    QTest::newRow("comma and dot") << u"1,06.01"_s << false << false;
    QTest::newRow("star") << u"*"_s << false << true;
    QTest::newRow("dash and bullet") << u"- •"_s << false << true;
    QTest::newRow("a modifier letter") << u"A"_s << false << false;
    QTest::newRow("an accented letter") << u"É"_s << false << false;
    QTest::newRow("a modifier list") << u"[A]"_s << false << false;
    QTest::newRow("empty") << QString() << false << false;
    // Length matters for marks: one star, or a dash and a bullet with a blank, count as stray, but
    // a run of four does not.
    QTest::newRow("four marks") << u"****"_s << false << false;
}

// Both tests run on the same cell. An act code, a modifier list or an empty cell must get false
// from each of them.
void TestCcamText::firstCells() {
    QFETCH(QString, cell);
    QFETCH(bool, heading);
    QFETCH(bool, stray);
    const QByteArray bytes = cp(cell);
    const std::string_view view(bytes.constData(), size_t(bytes.size()));
    QCOMPARE(ccam::isHeadingNumber(view), heading);
    QCOMPARE(ccam::isStrayMark(view), stray);
}

void TestCcamText::headingsNotesAndExtents() {
    // What an index of a whole text gives: headings with their titles, each act's extent ending
    // at the next heading, its own row's end, its notes with their places, lines from 0.
    const QByteArray bytes = cp(kTitle67 + u"10\t\t\"TITRE\r\nSUR DEUX LIGNES\"\t\t\r\n"_s +
                                kJKQE001 + kNote + u"10.01\t\tActes\t\r\n"_s + kHBGD358);
    const std::string_view view(bytes.constData(), size_t(bytes.size()));
    const ccam::TextIndex index = ccam::indexText(view);
    QCOMPARE(index.headings.size(), size_t(2));
    QCOMPARE(index.acts.size(), size_t(2));
    QCOMPARE(ccam::readHeading(view, index.headings[0]).title,
             std::string("TITRE\nSUR DEUX LIGNES"));
    QCOMPARE(ccam::readHeading(view, index.headings[1]).number, std::string("10.01"));
    QCOMPARE(index.headings[0].line, size_t(1));
    QCOMPARE(index.headings[0].endLine, size_t(3));
    QCOMPARE(index.acts[0].line, size_t(3));
    QCOMPARE(index.acts[0].endLine, index.headings[1].line);

    const ccam::Act act = ccam::readAct(view, index.acts[0], ccam::ReadMode::WithNotes);
    QCOMPARE(act.end, index.headings[1].start);
    // section() stops before the LF but keeps the CR, so the added 1 accounts for the LF: the
    // row's end is the start of the following line.
    QCOMPARE(act.rowEnd, act.offset + size_t(cp(kJKQE001.section(u'\n', 0, 0)).size()) + 1);
    QStringList notes;
    for (const ccam::Note& note : act.notes)
        notes << fromCp(note.text) + u'@' + QString::number(note.offset - act.offset);
    // The second note starts right after the three lines of kJKQE001, and the first one starts its
    // own line's length before that. Offsets point to the start of the note's line, not to its
    // first letter.
    const qsizetype noteAt = cp(kJKQE001).size();
    QCOMPARE(notes, (QStringList{u"(GELE001)@%1"_s.arg(
                                     noteAt - cp(u"\t\t(GELE001)\t\t\t\t\t\t\t\t\r\n"_s).size()),
                                 u"À l'exclusion de : scanographie unilatérale ou bilatérale\n- de "
                                 u"l'angle pontocérébelleux (LAQK011)@%1"_s.arg(noteAt)}));
    // The anaesthesia row is placed where its line starts, at the modifier list, and not at the
    // cell holding the activity.
    QCOMPARE(act.rows.at(1).offset - act.offset,
             size_t(cp(kJKQE001.section(u'\n', 0, 0)).size()) + 1);
    // Without notes asked for, none is kept.
    QVERIFY(ccam::readAct(view, index.acts[0]).notes.empty());
}

void TestCcamText::unclosedQuoteInAnEditedList() {
    // An old list edited into an unclosed quote: the quote is an ordinary character up to the
    // next act, heading or quoted code line; every act after it is read, the quoted one too.
    const QString text = kJKQJ001 + u"\t\t\"note laissée ouverte\t\t\r\n"_s + kJKQE001 +
                         u"\t\t\"encore\r\n\"DGKA268\n\"\t\tRemplacement\t1\t0\t1,00\r\n"_s +
                         kJKQH001;
    const QByteArray bytes = cp(text);
    QStringList codes;
    for (const ccam::Act& act : ccam::parseActs({bytes.constData(), size_t(bytes.size())}))
        codes << fromCp(act.code) + u':' + QString::number(act.rows.size());
    // The quote that opens DGKA268's code cell could pass for the one closing "encore". Taken that
    // way, the act would vanish and its row would go to JKQE001, which must keep its two rows.
    QCOMPARE(codes, (QStringList{u"JKQJ001:1"_s, u"JKQE001:2"_s, u"DGKA268:1"_s, u"JKQH001:1"_s}));
}

// Runs the tests without a graphical interface. The moc output is included below because the class
// with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCcamText)
#include "tst_ccamtext.moc"
