// The search options beyond the three of the tool bar's first boxes: accents ignored, all words,
// steps backwards, the occurrence counter, and the scans that keep every search linear.

#include "matcher.h"
#include "search/counter.h"
#include "search/search.h"
#include "searchtest.h"
#include "text/cp1252.h"
#include "text/textbuffer.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <optional>

Q_DECLARE_METATYPE(Step)

using namespace searchtest;

namespace {

TextBuffer textOf(const QString& text) {
    return TextBuffer(bytesOf(text));
}

// The folded form by Unicode's own rules: canonical decomposition without its marks, the
// ligatures spelt out, the typographic apostrophes and the non-breaking space made plain.
QString referenceFold(QChar c, bool matchCase) {
    QString out;
    switch (c.unicode()) {
    case 0x0152:
        out = QStringLiteral("OE");
        break;
    case 0x0153:
        out = QStringLiteral("oe");
        break;
    case 0x00C6:
        out = QStringLiteral("AE");
        break;
    case 0x00E6:
        out = QStringLiteral("ae");
        break;
    case 0x00DF:
        out = QStringLiteral("ss");
        break;
    case 0x2018:
    case 0x2019:
        out = QStringLiteral("'");
        break;
    case 0x00A0:
        out = QStringLiteral(" ");
        break;
    case 0x00D8:
        out = QStringLiteral("O");
        break;
    case 0x00F8:
        out = QStringLiteral("o");
        break;
    default:
        for (QChar d : QString(c).normalized(QString::NormalizationForm_D))
            if (d.category() != QChar::Mark_NonSpacing)
                out += d;
        if (out.size() != 1 || out[0].unicode() > 0x7F)
            out = QString(c); // letters with no plain form keep their own (ð, þ)
    }
    return matchCase ? out : out.toLower();
}

// Every start position in turn, over the folded characters: the first occurrence at or after
// `from` that begins and ends on whole characters of the text.
Step referenceFind(const QByteArray& text, qsizetype from, const QByteArray& needle, bool wholeWord,
                   bool matchCase) {
    QString folded;
    for (char c : needle)
        folded += referenceFold(cp1252::toUnicode(static_cast<unsigned char>(c)), matchCase);
    if (folded.isEmpty())
        return kNothing;
    for (qsizetype p = from; p < text.size(); ++p) {
        QString run;
        for (qsizetype e = p; e < text.size() && run.size() < folded.size(); ++e) {
            run += referenceFold(cp1252::toUnicode(static_cast<unsigned char>(text[e])), matchCase);
            if (run != folded.left(run.size()))
                break;
            if (run.size() != folded.size())
                continue;
            const bool before = p > 0 && referenceWordChar(static_cast<unsigned char>(text[p - 1]));
            const bool after =
                e + 1 < text.size() && referenceWordChar(static_cast<unsigned char>(text[e + 1]));
            if (!wholeWord || (!before && !after))
                return sel(p, e + 1 - p);
        }
    }
    return kNothing;
}

// The whole text folded once, with the text position of each folded character: the same
// reference as referenceFind, read with indexOf over a long text.
struct FoldedText {
    QString folded;
    QList<qsizetype> position; // of each folded character; -1 for a ligature's second

    FoldedText(const QByteArray& text, bool matchCase) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QString f =
                referenceFold(cp1252::toUnicode(static_cast<unsigned char>(text[i])), matchCase);
            for (qsizetype k = 0; k < f.size(); ++k) {
                folded += f[k];
                position << (k == 0 ? i : -1);
            }
        }
        position << text.size();
    }
    // The first occurrence at or after `from` beginning and ending on whole characters.
    Step find(const QString& needle, qsizetype from) const {
        for (qsizetype at = folded.indexOf(needle); at >= 0; at = folded.indexOf(needle, at + 1)) {
            const qsizetype start = position[at];
            const qsizetype end = position[at + needle.size()];
            if (start >= from && end >= 0)
                return sel(start, end - start);
        }
        return kNothing;
    }
};

QString stripAccents(const QString& s) {
    QString out;
    for (QChar c : s)
        out += referenceFold(c, true);
    return out;
}

} // namespace

class TestSearchOptions : public QObject {
    Q_OBJECT

private slots:
    void accents_data();
    void accents();
    void accentsAgainstReference();
    void fixtureWithoutAccents();
    void allWords_data();
    void allWords();
    void backwards_data();
    void backwards();
    void tooManyWords();
    void counter();
    void everyScanAgrees();
    void repetitiveTextStaysLinear();
};

void TestSearchOptions::accents_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<Step>("found");

    // Each letter with its accents, capitals and small letters alike.
    const struct {
        const char16_t* accented;
        char16_t bare;
    } letters[] = {{u"àáâãäåÀÁÂÃÄÅ", u'a'}, {u"çÇ", u'c'},
                   {u"èéêëÈÉÊË", u'e'},     {u"ìíîïÌÍÎÏ", u'i'},
                   {u"ñÑ", u'n'},           {u"òóôõöøÒÓÔÕÖØ", u'o'},
                   {u"ùúûüÙÚÛÜ", u'u'},     {u"ýÿÝŸ", u'y'},
                   {u"šŠ", u's'},           {u"žŽ", u'z'}};
    for (const auto& l : letters)
        for (QChar c : QString::fromUtf16(l.accented)) {
            const QString text = QStringLiteral("x ") + c + QStringLiteral(" x");
            QTest::addRow("%s finds %s", qPrintable(QString(QChar(l.bare))), qPrintable(QString(c)))
                << text << QString(QChar(l.bare)) << false << false << sel(2, 1);
            QTest::addRow("%s finds %s", qPrintable(QString(c)), qPrintable(QString(QChar(l.bare))))
                << (QStringLiteral("x ") + QChar(l.bare) + QStringLiteral(" x")) << QString(c)
                << false << false << sel(2, 1);
        }
    // Ligatures both ways, only whole.
    QTest::newRow("oe finds œ") << u"la cœlioscopie"_qs << u"coelioscopie"_qs << false << false
                                << sel(3, 11);
    QTest::newRow("œ finds oe") << u"la coelioscopie"_qs << u"cœlioscopie"_qs << false << false
                                << sel(3, 12);
    QTest::newRow("OE finds Œ") << u"ŒSOPHAGE"_qs << u"oesophage"_qs << false << false << sel(0, 8);
    QTest::newRow("ae finds æ") << u"cæcum"_qs << u"caecum"_qs << false << false << sel(0, 5);
    QTest::newRow("ss finds ß") << u"Straße"_qs << u"strasse"_qs << false << false << sel(0, 6);
    QTest::newRow("o is not half of œ") << u"cœur"_qs << u"co"_qs << false << false << kNothing;
    QTest::newRow("e is not half of œ") << u"œuf"_qs << u"eu"_qs << false << false << kNothing;
    QTest::newRow("s is not half of ß") << u"ß"_qs << u"s"_qs << false << false << kNothing;
    // Apostrophes and the space.
    QTest::newRow("' finds ’") << u"l’utérus"_qs << u"l'uterus"_qs << false << false << sel(0, 8);
    QTest::newRow("’ finds ‘") << u"l‘utérus"_qs << u"l’utérus"_qs << false << false << sel(0, 8);
    QTest::newRow("space finds no-break space")
        << u"10\u00A0mm"_qs << u"10 mm"_qs << false << false << sel(0, 5);
    QTest::newRow("no-break space finds space")
        << u"10 mm"_qs << u"10\u00A0mm"_qs << false << false << sel(0, 5);
    // Match case decides case, not accents.
    QTest::newRow("case: É = E") << u"Échographie"_qs << u"Echographie"_qs << true << false
                                 << sel(0, 11);
    QTest::newRow("case: é = e") << u"échographie"_qs << u"echographie"_qs << true << false
                                 << sel(0, 11);
    QTest::newRow("case: É ≠ e") << u"Échographie"_qs << u"echographie"_qs << true << false
                                 << kNothing;
    QTest::newRow("case: Œ ≠ oe") << u"Œil"_qs << u"oeil"_qs << true << false << kNothing;
    QTest::newRow("no case: É = e")
        << u"Échographie"_qs << u"echographie"_qs << false << false << sel(0, 11);
    // Whole word keeps its meaning, judged on the text's characters.
    QTest::newRow("word: part of a word")
        << u"hystérosonographie"_qs << u"hysterosono"_qs << false << true << kNothing;
    QTest::newRow("word: whole word")
        << u"une hystérosonographie."_qs << u"hysterosonographie"_qs << false << true << sel(4, 18);
    QTest::newRow("word: œ word") << u"le cœur bat"_qs << u"coeur"_qs << false << true << sel(3, 4);
}

void TestSearchOptions::accents() {
    QFETCH(QString, text);
    QFETCH(QString, search);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(Step, found);
    const TextBuffer buffer = textOf(text);
    const SearchOptions options{wholeWord, matchCase, false, true, false};
    QCOMPARE(searchStep(buffer, {}, search, options), found);
    QCOMPARE(referenceFind(buffer.bytes(), 0, bytesOf(search), wholeWord, matchCase), found);
    // Without the option, accented and bare letters stay apart.
    if (stripAccents(text).compare(text, Qt::CaseInsensitive) != 0 ||
        stripAccents(search).compare(search, Qt::CaseInsensitive) != 0) {
        const Step plain = searchStep(buffer, {}, search, {wholeWord, matchCase, false});
        QVERIFY(!plain || buffer.bytes().mid(plain->start, plain->length).toLower() ==
                              bytesOf(search).toLower());
    }
}

// Random texts over letters that fold together, against the reference, from random starts.
void TestSearchOptions::accentsAgainstReference() {
    QRandomGenerator random(13);
    const QString alphabet = u"oeœŒOEaæsßSé ’'x"_qs;
    for (int round = 0; round < 3000; ++round) {
        QString text;
        for (int i = int(random.bounded(1, 24)); i > 0; --i)
            text += alphabet[random.bounded(alphabet.size())];
        QString needle;
        for (int i = int(random.bounded(1, 5)); i > 0; --i)
            needle += alphabet[random.bounded(alphabet.size())];
        const bool matchCase = random.bounded(2);
        const bool wholeWord = random.bounded(2);
        const TextBuffer buffer = textOf(text);
        const qsizetype from = random.bounded(int(text.size()) + 1);
        const Selection current = from == 0 ? Selection{} : Selection{from - 1, 1};
        const Step expected =
            referenceFind(buffer.bytes(), from, bytesOf(needle), wholeWord, matchCase);
        const Step got =
            searchStep(buffer, current, needle, {wholeWord, matchCase, false, true, false});
        if (got != expected)
            QFAIL(qPrintable(u"text «%1» needle «%2» from %3 case %4 word %5"_qs.arg(text, needle)
                                 .arg(from)
                                 .arg(matchCase)
                                 .arg(wholeWord)));
    }
}

// Fragments of the real labels, typed without their accents, find what the accented text finds.
void TestSearchOptions::fixtureWithoutAccents() {
    const QByteArray bytes = testsupport::readExample("CCAM.TXT");
    const TextBuffer text(bytes);
    const FoldedText folded[2] = {FoldedText(bytes, false), FoldedText(bytes, true)};
    QRandomGenerator random(2026);
    int accented = 0;
    for (int round = 0; round < 200; ++round) {
        const qsizetype at = random.bounded(int(bytes.size()) - 40);
        const QString fragment = cp1252::decode(bytes.mid(at, 4 + random.bounded(20)))
                                     .section(u'\n', 0, 0)
                                     .section(u'\t', 0, 0)
                                     .section(u'\r', 0, 0);
        if (fragment.isEmpty())
            continue;
        const QString bare = stripAccents(fragment);
        accented += bare != fragment;
        const Step exact = searchStep(text, {}, fragment, {false, true, false});
        QVERIFY(exact);
        for (const bool matchCase : {false, true}) {
            const Step got = searchStep(text, {}, bare, {false, matchCase, false, true, false});
            QString needle;
            for (QChar c : bare)
                needle += referenceFold(c, matchCase);
            QCOMPARE(got, folded[matchCase].find(needle, 0));
            QVERIFY(got && got->start <= exact->start);
            // From just before the accented occurrence, it is the one found.
            const Selection before =
                exact->start == 0 ? Selection{} : Selection{exact->start - 1, 1};
            const Step again = searchStep(text, before, bare, {false, matchCase, false, true});
            QVERIFY(again && again->start <= exact->start);
            if (again->start == exact->start)
                QCOMPARE(again, exact);
        }
    }
    QVERIFY2(accented > 10, "too few fragments had accents");
}

void TestSearchOptions::allWords_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<SearchOptions>("options");
    QTest::addColumn<Selection>("from");
    QTest::addColumn<Step>("found");

    const QString text = u"Biopsie du col\r\nBiopsie ou frottis de l'endomètre\r\n"
                         u"Endomètre: biopsie\r\nFrottis"_qs;
    // Lines: 0 at 0 (14), 1 at 16 (33), 2 at 51 (18), 3 at 71 (7).
    const SearchOptions all{false, false, false, false, true};
    QTest::newRow("any order") << text << u"endomètre biopsie"_qs << all << Selection{}
                               << sel(16, 35);
    QTest::newRow("next line") << text << u"endomètre biopsie"_qs << all << Selection{16, 35}
                               << sel(51, 20);
    QTest::newRow("after the last")
        << text << u"endomètre biopsie"_qs << all << Selection{51, 20} << kNothing;
    QTest::newRow("repeated word")
        << text << u"biopsie biopsie col"_qs << all << Selection{} << sel(0, 16);
    QTest::newRow("a word absent")
        << text << u"biopsie utérus"_qs << all << Selection{} << kNothing;
    QTest::newRow("blanks around and between")
        << text << u"  frottis\t\u00A0biopsie "_qs << all << Selection{} << sel(16, 35);
    // One word steps as several: its blanks left out, its line selected.
    QTest::newRow("one word, a blank before")
        << text << u" frottis"_qs << all << Selection{} << sel(16, 35);
    QTest::newRow("one word selects its line")
        << text << u"frottis"_qs << all << Selection{16, 35} << sel(71, 7);
    QTest::newRow("one word, a blank after, found where no blank follows")
        << text << u"biopsie "_qs << all << Selection{16, 35} << sel(51, 20);
    QTest::newRow("one word, tabs and no-break spaces around")
        << text << u"\t\u00A0biopsie\u00A0 "_qs << all << Selection{16, 35} << sel(51, 20);
    // From a selection inside a line, one word and several go to the next line holding them:
    // a line that starts before the step's start is not one of the steps.
    const QString un = u"un deux un\r\ntrois un\r\n"_qs; // lines 0 at 0 (10), 1 at 12 (8)
    QTest::newRow("one word, from inside a line")
        << un << u"un"_qs << all << Selection{0, 2} << sel(12, 10);
    QTest::newRow("the same word twice, from inside a line")
        << un << u"un un"_qs << all << Selection{0, 2} << sel(12, 10);
    QTest::newRow("only blanks are searched whole")
        << u"a  b\r\nc"_qs << u"  "_qs << all << Selection{} << sel(0, 6);
    QTest::newRow("line starting after a selection")
        << text << u"biopsie du"_qs << all << Selection{2, 3} << kNothing;
    QTest::newRow("match case") << text << u"Endomètre biopsie"_qs
                                << SearchOptions{false, true, false, false, true} << Selection{}
                                << sel(51, 20);
    QTest::newRow("whole word") << text << u"endo biopsie"_qs
                                << SearchOptions{true, false, false, false, true} << Selection{}
                                << kNothing;
    QTest::newRow("accents") << text << u"endometre biopsie"_qs
                             << SearchOptions{false, false, false, true, true} << Selection{}
                             << sel(16, 35);
    QTest::newRow("accents off") << text << u"endometre biopsie"_qs << all << Selection{}
                                 << kNothing;
    QTest::newRow("last line, no line break")
        << text << u"frottis frottis"_qs << all << Selection{16, 35} << sel(71, 7);
    QTest::newRow("ten words") << text << u"bio psie ou fro ttis de l' endo mètre o"_qs << all
                               << Selection{} << sel(16, 35);
    QTest::newRow("more than ten words find nothing")
        << text << u"bio psie ou fro ttis de l' endo mètre o ie"_qs << all << Selection{}
        << kNothing;
    QTest::newRow("whole line option changes nothing")
        << text << u"col biopsie"_qs << SearchOptions{false, false, true, false, true}
        << Selection{} << sel(0, 16);
}

void TestSearchOptions::allWords() {
    QFETCH(QString, text);
    QFETCH(QString, search);
    QFETCH(SearchOptions, options);
    QFETCH(Selection, from);
    QFETCH(Step, found);
    QCOMPARE(searchStep(textOf(text), from, search, options), found);
    QCOMPARE(tooManyWordsNotice(search).isEmpty(), searchWords(search).size() <= kMostWords);
}

void TestSearchOptions::backwards_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<SearchOptions>("options");
    QTest::addColumn<Selection>("from");
    QTest::addColumn<Step>("found");

    const QString text = u"colpo Colpo\r\ncolposcopie cœlio\r\nColpo"_qs;
    // Lines: 0 at 0 (11), 1 at 13 (17), 2 at 32 (5); text 37.
    const SearchOptions none;
    QTest::newRow("from the end") << text << u"colpo"_qs << none << Selection{37, 0} << sel(32, 5);
    QTest::newRow("from a selection")
        << text << u"colpo"_qs << none << Selection{32, 5} << sel(13, 5);
    QTest::newRow("ends at the start")
        << text << u"colpo"_qs << none << Selection{11, 3} << sel(6, 5);
    QTest::newRow("at the start") << text << u"colpo"_qs << none << Selection{0, 5} << kNothing;
    QTest::newRow("caret at 0") << text << u"colpo"_qs << none << Selection{} << kNothing;
    QTest::newRow("match case") << text << u"colpo"_qs << SearchOptions{false, true}
                                << Selection{32, 5} << sel(13, 5);
    QTest::newRow("whole word") << text << u"colpo"_qs << SearchOptions{true} << Selection{32, 0}
                                << sel(6, 5);
    QTest::newRow("whole line") << text << u"colpo"_qs << SearchOptions{false, false, true}
                                << Selection{32, 5} << sel(13, 19);
    QTest::newRow("accents") << text << u"coelio"_qs << SearchOptions{false, false, false, true}
                             << Selection{37, 0} << sel(25, 5);
    // Backwards visits what forwards visits: overlapping occurrences are passed over the same.
    QTest::newRow("overlaps, from the end")
        << u"aaaaa"_qs << u"aa"_qs << none << Selection{5, 0} << sel(2, 2);
    QTest::newRow("overlaps, from the second")
        << u"aaaaa"_qs << u"aa"_qs << none << Selection{2, 2} << sel(0, 2);
    QTest::newRow("overlaps, a run after a gap")
        << u"aaa baaaa"_qs << u"aa"_qs << none << Selection{9, 0} << sel(7, 2);
    QTest::newRow("whole line, from inside a line after its occurrence")
        << text << u"colpo"_qs << SearchOptions{false, false, true} << Selection{8, 0}
        << sel(0, 13);
    QTest::newRow("all words") << text << u"colpo cœlio"_qs
                               << SearchOptions{false, false, false, false, true}
                               << Selection{37, 0} << sel(13, 19);
    QTest::newRow("all words, line not ended before the start")
        << text << u"colpo cœlio"_qs << SearchOptions{false, false, false, false, true}
        << Selection{29, 0} << kNothing;
}

void TestSearchOptions::backwards() {
    QFETCH(QString, text);
    QFETCH(QString, search);
    QFETCH(SearchOptions, options);
    QFETCH(Selection, from);
    QFETCH(Step, found);
    QCOMPARE(searchStepBack(textOf(text), from, search, options), found);
}

void TestSearchOptions::tooManyWords() {
    QCOMPARE(tooManyWordsNotice(u"a b c d e f g h i j"_qs), QString());
    QCOMPARE(tooManyWordsNotice(u"a b c d e f g h i j k k"_qs),
             u"Tous les mots : 10 mots au plus (la recherche en compte 11)"_qs);
}

void TestSearchOptions::counter() {
    const TextBuffer text = textOf(u"aaaa colpo\r\ncolpo aa\r\naa"_qs);
    const SearchOptions none;
    OccurrenceCounter aa(text, u"aa"_qs, none);
    QVERIFY(!aa.done());
    QCOMPARE(aa.rankOf({0, 2}), std::nullopt); // not counted yet
    QCOMPARE(aa.stepText(std::nullopt), u"Occurrence … sur …"_qs);
    QCOMPARE(aa.endText(false), u"Fin du texte (… occurrences)"_qs);
    QVERIFY(aa.advance());
    QCOMPARE(aa.total(), 4); // 0, 2, then line 2's 18 and 22: overlaps are passed over
    QCOMPARE(aa.rankOf({0, 2}), 1);
    QCOMPARE(aa.rankOf({2, 2}), 2);
    QCOMPARE(aa.rankOf({18, 2}), 3);
    QCOMPARE(aa.rankOf({22, 2}), 4);
    QCOMPARE(aa.rankOf({1, 2}), 2); // not a step's: after those before it
    QCOMPARE(aa.stepText(2), u"Occurrence 2 sur 4"_qs);
    QCOMPARE(aa.endText(false), u"Fin du texte (4 occurrences)"_qs);
    QCOMPARE(aa.endText(true), u"Début du texte (4 occurrences)"_qs);
    // Whole lines, and all words even of one word, count lines.
    for (const SearchOptions& o :
         {SearchOptions{false, false, true}, SearchOptions{false, false, false, false, true}}) {
        OccurrenceCounter lines(text, u"aa"_qs, o);
        lines.advance();
        QCOMPARE(lines.total(), 3);
        QCOMPARE(lines.rankOf({12, 10}), 2);
        QCOMPARE(lines.stepText(2), u"Ligne 2 sur 3"_qs);
        QCOMPARE(lines.endText(false), u"Fin du texte (3 lignes)"_qs);
        QVERIFY(lines.counts(text, u"aa"_qs, o));
        QVERIFY(!lines.counts(text, u"aa"_qs, {}));
    }
    OccurrenceCounter one(text, u"colpo aaaa"_qs, {false, false, false, false, true});
    one.advance();
    QCOMPARE(one.endText(false), u"Fin du texte (1 ligne)"_qs);
    OccurrenceCounter none0(text, u"zz"_qs, none);
    none0.advance();
    QCOMPARE(none0.total(), 0);
    QCOMPARE(none0.endText(false), u"Aucune occurrence"_qs);

    // Many occurrences: the ranks come from the resting points, and agree with the steps.
    QByteArray big;
    for (int i = 0; i < 5000; ++i)
        big += "JKHD001 x\r\n";
    const TextBuffer many(big);
    OccurrenceCounter codes(many, u"jkhd"_qs, {false, false, false, true});
    // Counted a slice at a time, the ranks it has passed known, those further on not yet.
    while (!codes.advance(QDeadlineTimer(0)))
        if (const auto rank = codes.rankOf({11 * 10, 4}))
            QCOMPARE(*rank, 11);
    QCOMPARE(codes.total(), 5000);
    QCOMPARE(codes.rankOf({11 * 4321, 4}), 4322);
    QCOMPARE(codes.stepText(4322), u"Occurrence 4322 sur 5000"_qs);

    // A count in stretches of the text: occurrences across each stretch's end are not lost,
    // whole words, accents ignored (œ for oe) and all words alike.
    QByteArray wide(1 << 20, 'x');
    for (int i = 0; i < wide.size() - 4096; i += 4096)
        wide[i] = '\n';
    const QList<qsizetype> placed = {(1 << 18) - 3, (1 << 18) + 5000, (2 << 18) - 1, (3 << 18) - 6};
    for (qsizetype p : placed)
        wide.replace(p - 1, 8, " c\x9Clpo ");
    wide.replace((3 << 18) + 50, 14, " colpo uterus ");
    const TextBuffer stretches(wide);
    for (const SearchOptions& o : {SearchOptions{true, false, false, true},
                                   SearchOptions{false, false, false, true, true}}) {
        const QString search = u"coelpo"_qs;
        OccurrenceCounter c(stretches, search, o);
        c.advance();
        QCOMPARE(c.total(), placed.size());
        const auto fourth = searchStep(stretches, {placed[2], 1}, search, o);
        QVERIFY(fourth);
        QCOMPARE(c.rankOf(*fourth), 4);
    }
    OccurrenceCounter both(stretches, u"uterus colpo"_qs, {false, false, false, false, true});
    both.advance();
    QCOMPARE(both.total(), 1);

    // Steps backwards from the resting points give what the session gives, also through a run
    // of overlapping occurrences longer than the points' spacing.
    QByteArray run = QByteArray(3000, 'a') + " b aaa " + QByteArray(3001, 'a');
    const TextBuffer runs(run);
    OccurrenceCounter back(runs, u"aa"_qs, none);
    QCOMPARE(back.previousOf(100), std::nullopt); // not counted yet
    back.advance();
    SearchSession session(runs, u"aa"_qs, none);
    for (qsizetype before : {0, 1, 2, 3, 1500, 2999, 3000, 3004, 3007, 3009, 5000, 6009, 6010}) {
        const auto known = back.previousOf(before);
        QVERIFY(known);
        QCOMPARE(*known, session.previous({before, 0}));
    }
    OccurrenceCounter lineByLine(runs, u"aa"_qs, {false, false, true});
    lineByLine.advance();
    QCOMPARE(lineByLine.previousOf(100), std::nullopt); // lines: the session's own
}

// The fast scans, the portable ones and the linear automaton give the same occurrences.
void TestSearchOptions::everyScanAgrees() {
    QRandomGenerator random(14);
    const QByteArray alphabet = bytesOf(u"aAbœoeßsS é"_qs);
    for (int round = 0; round < 4000; ++round) {
        QByteArray text;
        for (int i = int(random.bounded(0, 200)); i > 0; --i)
            text += alphabet[random.bounded(alphabet.size())];
        QByteArray needle;
        for (int i = int(random.bounded(1, 6)); i > 0; --i)
            needle += alphabet[random.bounded(alphabet.size())];
        const MatchRules rules{bool(random.bounded(2)), bool(random.bounded(2)),
                               bool(random.bounded(2))};
        const std::string_view view(text.constData(), size_t(text.size()));
        const std::string_view n(needle.constData(), size_t(needle.size()));
        std::vector<Occurrence> all[3];
        int kind = 0;
        for (ScanKind k : {ScanKind::Best, ScanKind::Portable, ScanKind::Linear}) {
            Matcher m(n, rules, k);
            m.forEach(view, 0, text.size(), [&](Occurrence o) {
                all[kind].push_back(o);
                return true;
            });
            ++kind;
        }
        QVERIFY(all[0] == all[2]);
        QVERIFY(all[1] == all[2]);
        Matcher last(n, rules);
        QCOMPARE(last.findLast(view, 0, text.size()),
                 all[2].empty() ? Occurrence{} : all[2].back());
    }
}

// A repetitive text and search text: the fast scan hands over to the linear one. (The speed
// itself is the benchmark's; here only that the hand-over finds what the automaton finds.)
void TestSearchOptions::repetitiveTextStaysLinear() {
    QByteArray text;
    while (text.size() < 400'000)
        text += "ab";
    QByteArray needle;
    for (int i = 0; i < 4000; ++i)
        needle += "ab";
    const std::string_view view(text.constData(), size_t(text.size()));
    for (const bool accents : {false, true}) {
        Matcher m(std::string_view(needle.constData(), size_t(needle.size())),
                  {true, false, accents});
        QCOMPARE(m.find(view, 0, text.size()).start, -1); // never a whole word
        QVERIFY(m.linearScanUsed());
        Matcher any(std::string_view(needle.constData(), size_t(needle.size())),
                    {false, false, accents});
        QCOMPARE(any.find(view, 10, text.size()).start, 10);
        QCOMPARE(any.findLast(view, 0, text.size()).start, text.size() - needle.size());
    }
}

QTEST_GUILESS_MAIN(TestSearchOptions)
#include "tst_searchoptions.moc"
