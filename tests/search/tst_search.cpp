#include "search/search.h"
#include "searchtest.h"
#include "testsupport.h"
#include "text/cp1252.h"
#include "text/textbuffer.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <optional>

using Steps = QList<Step>;

Q_DECLARE_METATYPE(Steps)

using namespace Qt::StringLiterals;

static QByteArray describe(const Step& step) {
    if (!step)
        return "nothing found";
    return "{" + QByteArray::number(step->start) + ", " + QByteArray::number(step->length) + "}";
}

using namespace searchtest;

namespace {

// The fixture holds bare LF inside quoted cells; the pane's text has CR LF everywhere.
using testsupport::withCrLf;

// Reference rules written independently of the search: Unicode's own idea of small letters
// and of letters, applied to the decoded character.
unsigned char referenceFold(unsigned char byte) {
    return cp1252::fromUnicode(cp1252::toUnicode(byte).toLower()).value_or(byte);
}

// Tries every start position in turn.
qsizetype referenceFind(const QByteArray& text, qsizetype from, const QByteArray& needle,
                        bool wholeWord, bool matchCase, unsigned char (*fold)(unsigned char),
                        bool (*wordChar)(unsigned char)) {
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(text[i]); };
    for (qsizetype p = std::max<qsizetype>(from, 0); p + needle.size() <= text.size(); ++p) {
        bool same = !needle.isEmpty();
        for (qsizetype i = 0; same && i < needle.size(); ++i) {
            const unsigned char t = at(p + i);
            const unsigned char n = static_cast<unsigned char>(needle[i]);
            same = matchCase ? t == n : fold(t) == fold(n);
        }
        if (!same)
            continue;
        const qsizetype end = p + needle.size();
        if (wholeWord &&
            ((p > 0 && wordChar(at(p - 1))) || (end < text.size() && wordChar(at(end)))))
            continue;
        return p;
    }
    return -1;
}

// The small alphabet of the random texts, with its own plain rules.
unsigned char smallFold(unsigned char byte) {
    switch (byte) {
    case 'A':
        return 'a';
    case 0xC9: // É
        return 0xE9;
    default:
        return byte;
    }
}

bool smallWordChar(unsigned char byte) {
    return byte == 'a' || byte == 'A' || byte == 0xE9 || byte == 0xC9 ||
           (byte >= '0' && byte <= '9');
}

QByteArray randomPiece(QRandomGenerator& random, int maxTokens) {
    static const char* const tokens[] = {"a", "A", "\xE9", "\xC9", " ", "-", "\r\n", "0", "7"};
    QByteArray out;
    const int count = int(random.bounded(maxTokens + 1));
    for (int i = 0; i < count; ++i)
        out += tokens[random.bounded(int(std::size(tokens)))];
    return out;
}

} // namespace

class TestSearch : public QObject {
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
    void emptySearchText();
    void differentialRandom();
    void differentialFixture_data();
    void differentialFixture();
    void oldListCodesInNomenclature_data();
    void oldListCodesInNomenclature();
    void backwardsThroughALongRun_data();
    void backwardsThroughALongRun();
};

// Longer than 60 lines on purpose: one table, a row per rule of the search step.
void TestSearch::steps_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("selStart");
    QTest::addColumn<qsizetype>("selLength");
    QTest::addColumn<QString>("searchText");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeLine");
    // The selection after each successive step; a step that finds nothing leaves it as it was.
    QTest::addColumn<Steps>("expected");

    const auto row = [](const char* name, const QString& text, const QString& searchText,
                        bool wholeWord, bool matchCase, bool wholeLine, Steps expected,
                        qsizetype selStart = 0, qsizetype selLength = 0) {
        QTest::newRow(name) << text << selStart << selLength << searchText << wholeWord << matchCase
                            << wholeLine << expected;
    };

    // Steps and ranges.
    row("blanks only search text finds the blanks", u"ab   cd  e"_s, u"  "_s, false, false, false,
        {sel(2, 2), sel(7, 2), kNothing});
    row("occurrence at the very end", u"abc def"_s, u"def"_s, false, false, false,
        {sel(4, 3), kNothing});
    row("four a and aa: 0, then 2, then nothing, then nothing again", u"aaaa"_s, u"aa"_s, false,
        false, false, {sel(0, 2), sel(2, 2), kNothing, kNothing});
    row("empty selection with the caret elsewhere starts at 0", u"acte acte"_s, u"acte"_s, false,
        false, false, {sel(0, 4), sel(5, 4), kNothing}, 7, 0);
    row("user selection: search starts just after it", u"acte acte acte"_s, u"acte"_s, false, false,
        false, {sel(10, 4), kNothing}, 3, 4);
    row("selection ending at the end of the text: empty range", u"acte"_s, u"acte"_s, false, false,
        false, {kNothing}, 0, 4);
    row("search text longer than the rest of the text", u"abcdef"_s, u"efg"_s, false, false, false,
        {kNothing}, 3, 1);
    row("search text longer than the whole text", u"abc"_s, u"abcd"_s, false, false, false,
        {kNothing});
    row("character missing from Windows-1252 never matches", u"valeur ? 3"_s, u"≥ 3"_s, false,
        false, false, {kNothing});
    row("euro sign matches its byte", u"prix 5 €"_s, u"€"_s, false, true, false,
        {sel(7, 1), kNothing});
    row("undefined byte 0x81 matches U+0081", u"x\u0081y"_s, QString(QChar(0x81)), false, true,
        false, {sel(1, 1), kNothing});

    // Case.
    row("case off: colpo finds Colpo", u"Colpo"_s, u"colpo"_s, false, false, false,
        {sel(0, 5), kNothing});
    row("case on: colpo does not find Colpo", u"Colpo"_s, u"colpo"_s, false, true, false,
        {kNothing});
    row("case off: é finds É", u"x LÉSION"_s, u"lésion"_s, false, false, false,
        {sel(2, 6), kNothing});
    row("case on: é does not find É", u"x LÉSION"_s, u"lésion"_s, false, true, false, {kNothing});
    row("case off: œ finds Œ", u"ŒIL œil"_s, u"œil"_s, false, false, false,
        {sel(0, 3), sel(4, 3), kNothing});
    row("case on: œ finds only œ", u"ŒIL œil"_s, u"œil"_s, false, true, false,
        {sel(4, 3), kNothing});
    row("case off: ÿ finds Ÿ", u"L'HAŸ"_s, u"haÿ"_s, false, false, false, {sel(2, 3), kNothing});
    row("case off: Ÿ finds ÿ", u"l'haÿ"_s, u"HAŸ"_s, false, false, false, {sel(2, 3), kNothing});
    row("case off: every accented capital finds its small letter", u"ÀÇÉÈÊÎÏÔÛÜŒŠŽŸÞÐØ"_s,
        u"àçéèêîïôûüœšžÿþðø"_s, false, false, false, {sel(0, 17), kNothing});
    row("case off: every small accented letter finds its capital", u"àçéèêîïôûüœšžÿþðø"_s,
        u"ÀÇÉÈÊÎÏÔÛÜŒŠŽŸÞÐØ"_s, false, false, false, {sel(0, 17), kNothing});
    row("case on: accented capitals differ", u"ÀÇÉÈÊÎÏÔÛÜŒŠŽŸÞÐØ"_s, u"àçéèêîïôûüœšžÿþðø"_s, false,
        true, false, {kNothing});
    row("case off: accents are not folded", u"été"_s, u"ete"_s, false, false, false, {kNothing});
    row("case off: ß matches only itself", u"STRASSE straße"_s, u"STRAßE"_s, false, false, false,
        {sel(8, 6), kNothing});
    row("case off: × and ÷ are not a case pair", u"÷"_s, u"×"_s, false, false, false, {kNothing});
    row("case off: search text without letters", u"12,46 12,4"_s, u"12,4"_s, false, false, false,
        {sel(0, 4), sel(6, 4), kNothing});

    // Whole word against word characters.
    row("whole word: colpo is not the start of colposcopie", u"colposcopie colpo"_s, u"colpo"_s,
        true, false, false, {sel(12, 5), kNothing});
    row("part of a word when whole word is off", u"colposcopie colpo"_s, u"colpo"_s, false, false,
        false, {sel(0, 5), sel(12, 5), kNothing});
    row("whole word: a letter before", u"xcutan cutan"_s, u"cutan"_s, true, false, false,
        {sel(7, 5), kNothing});
    row("whole word: a digit after, JKHD00 not in JKHD001", u"JKHD001 JKHD00"_s, u"JKHD00"_s, true,
        false, false, {sel(8, 6), kNothing});
    row("whole word: a digit before", u"1JKHD001 JKHD001"_s, u"JKHD001"_s, true, false, false,
        {sel(9, 7), kNothing});
    row("whole word: an accented letter after, cutan not in cutané", u"cutané, cutan."_s,
        u"cutan"_s, true, false, false, {sel(8, 5), kNothing});
    row("whole word: an accented capital before", u"Écho écho"_s, u"cho"_s, true, false, false,
        {kNothing});
    row("whole word: œ is a letter", u"sœur s"_s, u"s"_s, true, false, false,
        {sel(5, 1), kNothing});
    row("whole word: ß is a letter", u"ßa a"_s, u"a"_s, true, true, false, {sel(3, 1), kNothing});
    row("whole word: µ is a letter", u"µg g"_s, u"g"_s, true, false, false, {sel(3, 1), kNothing});
    row("whole word: ª and º are letters", u"1ª 1º 1"_s, u"1"_s, true, false, false,
        {sel(6, 1), kNothing});
    row("whole word and match case together", u"Colpo colpos colpo"_s, u"colpo"_s, true, true,
        false, {sel(13, 5), kNothing});
    row("whole word, case off: capitals in a longer word skipped", u"ACTEUR Acte"_s, u"acte"_s,
        true, false, false, {sel(7, 4), kNothing});
    row("whole word judges the text around, not the search text's ends", u"x-acte -acte"_s,
        u"-acte"_s, true, false, false, {sel(7, 5), kNothing});

    // Whole word against each separator.
    row("separator: space", u"acte acte"_s, u"acte"_s, true, false, false,
        {sel(0, 4), sel(5, 4), kNothing});
    row("separator: tab", u"JKHD001\tacte"_s, u"JKHD001"_s, true, false, false,
        {sel(0, 7), kNothing});
    row("separator: apostrophe '", u"l'acte'"_s, u"acte"_s, true, false, false,
        {sel(2, 4), kNothing});
    row("separator: apostrophe ’", u"l’acte’"_s, u"acte"_s, true, false, false,
        {sel(2, 4), kNothing});
    row("separator: hyphen", u"intra-utérin-"_s, u"utérin"_s, true, false, false,
        {sel(6, 6), kNothing});
    row("separator: punctuation", u"(acte),acte;acte.acte:acte/acte"_s, u"acte"_s, true, false,
        false, {sel(1, 4), sel(7, 4), sel(12, 4), sel(17, 4), sel(22, 4), sel(27, 4), kNothing});
    row("separator: line break", u"x\r\nacte\r\n"_s, u"acte"_s, true, false, false,
        {sel(3, 4), kNothing});
    row("separator: non-breaking space", u"\u00A0acte\u00A0:"_s, u"acte"_s, true, false, false,
        {sel(1, 4), kNothing});
    row("separator: spacing circumflex", u"xˆacte"_s, u"acte"_s, true, false, false,
        {sel(2, 4), kNothing});
    row("separator: superscript two", u"cm² cm2"_s, u"cm"_s, true, false, false,
        {sel(0, 2), kNothing});

    // Whole line.
    row("whole line: a middle line, line break included", u"L1 aa\r\nL2 JKHD001 x\r\nL3\r\n"_s,
        u"JKHD001"_s, false, false, true, {sel(7, 14), kNothing});
    row("whole line: the last line without a line break runs to the end", u"L1\r\nL2 JKHD001 x"_s,
        u"JKHD001"_s, false, false, true, {sel(4, 12), kNothing});
    row("whole line: occurrence ending just before the line break", u"ab\r\ncd"_s, u"ab"_s, false,
        false, true, {sel(0, 4), kNothing});
    row("whole line: each line visited once", u"a x a\r\nb\r\na\r\n"_s, u"a"_s, false, false, true,
        {sel(0, 7), sel(10, 3), kNothing});
    row("whole line: the line of the occurrence's end", u"ab\r\ncd\r\nef"_s, u"b\r\nc"_s, false,
        false, true, {sel(4, 4), kNothing});
    row("whole line: occurrence ending with the line break takes the next line",
        u"ab\r\ncd\r\nef"_s, u"b\r\n"_s, false, false, true, {sel(4, 4), kNothing});
    row("whole line with whole word and match case", u"Acte\r\nacteur\r\nacte"_s, u"acte"_s, true,
        true, true, {sel(14, 4), kNothing});
}

void TestSearch::steps() {
    QFETCH(QString, text);
    QFETCH(qsizetype, selStart);
    QFETCH(qsizetype, selLength);
    QFETCH(QString, searchText);
    QFETCH(bool, wholeWord);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeLine);
    QFETCH(Steps, expected);

    const TextBuffer buffer(bytesOf(text));
    Selection current{selStart, selLength};
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const Step found =
            searchStep(buffer, current, searchText, {wholeWord, matchCase, wholeLine});
        QCOMPARE(found, expected[i]);
        if (found)
            current = *found;
    }
}

void TestSearch::emptySearchText() {
    const TextBuffer buffer(QByteArrayLiteral("acte"));
    for (const bool option : {false, true})
        QCOMPARE(searchStep(buffer, {}, QString(), {option, option, option}), kNothing);
    QCOMPARE(findOccurrence(buffer.view(), 0, {}, false, false), -1);
}

void TestSearch::differentialRandom() {
    // Fixed seed: a failure repeats. Lengths reach past the 32-byte blocks of the vector scan.
    QRandomGenerator random(20250201);
    for (int round = 0; round < 20000; ++round) {
        const QByteArray text = randomPiece(random, round % 4 == 0 ? 120 : 30);
        QByteArray needle;
        if (!text.isEmpty() && random.bounded(2)) {
            // A piece of the text, its letters' case flipped at random.
            const qsizetype at = random.bounded(int(text.size()));
            needle = text.mid(at, 1 + random.bounded(5));
            for (char& c : needle)
                if (random.bounded(2))
                    c = char(c == 'a'      ? 'A'
                             : c == 'A'    ? 'a'
                             : c == '\xE9' ? '\xC9'
                             : c == '\xC9' ? '\xE9'
                                           : c);
        } else {
            needle = randomPiece(random, 4);
        }
        const qsizetype from = random.bounded(3) ? 0 : random.bounded(int(text.size()) + 2);
        const std::string_view view(text.constData(), size_t(text.size()));
        const std::string_view needleView(needle.constData(), size_t(needle.size()));
        for (const bool wholeWord : {false, true})
            for (const bool matchCase : {false, true}) {
                const qsizetype expected = referenceFind(text, from, needle, wholeWord, matchCase,
                                                         smallFold, smallWordChar);
                const auto context = [&] {
                    return QByteArray(
                        "round " + QByteArray::number(round) + " text \"" +
                        text.toPercentEncoding() + "\" needle \"" + needle.toPercentEncoding() +
                        "\" from " + QByteArray::number(from) + " word " +
                        QByteArray::number(wholeWord) + " case " + QByteArray::number(matchCase));
                };
                const qsizetype fast = findOccurrence(view, from, needleView, wholeWord, matchCase);
                const qsizetype portable =
                    detail::findOccurrencePortable(view, from, needleView, wholeWord, matchCase);
                if (fast != expected || portable != expected)
                    QFAIL(qPrintable(context() + " expected " + QByteArray::number(expected) +
                                     " got " + QByteArray::number(fast) + " / portable " +
                                     QByteArray::number(portable)));
            }
    }
}

void TestSearch::differentialFixture_data() {
    QTest::addColumn<QString>("needle");
    QTest::newRow("act code") << u"JKHD001"_s;
    QTest::newRow("accented word") << u"hystéroscopie"_s;
    QTest::newRow("accented capitals") << u"ÉCHOGRAPHIE"_s;
    QTest::newRow("ligature") << u"Œsophage"_s;
    QTest::newRow("apostrophe") << u"d’"_s;
    QTest::newRow("non-breaking space before a colon") << u"\u00A0:"_s;
    QTest::newRow("frequent short word") << u"de"_s;
    QTest::newRow("single frequent letter") << u"E"_s;
    QTest::newRow("tariff") << u"12,46"_s;
    QTest::newRow("absent label") << u"curetage endométrial bilatéral"_s;
}

void TestSearch::differentialFixture() {
    QFETCH(QString, needle);
    static const QByteArray text = testsupport::readExample("CCAM.TXT");
    const QByteArray bytes = bytesOf(needle);
    const std::string_view view(text.constData(), size_t(text.size()));
    const std::string_view needleView(bytes.constData(), size_t(bytes.size()));
    for (const bool wholeWord : {false, true})
        for (const bool matchCase : {false, true}) {
            // Every occurrence in turn, as repeated steps would visit them.
            qsizetype from = 0;
            for (;;) {
                const qsizetype expected = referenceFind(text, from, bytes, wholeWord, matchCase,
                                                         referenceFold, referenceWordChar);
                QCOMPARE(findOccurrence(view, from, needleView, wholeWord, matchCase), expected);
                QCOMPARE(
                    detail::findOccurrencePortable(view, from, needleView, wholeWord, matchCase),
                    expected);
                if (expected < 0)
                    break;
                from = expected + 1;
            }
        }
}

void TestSearch::oldListCodesInNomenclature_data() {
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("matchCase");
    QTest::newRow("part of a word, any case") << false << false;
    QTest::newRow("part of a word, same case") << false << true;
    QTest::newRow("whole word, any case") << true << false;
    QTest::newRow("whole word, same case") << true << true;
}

void TestSearch::oldListCodesInNomenclature() {
    QFETCH(bool, wholeWord);
    QFETCH(bool, matchCase);
    static const QByteArray ccam = withCrLf(testsupport::readExample("CCAM.TXT"));
    static const QByteArray lowered = ccam.toLower(); // ASCII only: enough for ASCII codes
    static const TextBuffer buffer(ccam);

    QStringList codes;
    for (const QByteArray& line : testsupport::readExample("GYNECO.TXT").split('\n')) {
        bool isAct = line.size() > 7 && line[7] == '\t';
        for (int i = 0; isAct && i < 7; ++i)
            isAct = i < 4 ? (line[i] >= 'A' && line[i] <= 'Z') : (line[i] >= '0' && line[i] <= '9');
        if (isAct)
            codes << QString::fromLatin1(line.left(7));
    }
    QVERIFY(!codes.isEmpty());

    for (const QString& code : codes) {
        // First occurrence by a plain scan of the bytes.
        const QByteArray& haystack = matchCase ? ccam : lowered;
        const QByteArray needle = matchCase ? code.toLatin1() : code.toLatin1().toLower();
        qsizetype p = haystack.indexOf(needle);
        while (wholeWord && p >= 0 &&
               ((p > 0 && referenceWordChar(uchar(ccam[p - 1]))) ||
                (p + 7 < ccam.size() && referenceWordChar(uchar(ccam[p + 7])))))
            p = haystack.indexOf(needle, p + 1);
        Step expected;
        if (p >= 0) {
            const qsizetype start = ccam.lastIndexOf('\n', p + 7 - 1) + 1;
            const qsizetype lf = ccam.indexOf('\n', p + 7);
            const qsizetype end = lf < 0 ? ccam.size() : lf + 1;
            expected = Selection{start, end - start};
        }
        const Step found = searchStep(buffer, {}, code, {wholeWord, matchCase, true});
        if (found != expected)
            QFAIL(qPrintable(code.toLatin1() + ": expected " + describe(expected) + ", got " +
                             describe(found)));
    }
}

// The first step backwards from the end of one long run of overlapping occurrences (10 MB of
// one letter): the steps from the start take every other one, so the answer hangs on the run's
// start. Finding it costs a few scans over the run, never one per occurrence (the time is
// bench_first_enter's).
void TestSearch::backwardsThroughALongRun_data() {
    QTest::addColumn<QByteArray>("before"); // what precedes the run
    QTest::addColumn<qsizetype>("run");
    QTest::addColumn<SearchOptions>("options");
    QTest::addColumn<qsizetype>("found"); // the start of the step found

    constexpr qsizetype kTen = 10 * 1024 * 1024;
    const SearchOptions accents{false, false, false, true};
    QTest::newRow("10 MB of a, accents ignored") << QByteArray() << kTen << accents << kTen - 2;
    QTest::newRow("one more a: the same last step, one a left after it")
        << QByteArray() << kTen + 1 << accents << kTen - 2;
    QTest::newRow("after a gap: the run's own start")
        << QByteArray("a b") << kTen << accents << 3 + kTen - 2;
    QTest::newRow("match case") << QByteArray() << kTen << SearchOptions{false, true} << kTen - 2;
    QTest::newRow("plain") << QByteArray() << kTen << SearchOptions{} << kTen - 2;
}

void TestSearch::backwardsThroughALongRun() {
    QFETCH(QByteArray, before);
    QFETCH(qsizetype, run);
    QFETCH(SearchOptions, options);
    QFETCH(qsizetype, found);
    const TextBuffer text(before + QByteArray(run, 'a'));
    SearchSession session(text, u"aa"_qs, options);
    QCOMPARE(session.previous({text.size(), 0}), (Selection{found, 2}));
    const SearchSession::Work w = session.work();
    QVERIFY2(w.scans <= 40, qPrintable(QString::number(w.scans)));
    QVERIFY2(w.bytes <= 4 * text.size(), qPrintable(QString::number(w.bytes)));
    // The next step back is the occurrence two before.
    QCOMPARE(session.previous({found, 2}), (Selection{found - 2, 2}));
}

QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
