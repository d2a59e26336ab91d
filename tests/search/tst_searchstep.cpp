/*
 * Runs the step functions of the search over one short text and checks both what they return and
 * the French wording they produce. Two table-driven tests cover the refusal notices and the single
 * steps; a third checks when a counter is reused and when it is replaced. A step takes a fixed
 * path: keepCounter fills the counter, advance may run the count, step moves from the current
 * selection, and countText words the result. Positions in the tables are offsets into kText, whose
 * occurrences start at 0, 6 and 15.
 */
#include "searchtest.h"

#include "search/counter.h"
#include "search/searchstep.h"

#include <QTest>

using namespace searchtest;
using namespace Qt::StringLiterals;

// Lets a data table carry SearchOptions as a column that QFETCH reads back; the macro has to stay
// outside any namespace.
Q_DECLARE_METATYPE(SearchOptions)

namespace {

// Three occurrences of "abc" on two lines, and a line without any.
const QByteArray kText = "abc x abc\nrien\nabc\n";

} // namespace

// One step of the window as the search library orchestrates it: the refusals, the counter kept
// across steps, the way a step goes, the counter's text after it.
class TestSearchStep : public QObject {
    Q_OBJECT

private slots:
    // QTest calls the _data slot first, then runs the slot of the same name once per row.
    void refusal_data();
    void refusal();
    void steps_data();
    void steps();
    void counterKeptForTheSameSearch();
};

// An empty notice means the search is accepted.
void TestSearchStep::refusal_data() {
    QTest::addColumn<QString>("searchText");
    QTest::addColumn<bool>("allWords");
    QTest::addColumn<QString>("notice");
    // One word over the limit of ten. Two rows share it to show that the limit holds only when
    // allWords is set.
    const QString eleven = u"a b c d e f g h i j k"_s;
    QTest::newRow("empty") << QString() << false
                           << u"Entrer un texte avant de lancer la recherche"_s;
    QTest::newRow("empty, all words")
        << QString() << true << u"Entrer un texte avant de lancer la recherche"_s;
    QTest::newRow("a blank is a text") << u" "_s << false << QString();
    QTest::newRow("eleven words") << eleven << false << QString();
    QTest::newRow("eleven words, all words")
        << eleven << true << u"Tous les mots : 10 mots au plus (la recherche en compte 11)"_s;
    QTest::newRow("ten words, all words") << u"a b c d e f g h i j"_s << true << QString();
}

void TestSearchStep::refusal() {
    QFETCH(QString, searchText);
    QFETCH(bool, allWords);
    QFETCH(QString, notice);
    SearchOptions options;
    options.allWords = allWords;
    QCOMPARE(searchstep::refusal(searchText, options), notice);
}

void TestSearchStep::steps_data() {
    QTest::addColumn<QString>("searchText");
    QTest::addColumn<SearchOptions>("options");
    QTest::addColumn<Selection>("current");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<bool>("counted"); // the count has gone through the whole text first
    QTest::addColumn<Step>("found");
    QTest::addColumn<QString>("count");
    const SearchOptions plain;
    SearchOptions lines;
    lines.wholeLine = true;
    QTest::newRow("first") << u"abc"_s << plain << Selection{0, 0} << false << true << sel(0, 3)
                           << u"Occurrence 1 sur 3"_s;
    QTest::newRow("second, from the first") << u"abc"_s << plain << Selection{0, 3} << false << true
                                            << sel(6, 3) << u"Occurrence 2 sur 3"_s;
    // Nothing found at the last occurrence: a step does not wrap round to the first.
    QTest::newRow("past the last") << u"abc"_s << plain << Selection{15, 3} << false << true
                                   << kNothing << u"Fin du texte (3 occurrences)"_s;
    QTest::newRow("back from the last") << u"abc"_s << plain << Selection{15, 3} << true << true
                                        << sel(6, 3) << u"Occurrence 2 sur 3"_s;
    // Without a count the step still finds 6, and both numbers of the text become an ellipsis.
    QTest::newRow("back, not counted yet: the session's own step")
        << u"abc"_s << plain << Selection{15, 3} << true << false << sel(6, 3)
        << u"Occurrence … sur …"_s;
    QTest::newRow("back from the first") << u"abc"_s << plain << Selection{0, 3} << true << true
                                         << kNothing << u"Début du texte (3 occurrences)"_s;
    // 500 lies far beyond the 19 bytes of the text, yet going back still lands on the last
    // occurrence.
    QTest::newRow("back from past the text's end") << u"abc"_s << plain << Selection{500, 0} << true
                                                   << true << sel(15, 3) << u"Occurrence 3 sur 3"_s;
    QTest::newRow("end, not counted yet") << u"abc"_s << plain << Selection{15, 3} << false << false
                                          << kNothing << u"Fin du texte (… occurrences)"_s;
    // The selection covers the line with its newline, 10 bytes. The total is 2 because matching
    // lines are counted, not the three occurrences.
    QTest::newRow("whole lines counted") << u"abc"_s << lines << Selection{0, 0} << false << true
                                         << sel(0, 10) << u"Ligne 1 sur 2"_s;
    QTest::newRow("whole lines, back") << u"abc"_s << lines << Selection{15, 4} << true << true
                                       << sel(0, 10) << u"Ligne 1 sur 2"_s;
    QTest::newRow("none") << u"zzz"_s << plain << Selection{0, 0} << false << true << kNothing
                          << u"Aucune occurrence"_s;
}

// The counter and the session are built from the same text, words and options, so the rank shown
// belongs to the step taken.
void TestSearchStep::steps() {
    QFETCH(QString, searchText);
    QFETCH(SearchOptions, options);
    QFETCH(Selection, current);
    QFETCH(bool, backwards);
    QFETCH(bool, counted);
    QFETCH(Step, found);
    QFETCH(QString, count);
    const TextBuffer text(kText);
    std::unique_ptr<OccurrenceCounter> counter;
    searchstep::keepCounter(counter, text, searchText, options);
    QVERIFY(counter);
    if (counted)
        counter->advance();
    SearchSession session(text, searchText, options);
    const Step step = searchstep::step(session, *counter, current, backwards);
    QCOMPARE(step, found);
    // The direction matters when nothing was found: it chooses between the start and the end of
    // the text.
    QCOMPARE(searchstep::countText(*counter, step, backwards), count);
}

void TestSearchStep::counterKeptForTheSameSearch() {
    const TextBuffer text(kText);
    // Same bytes as the first buffer, so only the identity of the object tells them apart.
    const TextBuffer other(kText);
    std::unique_ptr<OccurrenceCounter> counter;
    searchstep::keepCounter(counter, text, u"abc"_s, {});
    counter->advance();
    const OccurrenceCounter* first = counter.get();
    searchstep::keepCounter(counter, text, u"abc"_s, {});
    QCOMPARE(counter.get(), first); // the same search: what it counted stays
    // A replaced counter would not be done yet, so this backs up the pointer comparison.
    QVERIFY(counter->done());
    SearchOptions matchCase;
    matchCase.matchCase = true;
    // Each pass is compared with the search left by the pass before it, not with the first one.
    for (const auto& [pane, searchText, options] :
         {std::tuple{&text, u"abd"_s, SearchOptions{}}, std::tuple{&text, u"abc"_s, matchCase},
          std::tuple{&other, u"abc"_s, SearchOptions{}}}) {
        searchstep::keepCounter(counter, *pane, searchText, options);
        QVERIFY(!counter->done()); // made anew, counting nothing yet
        QVERIFY(counter->counts(*pane, searchText, options));
        // Finishes this count, so that the next pass can find done() false only on a new counter.
        counter->advance();
    }
    // The rank of a selection the count never met (past the last occurrence) stays within the
    // count: never « Occurrence 4 sur 3 ».
    searchstep::keepCounter(counter, text, u"abc"_s, {});
    counter->advance();
    // Three occurrences start before 17, so one more would give 4; the rank is held at 3. Before 5
    // there is one, which gives 2.
    QCOMPARE(searchstep::countText(*counter, Selection{17, 1}, false), u"Occurrence 3 sur 3"_s);
    QCOMPARE(searchstep::countText(*counter, Selection{5, 1}, false), u"Occurrence 2 sur 3"_s);
}

QTEST_GUILESS_MAIN(TestSearchStep)
#include "tst_searchstep.moc"
