// The result list's rules without a window: what a line belongs to and the act's own row, the
// act code a search text stands for, the cell a row shows, the summary line; and the list made
// over the real export (examples/CCAM.TXT) against a plain reading of its lines and against the
// occurrence counter, its row cap and its memory.

#include "ccam/ccamtext.h"
#include "results/resultlist.h"
#include "search/counter.h"
#include "testsupport.h"
#include "text/cp1252.h"

#include <QTest>

#include <set>

using namespace Qt::StringLiterals;

namespace {

// Lines cut from edition 78, line breaks as the pane has them.
const QString kSample =
    u"CNAM - CCAM version 78 applicable 01/02/2025\t\t\t\t\t\t\t\t\t\t\r\n"
    u"08.01.07.04\t\tPonction, biopsie et prélèvement de l'appareil génital "
    u"féminin\t\t\t\t\t\t\t\t\r\n"
    u"\t\tFacturation : les actes du sous paragraphe 08.01.07.04\t\t\t\t\t\t\t\t\r\n"
    u"JMHA001\t\tBiopsie de la vulve\t1\t0\t25,45\t18,79\t\t\t2\tADC\r\n"
    u"\t\t(ZZLP025)\t\t\t\t\t\t\t\t\r\n"
    u"\"DGKA268\r\n"
    u"\r\n"
    u"\"\t\tRemplacement de l'aorte\t1\t0\t2451,00\t2451,00\t\t\t1\tADC\r\n"
    u"19.030000000000001\t\tMODIFICATEURS\t\t\t\t\t\t\t\t\r\n"
    u"H\t\tModificateur numérique pour radiothérapie, niveau 1\t\t\t+100%\t+100%\t\t\t\t\r\n"
    u"\t\tA mentionner avec le code de l'acte\t\t\t\t\t\t\t\t\r\n"_s;

// TextBuffer takes bytes, so the string goes through Windows-1252 first; the accented letters of
// kSample all exist in that code page.
TextBuffer bufferOf(const QString& text) {
    return TextBuffer(cp1252::encodeLossy(text));
}

// The line ends must be CRLF here: listOfTheExport splits the decoded text on "\r\n" and compares
// the resulting indexes with the buffer's line numbers.
TextBuffer sampleExport() {
    return TextBuffer(testsupport::crLfLineEnds(testsupport::readExample("CCAM.TXT")));
}

} // namespace

// Qt Test runs each private slot as a test. Where a slot has a twin ending in _data, that twin
// runs first and the test then runs once per row it added, so the two names must stay in step.
class TestResults : public QObject {
    Q_OBJECT

private slots:
    void ownerOfLine_data();
    void ownerOfLine();
    void actCode_data();
    void actCode();
    void shownCell_data();
    void shownCell();
    void summary_data();
    void summary();
    void noAct_data();
    void noAct();
    void listOfTheExport_data();
    void listOfTheExport();
    void actsOwnRowFirst();
    void rowCapAndMemory();
};

// The numbers are zero-based line indexes into kSample, and the quoted DGKA268 cell alone takes 5,
// 6 and 7. A line added to or taken from the sample shifts every row after it.
void TestResults::ownerOfLine_data() {
    QTest::addColumn<int>("line");
    // "" none, "h" heading, "a" act, "o" the act's own row, "m" a row of the modifiers appendix
    QTest::addColumn<QString>("owner");
    QTest::newRow("title line: before any act or heading") << 0 << "";
    QTest::newRow("a heading's line") << 1 << "h";
    QTest::newRow("a heading's note") << 2 << "h";
    QTest::newRow("an act's code row") << 3 << "o";
    // ZZLP025 has the shape of an act code but stands in the label column, so the line still
    // belongs to JMHA001 above it.
    QTest::newRow("an act's note citing a code") << 4 << "a";
    QTest::newRow("quoted code cell: its first line is the own row") << 5 << "o";
    QTest::newRow("quoted code cell: a line inside it") << 6 << "a";
    QTest::newRow("quoted code cell: the line with the label") << 7 << "a";
    QTest::newRow("the modifiers appendix's heading") << 8 << "h";
    QTest::newRow("a modifier's row: no act") << 9 << "m";
    QTest::newRow("a modifier's note: no act") << 10 << "m";
}

// The index is built over text.view(), so text is declared first and outlives it. Each possible
// owner is folded into one letter, which lets a single comparison cover all the fields.
void TestResults::ownerOfLine() {
    QFETCH(int, line);
    QFETCH(QString, owner);
    const TextBuffer text = bufferOf(kSample);
    ccam::ActIndex index(text.view());
    index.complete();
    const std::optional<results::LineOwner> o =
        results::ownerOfLine(index, std::size_t(text.lineStart(line)));
    const QString got = !o           ? u""_s
                        : o->heading ? u"h"_s
                        : !o->act    ? u"m"_s
                        : o->ownRow  ? u"o"_s
                                     : u"a"_s;
    QCOMPARE(got, owner);
}

// A code is four letters then three digits, with nothing else in the text but blanks around it.
// The rows break one part of that shape at a time.
void TestResults::actCode_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("code"); // empty: none
    QTest::newRow("a code") << "JKQX015"
                            << "JKQX015";
    QTest::newRow("small letters, blanks around") << "  jkqx015\t"
                                                  << "JKQX015";
    QTest::newRow("six characters") << "JKQX01"
                                    << "";
    QTest::newRow("a digit among the letters") << "JK1X015"
                                               << "";
    QTest::newRow("a letter among the digits") << "JKQX0A5"
                                               << "";
    // É is a letter to Unicode but not one of A to Z, so a test based on QChar::isLetter alone
    // would wrongly let this through.
    QTest::newRow("an accented letter") << "JKÉX015"
                                        << "";
    QTest::newRow("two codes") << "JKQX015 JKQX027"
                               << "";
    QTest::newRow("a word") << "biopsie"
                            << "";
}

void TestResults::actCode() {
    QFETCH(QString, text);
    QFETCH(QString, code);
    // A missing code becomes a null QString, which compares equal to the empty string in the rows,
    // so "" stands for no result.
    QCOMPARE(results::actCodeOf(text).value_or(QString()), code);
}

// The cell shown is the third, after two tabs. When that cell is empty the whole line is shown
// instead, without the blanks at its ends.
void TestResults::shownCell_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("shown");
    QTest::newRow("an act's label") << "JMHA001\t\tBiopsie de la vulve\t1\t0\t25,45"
                                    << "Biopsie de la vulve";
    QTest::newRow("a note") << "\t\t(ZZLP025)\t\t\t"
                            << "(ZZLP025)";
    QTest::newRow("a heading's title") << "1\t\tSYSTÈME NERVEUX\t\t"
                                       << "SYSTÈME NERVEUX";
    // The cell opens a quote that closes on a later line, so only the opening quote and the
    // trailing blank go.
    QTest::newRow("a quoted cell opening") << "[A, F]\t\t\"Avec ou sans : "
                                           << "Avec ou sans :";
    // Only the outer pair of quotes is dropped. The doubled quotes inside stay doubled, because
    // the result is a span of the original bytes and cannot rewrite them.
    QTest::newRow("a quoted cell on one line") << "\t\t\"Comprend : a \"\"b\"\"\"\t\t"
                                               << "Comprend : a \"\"b\"\"";
    QTest::newRow("a line inside a quoted cell") << "- biopsie et/ou prélèvement "
                                                 << "- biopsie et/ou prélèvement";
    // Three tabs come before the 4, so the third cell is empty and the fallback applies: the span
    // runs from the 4 to the last tariff, tabs between them included.
    QTest::newRow("a tariff row without label: the whole line") << "\t\t\t4\t0\t125,56\t125,56"
                                                                << "4\t0\t125,56\t125,56";
    QTest::newRow("an empty row") << "\t\t\t\t"
                                  << "";
}

void TestResults::shownCell() {
    QFETCH(QString, line);
    QFETCH(QString, shown);
    const QByteArray bytes = cp1252::encodeLossy(line);
    // The view points into bytes, which must stay alive while the span is in use. Start and end
    // are byte offsets with the end excluded, so the slice is cut from the bytes and decoded
    // afterwards.
    const results::Span s = results::shownCell(std::string_view(bytes.constData(), bytes.size()));
    QCOMPARE(cp1252::decode(bytes.mid(s.start, s.end - s.start)), shown);
}

void TestResults::summary_data() {
    // Qt Test checks the type of each value against its column, and a plain int literal is not a
    // qsizetype on 64-bit systems, hence the casts in the rows.
    QTest::addColumn<qsizetype>("lines");
    QTest::addColumn<qsizetype>("acts");
    QTest::addColumn<qsizetype>("kept");
    QTest::addColumn<bool>("done");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << qsizetype(0) << qsizetype(0) << qsizetype(0) << true
                             << "Aucune occurrence";
    // Zero lines means "Aucune occurrence" only once the search is done; before that, the text
    // must not claim there is nothing.
    QTest::newRow("nothing yet") << qsizetype(0) << qsizetype(0) << qsizetype(0) << false << "…";
    QTest::newRow("one") << qsizetype(1) << qsizetype(1) << qsizetype(1) << true
                         << "1 ligne dans 1 acte";
    // Lines outside any act count as lines but add no act. Zero takes the singular, as French has
    // it.
    QTest::newRow("lines in headings only")
        << qsizetype(2) << qsizetype(0) << qsizetype(2) << true << "2 lignes dans 0 acte";
    QTest::newRow("many") << qsizetype(326) << qsizetype(214) << qsizetype(326) << true
                          << "326 lignes dans 214 actes";
    QTest::newRow("counting") << qsizetype(12) << qsizetype(9) << qsizetype(12) << false
                              << "12 lignes dans 9 actes …";
    // The tail appears because kept (10,000) is below lines (31,234); the line and act counts
    // before it are still the full ones.
    QTest::newRow("beyond the cap")
        << qsizetype(31234) << qsizetype(8001) << qsizetype(10000) << true
        << "31 234 lignes dans 8 001 actes — … 10 000 premières lignes sur 31 234";
    // While counting goes on the total is not known, so "…" takes its place in the tail, and the
    // closing "…" is the same mark as in the "counting" row.
    QTest::newRow("beyond the cap, counting")
        << qsizetype(12000) << qsizetype(3000) << qsizetype(10000) << false
        << "12 000 lignes dans 3 000 actes — … 10 000 premières lignes sur … …";
}

void TestResults::summary() {
    QFETCH(qsizetype, lines);
    QFETCH(qsizetype, acts);
    QFETCH(qsizetype, kept);
    QFETCH(bool, done);
    QFETCH(QString, text);
    QCOMPARE(results::summaryText(lines, acts, kept, done), text);
}

// The text is trimmed but keeps the case typed: " jkqx999\t" gives jkqx999, where actCodeOf would
// give capitals. An empty box leaves no blank after "acte".
void TestResults::noAct_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::newRow("a code the text lacks") << "JKQX999"
                                           << "Aucun acte JKQX999";
    QTest::newRow("blanks around") << " jkqx999\t"
                                   << "Aucun acte jkqx999";
    QTest::newRow("no code") << "biopsie"
                             << "Aucun acte biopsie";
    QTest::newRow("an empty box") << ""
                                  << "Aucun acte";
}

void TestResults::noAct() {
    QFETCH(QString, box);
    QFETCH(QString, text);
    QCOMPARE(results::noActText(box), text);
}

// "biopsie" runs with and without whole line to check both ways of counting, JKQX015 brings in the
// row moved to the front, and "xyzzy" checks that an empty list still finishes and agrees with a
// count of zero.
void TestResults::listOfTheExport_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeLine");
    QTest::newRow("a label fragment") << "biopsie" << false << false;
    QTest::newRow("a label fragment, whole line") << "biopsie" << false << true;
    QTest::newRow("a fragment on many lines, case") << "Examen" << true << false;
    QTest::newRow("a tariff") << "23,00" << false << false;
    QTest::newRow("a code cited in notes") << "JKQX015" << false << false;
    QTest::newRow("nowhere") << "xyzzy" << false << false;
}

// Every line holding the text, once, in order; the acts they lie in; the hits add up to the
// counter's occurrences (its lines with the whole line); the pane unchanged by the list.
void TestResults::listOfTheExport() {
    QFETCH(QString, search);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeLine);
    const TextBuffer text = sampleExport();
    ccam::ActIndex index(text.view());
    // The options are given by position: the second is the case, the third the whole line, and the
    // others stay off.
    const SearchOptions options{false, matchCase, wholeLine, false, false};
    results::ResultList list(text, index, search, options);
    // One call must finish the work, since everything below compares complete counts.
    QVERIFY(list.advance());

    // A plain reading: the lines that hold the text, and the acts that hold those lines.
    const QString whole = cp1252::decode(text.bytes());
    // The index in this list serves as the line number. If the text ends with a line break, the
    // split adds an empty last piece, which cannot hold a search text.
    const QStringList lines = whole.split(u"\r\n"_s);
    const std::vector<ccam::ActBlock> acts = ccam::findActBlocks(text.view());
    std::vector<qint64> expected;
    // An act is identified by its start offset, and the set keeps it once however many of its
    // lines match.
    std::set<std::size_t> expectedActs;
    for (qsizetype l = 0; l < lines.size(); ++l) {
        if (!lines[l].contains(search, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive))
            continue;
        expected.push_back(l);
        const auto start = std::size_t(text.lineStart(l));
        // Blocks exclude their end, so a line that starts exactly where one act ends is not
        // counted in that act.
        const auto act = std::find_if(acts.begin(), acts.end(), [&](const ccam::ActBlock& a) {
            return a.start <= start && start < a.end;
        });
        if (act != acts.end())
            expectedActs.insert(act->start);
    }
    std::vector<qint64> got;
    qsizetype hits = 0;
    // Rows stop at the cap while lines go on being counted, so this comparison suits only searches
    // with at most kRowCap matching lines.
    for (qsizetype r = 0; r < list.rowCount(); ++r) {
        got.push_back(list.row(r).line);
        hits += list.row(r).hits;
    }
    std::sort(got.begin(), got.end()); // the searched act's own row comes first
    // Both sides are vectors, not sets, so a line listed twice fails here as surely as one left
    // out.
    QCOMPARE(got, expected);
    QCOMPARE(list.lineCount(), qsizetype(expected.size()));
    QCOMPARE(list.actCount(), qsizetype(expectedActs.size()));
    OccurrenceCounter counter(text, search, options);
    QVERIFY(counter.advance());
    // With the whole line on, the counter counts a line once, which matches the rows. Otherwise a
    // line holding the text twice is one row with two hits, so the hits are what must add up.
    QCOMPARE(wholeLine ? list.rowCount() : hits, counter.total());
}

// JKQX015 is first cited in other acts' notes: its own row comes first, marked, the others in
// the text's order.
void TestResults::actsOwnRowFirst() {
    const TextBuffer text = sampleExport();
    ccam::ActIndex index(text.view());
    results::ResultList list(text, index, u"jkqx015"_s, {});
    QVERIFY(list.advance());
    // Three rows are the least that let the order check below run, as it starts by comparing row 2
    // with row 1.
    QVERIFY(list.rowCount() >= 3);
    QCOMPARE(list.frontCount(), 1);
    const results::Row& own = list.row(0);
    QVERIFY(own.own);
    // Eight bytes are the seven of the code and the tab after it, which tells the act's code row
    // from a line that merely cites it.
    QCOMPARE(ccam::lineAt(text.view(), std::size_t(text.lineStart(own.line))).substr(0, 8),
             std::string_view("JKQX015\t"));
    for (qsizetype r = 1; r < list.rowCount(); ++r) {
        // The row moved to the front must not appear again at its old place. Rows marked as
        // another act's own are allowed.
        QVERIFY(!list.row(r).own || list.row(r).line != own.line);
        if (r > 1)
            QVERIFY(list.row(r - 1).line < list.row(r).line);
    }
    // A citing line comes earlier in the text than the act, so row 0 really was moved and did not
    // just happen to be first.
    QVERIFY(list.row(1).line < own.line);
    // Another act's code row is marked but keeps its place.
    results::ResultList other(text, index, u"JKQX01"_s, {});
    QVERIFY(other.advance());
    // Six characters do not make a code, so no row is brought to the front even though code rows
    // match.
    QCOMPARE(other.frontCount(), 0);
}

// « e » is on most lines: 10,000 rows kept, every line counted; 16 bytes a row, whatever the
// vectors' growth, and never more than 32.
void TestResults::rowCapAndMemory() {
    const TextBuffer text = sampleExport();
    ccam::ActIndex index(text.view());
    results::ResultList list(text, index, u"e"_s, {});
    QVERIFY(list.advance());
    QCOMPARE(list.rowCount(), results::kRowCap);
    // Strictly more lines than the cap proves that rows were dropped; equality would leave the cap
    // untested.
    QVERIFY(list.lineCount() > results::kRowCap);
    // Ending on the full count also shows that the search is finished, since an unfinished one
    // would end with "…".
    QVERIFY(list.summary().endsWith(u"— … 10 000 premières lignes sur "_s +
                                    results::countText(list.lineCount())));
    // A vector that doubles its capacity can hold almost twice what it needs, so 16 bytes a row
    // may become nearly 32: at most 320,000 bytes for 10,000 rows.
    QVERIFY(list.memoryBytes() <= std::size_t(32 * list.rowCount()));
}

// This main creates a QCoreApplication, so the tests need no display. The moc file is included
// after it because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestResults)
#include "tst_results.moc"
