#include "compare/reportview.h"
#include "testsupport.h"
#include "text/cp1252.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray cp(const QString& text) {
    return cp1252::encodeLossy(text);
}

std::string_view view(const QByteArray& bytes) {
    return {bytes.constData(), size_t(bytes.size())};
}

compare::Report compareTexts(const QString& oldList, const QString& newText) {
    static QByteArray loaded, fresh; // the report points into the texts
    loaded = cp(oldList);
    fresh = cp(newText);
    return compare::compareLists(view(loaded), view(loaded), view(fresh));
}

QString codeOf(const compare::Report& report, const compare::TableLine& line) {
    return compare::cellText(report, line, compare::CodeColumn, compare::CellStyle::Plain) +
           (line.row ? u'/' + compare::cellText(report, line, compare::ActivityColumn,
                                                compare::CellStyle::Plain)
                     : QString());
}

// Three acts: a rise with an anaesthesia row that stays, a fall, one not covered.
const QString kOld = u"JKQJ001\t\tHystérosonographie\t1\t0\t69,72\t69,72\t\t\t2\tADE\r\n"
                     u"\t\tanesthésie\t4\t0\t10,00\t10,00\t\t\t2\tADE\r\n"
                     u"JKFA033\t\tMyomectomie\t1\t0\tNon pris en charge\t\t\t\t2\tADE\r\n"
                     u"JKHD001\t\tCœlioscopie\t1\t0\t12,46\t9,64\t\t\t2\tADE\r\n"_s;
const QString kNew = u"JKQJ001\t\tHystérosonographie\t1\t0\t70,54\t69,72\t\t\t2\tADE\r\n"
                     u"\t\tanesthésie\t4\t0\t10,00\t10,00\t\t\t2\tADE\r\n"
                     u"JKFA033\t\tMyomectomie\t1\t0\tNon pris en charge\t\t\t\t2\tADE\r\n"
                     u"JKHD001\t\tCœlioscopie\t1\t0\t12,00\t9,64\t\t\t2\tADE\r\n"_s;

} // namespace

class TestReportView : public QObject {
    Q_OBJECT

private slots:
    void stateFilters_data();
    void stateFilters();
    void filterNamesAsStored();
    void textFilter_data();
    void textFilter();
    void sort_data();
    void sort();
    void copyKeepsOneCellPerCell();
    void storedSize_data();
    void storedSize();
    void actRowFoundAgain();
    void exportNameAndFilterDescription();
};

void TestReportView::stateFilters_data() {
    QTest::addColumn<unsigned>("state");
    QTest::addColumn<QString>("shownUnder"); // the filters that keep the act, by their names
    QTest::newRow("unchanged") << unsigned(compare::Unchanged) << u"Tous,Inchangés"_s;
    QTest::newRow("tariff") << unsigned(compare::TariffChanged) << u"Tous,Modifiés,Tarif modifié"_s;
    QTest::newRow("label only is a change, with a filter of its own")
        << unsigned(compare::LabelChanged) << u"Tous,Modifiés,Libellé modifié"_s;
    QTest::newRow("notes only are a change, with a filter of their own")
        << unsigned(compare::NotesChanged) << u"Tous,Modifiés,Notes modifiées"_s;
    QTest::newRow("label and notes") << unsigned(compare::LabelChanged | compare::NotesChanged)
                                     << u"Tous,Modifiés,Libellé modifié,Notes modifiées"_s;
    QTest::newRow("conditions") << unsigned(compare::ConditionsChanged)
                                << u"Tous,Modifiés,Conditions modifiées"_s;
    QTest::newRow("tariff and conditions")
        << unsigned(compare::TariffChanged | compare::ConditionsChanged)
        << u"Tous,Modifiés,Tarif modifié,Conditions modifiées"_s;
    QTest::newRow("removed") << unsigned(compare::Removed) << u"Tous,Supprimés"_s;
    QTest::newRow("new act") << unsigned(compare::NewAct) << u"Tous,Nouveaux"_s;
    QTest::newRow("present code") << unsigned(compare::Present) << u"Tous,Présents"_s;
}

void TestReportView::stateFilters() {
    QFETCH(unsigned, state);
    QFETCH(QString, shownUnder);
    QStringList names;
    for (int f = 0; f < int(compare::StateFilter::Count); ++f)
        if (compare::stateMatches(state, compare::StateFilter(f)))
            names << compare::stateFilterName(compare::StateFilter(f));
    QCOMPARE(names.join(u','), shownUnder);
}

void TestReportView::filterNamesAsStored() {
    // The settings store the filter by its name: every name reads back, old names included.
    for (int f = 0; f < int(compare::StateFilter::Count); ++f)
        QCOMPARE(compare::stateFilterNamed(compare::stateFilterName(compare::StateFilter(f))),
                 std::optional(compare::StateFilter(f)));
    QCOMPARE(compare::stateFilterNamed(u" Modifiés "_s),
             std::optional(compare::StateFilter::Changed));
    QCOMPARE(compare::stateFilterNamed(u"modifiés"_s), std::nullopt);
    QCOMPARE(compare::stateFilterNamed(QString()), std::nullopt);
}

void TestReportView::textFilter_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // codes of the acts kept
    QTest::newRow("ligature written out") << u"coelioscopie"_s << u"JKHD001"_s;
    QTest::newRow("ligature typed, capitals") << u"CŒLIO"_s << u"JKHD001"_s;
    QTest::newRow("accents ignored") << u"hysterosono"_s << u"JKQJ001"_s;
    QTest::newRow("accents typed on a plain text") << u"myomèctomie"_s << u"JKFA033"_s;
    QTest::newRow("code in small letters") << u"jkfa"_s << u"JKFA033"_s;
    QTest::newRow("blanks around") << u"  jkhd "_s << u"JKHD001"_s;
    QTest::newRow("empty keeps all") << QString() << u"JKQJ001,JKFA033,JKHD001"_s;
    QTest::newRow("nothing") << u"xyz"_s << QString();
}

void TestReportView::textFilter() {
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    const compare::Report report = compareTexts(kOld, kNew);
    const QString folded = compare::foldedForFilter(typed);
    QStringList codes;
    for (const compare::ActComparison& act : report.acts)
        if (compare::textMatches(act, folded))
            codes << cp1252::decode(act.code.data(), 7);
    QCOMPARE(codes.join(u','), shown);
    QCOMPARE(compare::foldedForFilter(u"L’acte\u00a0Œuf"_s), u"l'acte oeuf"_s);
}

void TestReportView::sort_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QString>("order");
    // JKQJ001/4 and JKFA033 show no difference: after the numbers, whichever the order.
    QTest::newRow("difference ascending") << int(compare::DifferenceSector1Column) << true
                                          << u"JKHD001/1,JKQJ001/1,JKQJ001/4,JKFA033/1"_s;
    QTest::newRow("difference descending") << int(compare::DifferenceSector1Column) << false
                                           << u"JKQJ001/1,JKHD001/1,JKFA033/1,JKQJ001/4"_s;
    QTest::newRow("old tariff: a text is no number")
        << int(compare::OldSector1Column) << true << u"JKQJ001/4,JKHD001/1,JKQJ001/1,JKFA033/1"_s;
    QTest::newRow("label in French order")
        << int(compare::LabelColumn) << true << u"JKHD001/1,JKQJ001/1,JKQJ001/4,JKFA033/1"_s;
    QTest::newRow("state") << int(compare::StateColumn) << true
                           << u"JKFA033/1,JKQJ001/1,JKQJ001/4,JKHD001/1"_s;
}

void TestReportView::sort() {
    QFETCH(int, column);
    QFETCH(bool, ascending);
    QFETCH(QString, order);
    const compare::Report report = compareTexts(kOld, kNew);
    const std::vector<compare::TableLine> lines = compare::tableLines(report);
    std::vector<std::size_t> index(lines.size());
    for (std::size_t i = 0; i < index.size(); ++i)
        index[i] = i;
    // As the view sorts: a stable sort by the rule, read backwards for a descending order.
    std::stable_sort(index.begin(), index.end(), [&](std::size_t a, std::size_t b) {
        return ascending ? compare::sortsBefore(report, lines[a], a, lines[b], b,
                                                compare::Column(column), true)
                         : compare::sortsBefore(report, lines[b], b, lines[a], a,
                                                compare::Column(column), false);
    });
    QStringList codes;
    for (std::size_t i : index)
        codes << codeOf(report, lines[i]);
    QCOMPARE(codes.join(u','), order);
}

void TestReportView::copyKeepsOneCellPerCell() {
    const compare::Report report = compareTexts(
        u"MBFA001\t\t\"Résection\tdu\r\nbras\"\t1\t0\t380,82\t291,10\t\t\t1\tADC\r\n"_s,
        u"MBFA001\t\tRésection\t1\t0\t380,82\t291,10\t\tAP\t1\tADC\r\n"_s);
    const QString text = compare::copiedText(report, compare::tableLines(report));
    QCOMPARE(testsupport::nbspShown(text),
             u"MBFA001\tRésection\t1\t0\t380,82\t380,82\t\t\t291,10\t291,10\t\t\t"
             u"Conditions modifiées, Libellé modifié\tAncien libellé~: Résection du bras~; "
             u"Accord préalable~: non → oui\n"_s);
    QCOMPARE(text.count(u'\t'), compare::ColumnCount - 1);
}

void TestReportView::storedSize_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QSize>("size"); // invalid: none
    QTest::newRow("stored by the window") << u"1480,700"_s << QSize(1480, 700);
    QTest::newRow("blanks around the numbers") << u" 800 , 600 "_s << QSize(800, 600);
    QTest::newRow("the smallest") << u"200,150"_s << QSize(200, 150);
    QTest::newRow("narrower than the floor") << u"199,600"_s << QSize();
    QTest::newRow("lower than the floor") << u"800,149"_s << QSize();
    QTest::newRow("the largest") << u"20000,20000"_s << QSize(20000, 20000);
    QTest::newRow("wider than any screen") << u"20001,600"_s << QSize();
    QTest::newRow("not numbers") << u"large,haut"_s << QSize();
    QTest::newRow("one number") << u"800"_s << QSize();
    QTest::newRow("three numbers") << u"800,600,1"_s << QSize();
    QTest::newRow("negative") << u"-800,600"_s << QSize();
    QTest::newRow("empty") << QString() << QSize();
    QCOMPARE(compare::sizeSetting(QSize(1480, 700)), u"1480,700"_s);
}

void TestReportView::storedSize() {
    QFETCH(QString, setting);
    QFETCH(QSize, size);
    const std::optional<QSize> stored = compare::storedSize(setting);
    QCOMPARE(stored.value_or(QSize()), size);
}

void TestReportView::actRowFoundAgain() {
    // The pane may hold another text than the one compared: the act's row is found in it again,
    // a quoted code cell too; the row ends where the next row starts.
    const QByteArray text = cp(u"1\t\tCHAPITRE\t\t\r\nJKQJ001\t\t(JKHD001)\t1\t0\t1,"
                               u"00\r\n\"JKHD001\n\n\"\t\tB\t1\t0\t2,00\r\n"
                               u"\t\tanesthésie\t4\t0\t1,00\r\n"_s);
    const std::optional<compare::RowSpan> span = compare::actRowIn(view(text), "JKHD001");
    QVERIFY(span);
    QVERIFY(
        text.mid(qsizetype(span->start)).startsWith("\"JKHD001\n\n\"\t\tB\t1\t0\t2,00\r\n\t\t"));
    QCOMPARE(text.mid(qsizetype(span->end), 4), QByteArray("\t\tan"));
    QCOMPARE(compare::actRowIn(view(text), "JKQJ001")->start, size_t(15));
    QVERIFY(!compare::actRowIn(view(text), "ZZZZ001"));
}

void TestReportView::exportNameAndFilterDescription() {
    const QString v67 = u"CNAM - CCAM version 67 applicable au 26/04/2021\r\n"_s;
    const QString v81 = u"CNAM - CCAM version 81 applicable au 01/01/2026\r\n"_s;
    QCOMPARE(compare::proposedExportName(compareTexts(v67 + kOld, v81 + kNew), u"/a/GYNECO.TXT"_s,
                                         u"/b/CCAM.TXT"_s),
             u"comparaison V67-V81.csv"_s);
    QCOMPARE(compare::proposedExportName(compareTexts(kOld, v81 + kNew), u"/a/GYNECO.TXT"_s,
                                         u"/b/ccam.v81.txt"_s),
             u"comparaison GYNECO-ccam.v81.csv"_s);
    QCOMPARE(compare::filterDescription(compare::StateFilter::All, u" "_s), QString());
    QCOMPARE(testsupport::nbspShown(
                 compare::filterDescription(compare::StateFilter::Changed, u" hystéro "_s)),
             u"Filtre~: Modifiés, texte «~hystéro~»"_s);
    QCOMPARE(testsupport::nbspShown(compare::filterDescription(compare::StateFilter::All, u"JK"_s)),
             u"Filtre~: texte «~JK~»"_s);
    QCOMPARE(compare::filterDescription(compare::StateFilter::NotesChanged, {}),
             u"Filtre\u00A0: Notes modifiées"_s);
}

QTEST_GUILESS_MAIN(TestReportView)
#include "tst_reportview.moc"
