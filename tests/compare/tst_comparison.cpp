#include "comparison.h"
#include "cp1252.h"
#include "reporttable.h"
#include "testsupport.h"
#include "textload.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray cp(const QString& text) {
    return cp1252::encodeLossy(text);
}

std::string_view view(const QByteArray& bytes) {
    return {bytes.constData(), size_t(bytes.size())};
}

QByteArray readExample(const char* name) {
    return textload::normalizeText(testsupport::readExample(name));
}

// The old list as the pane holds it once loaded: the same text as its file, with LF breaks.
QByteArray asPaneList(const QByteArray& loaded) {
    QByteArray current = loaded;
    current.replace("\r\n", "\n");
    return current;
}

compare::Report compareTexts(const QString& oldList, const QString& newText) {
    static QByteArray loaded, current, fresh; // the report's acts point into the texts
    loaded = cp(oldList);
    current = asPaneList(loaded);
    fresh = cp(newText);
    return compare::compareLists(view(loaded), view(current), view(fresh));
}

// One item per act: "CODE | state | other changes of its first row".
QStringList describe(const compare::Report& report) {
    QStringList out;
    for (const compare::ActComparison& act : report.acts) {
        const compare::RowComparison* first = act.rows.empty() ? nullptr : &act.rows.front();
        out << cp1252::decode(act.code.data(), qsizetype(act.code.size())) + u" | "_s +
                   compare::stateText(act.state) + u" | "_s + compare::otherChangesText(act, first);
    }
    return out;
}

// The display cells of one table line, from the old tariffs to the state.
QString displayCells(const compare::Report& report, const compare::TableLine& line) {
    QStringList cells;
    for (int c = compare::OldSector1Column; c <= compare::StateColumn; ++c)
        cells << compare::cellText(report, line, compare::Column(c), compare::CellStyle::Display);
    return cells.join(u'|');
}

const QString kJKQJ001 = u"JKQJ001\t\tHystérosonographie\t1\t0\t69,72\t69,72\t\t\t2\tADE\r\n"_s;
const QString kJKQE001 = u"JKQE001\t\tHystéroscopie avec curetage de la cavité de "
                         u"l'utérus\t1\t0\t85,81\t76,11\t\t\t1\tATM\r\n"
                         u"[A, F, P, S, U, 7]\t\tanesthésie\t4\t0\t56,08\t56,08\t\t\t1\tADA\r\n"
                         u"\t\t(GELE001)\t\t\t\t\t\t\t\t\r\n"_s;
const QString kJKQE002 = u"JKQE002\t\tHystéroscopie\t1\t0\t69,20\t66,48\t\t\t2\tATM\r\n"
                         u"[F, P, S, U]\t\t(ZZLP025)\t\t\t\t\t\t\t\t\r\n"_s;

} // namespace

class TestComparison : public QObject {
    Q_OBJECT

private slots:
    void fixturesSummary();
    void fixturesRows_data();
    void fixturesRows();
    void states_data();
    void states();
    void reviewLeftRowsBehind();
    void editedActLineReadFromTheList();
    void amounts_data();
    void amounts();
    void formats_data();
    void formats();
    void editions();
    void csvOfASmallReport();
    void csvOfTheFixtures();
};

// Expected figures from a separate Python script run once over the two files (its csv module
// reads the tab-separated cells and quotes; amounts compared in cents; percents rounded half
// up to a tenth with decimal.Decimal): GYNECO (V67) against CCAM (V78) has 206 acts, 144 with a
// new tariff (28 of them only through their anaesthesia row), no new label, none removed, 62
// unchanged; 333 tariff rows.
void TestComparison::fixturesSummary() {
    const QByteArray loaded = readExample("GYNECO.TXT");
    const QByteArray current = asPaneList(loaded);
    const QByteArray fresh = readExample("CCAM.TXT");
    const compare::Report report = compare::compareLists(view(loaded), view(current), view(fresh));
    QCOMPARE(report.summary.acts, size_t(206));
    QCOMPARE(report.summary.tariffChanged, size_t(144));
    QCOMPARE(report.summary.labelChanged, size_t(0));
    QCOMPARE(report.summary.removed, size_t(0));
    QCOMPARE(report.summary.unchanged, size_t(62));
    // The list untouched since its load (the same bytes) is read directly: the same report.
    const compare::Report same = compare::compareLists(view(current), view(current), view(fresh));
    QCOMPARE(describe(same), describe(report));
    QCOMPARE(compare::tableLines(same).size(), compare::tableLines(report).size());
    QCOMPARE(compare::tableLines(report).size(), size_t(333));
    QCOMPARE(compare::summaryText(report.summary),
             u"206 actes — Tarif modifié : 144, Libellé modifié : 0, Supprimé : 0, "
             u"Inchangé : 62"_s);
    QCOMPARE(compare::editionsText(report, u"GYNECO.TXT"_s, u"CCAM.TXT"_s),
             u"V67 (26/04/2021) → V78 (01/02/2025)"_s);
    QCOMPARE(report.acts.front().code, std::string_view("JKQJ001"));
    // Double-click goes to the act's own line: the offset is where that line starts.
    const std::size_t offset = *report.acts.front().newOffset;
    QVERIFY(fresh.mid(qsizetype(offset), 9) == "JKQJ001\t\t");
    QVERIFY(offset == 0 || fresh[qsizetype(offset) - 1] == '\n');
}

void TestComparison::fixturesRows_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("activity");
    QTest::addColumn<QString>("expected");

    // Rows from the same script's output; display cells old|new|difference|percent for each
    // sector, then the act's state.
    QTest::newRow("JKQJ001") << u"JKQJ001"_s << u"1"_s
                             << u"69,72|70,54|+0,82 €|+1,2 %|69,72|70,54|+0,82 €|+1,2 %|"
                                u"Tarif modifié"_s;
    QTest::newRow("JKQJ350") << u"JKQJ350"_s << u"1"_s
                             << u"105,25|107,13|+1,88 €|+1,8 %|105,25|107,13|+1,88 €|+1,8 %|"
                                u"Tarif modifié"_s;
    QTest::newRow("JKQE001 activity 1") << u"JKQE001"_s << u"1"_s
                                        << u"85,81|87,67|+1,86 €|+2,2 %|76,11|77,18|+1,07 €|"
                                           u"+1,4 %|Tarif modifié"_s;
    QTest::newRow("JKQE001 anaesthesia behind a modifier list")
        << u"JKQE001"_s << u"4"_s
        << u"56,08|56,94|+0,86 €|+1,5 %|56,08|56,94|+0,86 €|+1,5 %|Tarif modifié"_s;
    QTest::newRow("JKGD003 activity 1 unchanged") << u"JKGD003"_s << u"1"_s
                                                  << u"62,70|62,70|0,00 €|0,0 %|62,70|62,70|"
                                                     u"0,00 €|0,0 %|Tarif modifié"_s;
    QTest::newRow("JKGD003 anaesthesia changed") << u"JKGD003"_s << u"4"_s
                                                 << u"49,85|50,56|+0,71 €|+1,4 %|49,85|50,56|"
                                                    u"+0,71 €|+1,4 %|Tarif modifié"_s;
    QTest::newRow("JKHD001") << u"JKHD001"_s << u"1"_s
                             << u"12,46|12,73|+0,27 €|+2,2 %|9,64|9,80|+0,16 €|+1,7 %|"
                                u"Tarif modifié"_s;
    QTest::newRow("JQGD013") << u"JQGD013"_s << u"1"_s
                             << u"477,48|487,83|+10,35 €|+2,2 %|408,61|414,61|+6,00 €|+1,5 %|"
                                u"Tarif modifié"_s;
    QTest::newRow("JKND003") << u"JKND003"_s << u"1"_s
                             << u"51,21|52,32|+1,11 €|+2,2 %|47,25|47,90|+0,65 €|+1,4 %|"
                                u"Tarif modifié"_s;
    QTest::newRow("JLFD001") << u"JLFD001"_s << u"1"_s
                             << u"65,05|66,46|+1,41 €|+2,2 %|50,89|51,71|+0,82 €|+1,6 %|"
                                u"Tarif modifié"_s;
    QTest::newRow("JLQE001 without tariffs") << u"JLQE001"_s << u"1"_s << u"||||||||Inchangé"_s;
    QTest::newRow("JKFA033 not covered")
        << u"JKFA033"_s << u"1"_s
        << u"Non pris en charge|Non pris en charge|||Non pris en charge|Non pris en charge|||"
           u"Inchangé"_s;
    QTest::newRow("JQLF001 activity 2") << u"JQLF001"_s << u"2"_s
                                        << u"153,60|153,60|0,00 €|0,0 %|153,60|153,60|0,00 €|"
                                           u"0,0 %|Inchangé"_s;
    QTest::newRow("JQLF001 activity 3 without tariffs")
        << u"JQLF001"_s << u"3"_s << u"||||||||Inchangé"_s;
}

void TestComparison::fixturesRows() {
    QFETCH(QString, code);
    QFETCH(QString, activity);
    QFETCH(QString, expected);
    static const QByteArray loaded = readExample("GYNECO.TXT");
    static const QByteArray current = asPaneList(loaded);
    static const QByteArray fresh = readExample("CCAM.TXT");
    static const compare::Report report =
        compare::compareLists(view(loaded), view(current), view(fresh));
    QStringList found;
    for (const compare::TableLine& line : compare::tableLines(report)) {
        if (compare::cellText(report, line, compare::CodeColumn, compare::CellStyle::Plain) ==
                code &&
            compare::cellText(report, line, compare::ActivityColumn, compare::CellStyle::Plain) ==
                activity)
            found << displayCells(report, line);
    }
    QCOMPARE(found, QStringList{expected});
}

void TestComparison::states_data() {
    // One table of hand-made pairs, a case a row: long by its number of cases, not by logic.
    QTest::addColumn<QString>("oldList");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("same act: unchanged")
        << kJKQJ001 << kJKQJ001 << QStringList{u"JKQJ001 | Inchangé | "_s};
    QTest::newRow("tariff of the act line changed")
        << kJKQJ001 << u"JKQJ001\t\tHystérosonographie\t1\t0\t70,54\t69,72\t\t\t2\tADE\r\n"_s
        << QStringList{u"JKQJ001 | Tarif modifié | "_s};
    QTest::newRow("tariff of the anaesthesia row changed")
        << kJKQE001
        << u"JKQE001\t\tHystéroscopie avec curetage de la cavité de "
           u"l'utérus\t1\t0\t85,81\t76,11\t\t\t1\tATM\r\n"
           u"[A, F, P, S, U, 7, 3]\t\tanesthésie\t4\t0\t56,94\t56,94\t\t\t1\tADA\r\n"_s
        << QStringList{u"JKQE001 | Tarif modifié | "_s};
    QTest::newRow("a new anaesthesia row")
        << kJKQJ001 << kJKQJ001 + u"\t\tanesthésie\t4\t0\t40,00\t40,00\t\t\t1\tADA\r\n"_s
        << QStringList{u"JKQJ001 | Tarif modifié | "_s};
    QTest::newRow("the anaesthesia row is gone")
        << kJKQE001
        << u"JKQE001\t\tHystéroscopie avec curetage de la cavité de "
           u"l'utérus\t1\t0\t85,81\t76,11\t\t\t1\tATM\r\n"_s
        << QStringList{u"JKQE001 | Tarif modifié | "_s};
    QTest::newRow("label changed")
        << kJKQJ001 << u"JKQJ001\t\tÉchographie de l'utérus\t1\t0\t69,72\t69,72\t\t\t2\tADE\r\n"_s
        << QStringList{u"JKQJ001 | Libellé modifié | Ancien libellé : Hystérosonographie"_s};
    QTest::newRow("tariff and label changed")
        << kJKQJ001 << u"JKQJ001\t\tÉchographie\t1\t0\t70,00\t69,72\t\t\t2\tADE\r\n"_s
        << QStringList{
               u"JKQJ001 | Tarif modifié, Libellé modifié | Ancien libellé : Hystérosonographie"_s};
    QTest::newRow("removed act") << kJKQJ001 + kJKQE001 << kJKQE001
                                 << QStringList{u"JKQJ001 | Supprimé | "_s,
                                                u"JKQE001 | Inchangé | "_s};
    QTest::newRow("code only in another act's note: removed")
        << kJKQJ001
        << u"JKQE002\t\tHystéroscopie\t1\t0\t69,20\t66,48\t\t\t2\tATM\r\n"
           u"\t\t(JKQJ001)\t\t\t\t\t\t\t\t\r\n"_s
        << QStringList{u"JKQJ001 | Supprimé | "_s};
    QTest::newRow("blanks at the label's ends, other line breaks, 69,7 for 69,70: unchanged")
        << u"JKQJ001\t\tHystérosonographie\t1\t0\t69,70\t69,72\t\t\t2\tADE\r\n"_s
        << u"JKQJ001\t\t\"  Hystérosonographie\n\"\t1\t0\t69,7\t 69,72 \t\t\t2\tADE\r"_s
        << QStringList{u"JKQJ001 | Inchangé | "_s};
    QTest::newRow("blank inside the label counts")
        << kJKQJ001 << u"JKQJ001\t\tHystéro sonographie\t1\t0\t69,72\t69,72\t\t\t2\tADE\r\n"_s
        << QStringList{u"JKQJ001 | Libellé modifié | Ancien libellé : Hystérosonographie"_s};
    QTest::newRow("not covered, then an amount")
        << u"JKQJ001\t\tHystérosonographie\t1\t0\tNon pris en charge\tNon pris en "
           u"charge\t\t\t2\tADE\r\n"_s
        << kJKQJ001 << QStringList{u"JKQJ001 | Tarif modifié | "_s};
    QTest::newRow("prior agreement now required: not a state")
        << kJKQJ001 << u"JKQJ001\t\tHystérosonographie\t1\t0\t69,72\t69,72\t\tAP\t2\tADE\r\n"_s
        << QStringList{u"JKQJ001 | Inchangé | Accord préalable : non → oui"_s};
    QTest::newRow("refund, exemption and grouping changed")
        << kJKQJ001 << u"JKQJ001\t\tHystérosonographie\t1\t0\t69,72\t69,72\tRC\t\t\tATM\r\n"_s
        << QStringList{u"JKQJ001 | Inchangé | Remboursement sous conditions : non → oui; "
                       u"Exonération : 2 → aucune; Regroupement : ADE → ATM"_s};
    QTest::newRow("the list's order, not the new text's")
        << kJKQE001 + kJKQJ001 << kJKQJ001 + kJKQE001
        << QStringList{u"JKQE001 | Inchangé | "_s, u"JKQJ001 | Inchangé | "_s};
    QTest::newRow("duplicate code: the first entry only")
        << kJKQJ001 + kJKQE001 + u"JKQJ001\t\tAutre\t1\t0\t1,00\t1,00\t\t\t2\tADE\r\n"_s
        << kJKQJ001 + kJKQE001
        << QStringList{u"JKQJ001 | Inchangé | "_s, u"JKQE001 | Inchangé | "_s};
    QTest::newRow("empty list") << QString() << kJKQJ001 << QStringList();
    QTest::newRow("list without any act")
        << u"CNAM - CCAM version 67 applicable au 26/04/2021\r\nCode\t\tTexte\r\n\t\t(JKQJ001)\r\n"_s
        << kJKQJ001 << QStringList();
    QTest::newRow("empty new text: every act removed")
        << kJKQJ001 + kJKQE001 << QString()
        << QStringList{u"JKQJ001 | Supprimé | "_s, u"JKQE001 | Supprimé | "_s};
}

void TestComparison::states() {
    QFETCH(QString, oldList);
    QFETCH(QString, newText);
    QFETCH(QStringList, expected);
    const compare::Report report = compareTexts(oldList, newText);
    QCOMPARE(describe(report), expected);
    QCOMPARE(report.summary.acts, size_t(expected.size()));
    QCOMPARE(report.summary.removed + report.summary.unchanged +
                 std::count_if(report.acts.begin(), report.acts.end(),
                               [](const compare::ActComparison& a) {
                                   return a.state &
                                          (compare::TariffChanged | compare::LabelChanged);
                               }),
             report.summary.acts);
}

void TestComparison::reviewLeftRowsBehind() {
    // The review of JKQE001 removed its act line only: its anaesthesia row and note stay in the
    // pane under JKQE002, which has no anaesthesia. JKQE002 must not take that row.
    const QByteArray loaded = cp(kJKQE002 + kJKQE001 + kJKQJ001);
    QByteArray current = loaded;
    current.replace(cp(kJKQE001.section(u"\r\n"_s, 0, 0)) + "\r\n", QByteArray());
    current.replace("\r\n", "\n");
    QVERIFY(current.contains("anesth"));
    const QByteArray fresh = cp(kJKQE002 + kJKQJ001);
    const compare::Report report = compare::compareLists(view(loaded), view(current), view(fresh));
    QCOMPARE(describe(report),
             (QStringList{u"JKQE002 | Inchangé | "_s, u"JKQJ001 | Inchangé | "_s}));
    QCOMPARE(report.acts[0].rows.size(), size_t(1));
}

void TestComparison::editedActLineReadFromTheList() {
    // An act line the user edited in the pane is not the loaded one: it is read as it stands.
    const QByteArray loaded = cp(kJKQJ001);
    const QByteArray current =
        cp(u"JKQJ001\t\tHystérosonographie\t1\t0\t70,54\t70,54\t\t\t2\tADE\n"_s);
    const QByteArray fresh =
        cp(u"JKQJ001\t\tHystérosonographie\t1\t0\t70,54\t70,54\t\t\t2\tADE\r\n"_s);
    const compare::Report report = compare::compareLists(view(loaded), view(current), view(fresh));
    QCOMPARE(describe(report), QStringList{u"JKQJ001 | Inchangé | "_s});
}

void TestComparison::amounts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qlonglong>("cents"); // -1: not an amount

    QTest::newRow("decimal comma") << u"69,72"_s << 6972LL;
    QTest::newRow("one decimal") << u"69,7"_s << 6970LL;
    QTest::newRow("no decimals") << u"13"_s << 1300LL;
    QTest::newRow("decimal point") << u"13.50"_s << 1350LL;
    QTest::newRow("zero") << u"0,00"_s << 0LL;
    QTest::newRow("blanks around") << u" 12,46 "_s << 1246LL;
    QTest::newRow("thousands blank") << u"1 234,56"_s << 123456LL;
    QTest::newRow("thousands no-break space") << u"1\u00A0234,56"_s << 123456LL;
    QTest::newRow("not covered") << u"Non pris en charge"_s << -1LL;
    QTest::newRow("empty") << QString() << -1LL;
    QTest::newRow("comma without decimals") << u"12,"_s << -1LL;
    QTest::newRow("three decimals") << u"12,345"_s << -1LL;
    QTest::newRow("text after the number") << u"12,00 à 15,00"_s << -1LL;
    QTest::newRow("negative") << u"-5,00"_s << -1LL;
}

void TestComparison::amounts() {
    QFETCH(QString, text);
    QFETCH(qlonglong, cents);
    const QByteArray bytes = cp(text);
    const std::optional<long long> amount = compare::parseAmount(view(bytes));
    QCOMPARE(amount ? *amount : -1LL, cents);
}

void TestComparison::formats_data() {
    QTest::addColumn<QString>("oldTariff");
    QTest::addColumn<QString>("newTariff");
    QTest::addColumn<QString>("expected"); // euros|percent|plain euros|plain percent

    QTest::newRow("rise") << u"69,72"_s << u"71,36"_s << u"+1,64 €|+2,4 %|1,64|2,4"_s;
    QTest::newRow("fall") << u"10,00"_s << u"9,50"_s << u"-0,50 €|-5,0 %|-0,50|-5,0"_s;
    QTest::newRow("same") << u"10,00"_s << u"10"_s << u"0,00 €|0,0 %|0,00|0,0"_s;
    QTest::newRow("half a tenth rounds away from zero")
        << u"20,00"_s << u"20,01"_s << u"+0,01 €|+0,1 %|0,01|0,1"_s;
    QTest::newRow("falling half a tenth")
        << u"20,00"_s << u"19,99"_s << u"-0,01 €|-0,1 %|-0,01|-0,1"_s;
    QTest::newRow("from zero: no percent") << u"0,00"_s << u"12,00"_s << u"+12,00 €||12,00|"_s;
    QTest::newRow("large") << u"1 234,56"_s << u"2469,12"_s
                           << u"+1234,56 €|+100,0 %|1234,56|100,0"_s;
    QTest::newRow("text on one side: no difference")
        << u"Non pris en charge"_s << u"12,00"_s << u"|||"_s;
}

void TestComparison::formats() {
    QFETCH(QString, oldTariff);
    QFETCH(QString, newTariff);
    QFETCH(QString, expected);
    const compare::Report report =
        compareTexts(u"JKQJ001\t\tX\t1\t0\t"_s + oldTariff + u"\t0\r\n"_s,
                     u"JKQJ001\t\tX\t1\t0\t"_s + newTariff + u"\t0\r\n"_s);
    const compare::TableLine line{0, 0};
    QStringList cells;
    for (compare::CellStyle style : {compare::CellStyle::Display, compare::CellStyle::Plain})
        for (compare::Column c : {compare::DifferenceSector1Column, compare::PercentSector1Column})
            cells << compare::cellText(report, line, c, style);
    QCOMPARE(cells.join(u'|'), expected);
}

void TestComparison::editions() {
    const QString v67 = u"CNAM - CCAM version 67 applicable au 26/04/2021\t\t\r\n"_s;
    const QString v81 = u"CNAM - CCAM version 81 applicable au 01/01/2026\t\t\r\n"_s;
    QCOMPARE(compare::editionsText(compareTexts(v67 + kJKQJ001, v81 + kJKQJ001), u"A"_s, u"B"_s),
             u"V67 (26/04/2021) → V81 (01/01/2026)"_s);
    QCOMPARE(compare::editionsText(compareTexts(kJKQJ001, v81 + kJKQJ001), u"GYNECO.TXT"_s,
                                   u"CCAM.TXT"_s),
             u"GYNECO.TXT → CCAM.TXT"_s);
    QCOMPARE(compare::editionsText(compareTexts(v67 + kJKQJ001, kJKQJ001), u"liste.txt"_s,
                                   u"ccam.txt"_s),
             u"liste.txt → ccam.txt"_s);
}

void TestComparison::csvOfASmallReport() {
    const compare::Report report = compareTexts(
        kJKQE001 + u"JKQJ001\t\tHystérosonographie\t1\t0\t69,72\t69,72\t\t\t2\tADE\r\n"
                   u"JLQE001\t\tVaginoscopie\t1\t0\t\t\t\t\t2\tATM\r\n"_s,
        u"JKQE001\t\t\"Hystéroscopie; \"\"curetage\"\"\r\nde l'utérus\"\t1\t0\t87,67\t77,18"
        u"\t\tAP\t1\tATM\r\n"
        u"\t\tanesthésie\t4\t0\t56,94\t56,94\t\t\t1\tADA\r\n"
        u"\t\tanesthésie\t4\t1\t1,00\t1,00\t\t\t1\tADA\r\n"
        u"JLQE001\t\tVaginoscopie\t1\t0\t\t\t\t\t2\tATM\r\n"_s);
    const QByteArray csv = compare::reportCsv(report);
    const QString expected =
        u"Code;Libellé;Activité;Phase;Ancien tarif secteur 1;Nouveau tarif secteur 1;"
        u"Écart secteur 1;Écart % secteur 1;Ancien tarif hors secteur 1;Nouveau tarif hors "
        u"secteur 1;Écart hors secteur 1;Écart % hors secteur 1;État;Autres changements\r\n"
        u"JKQE001;\"Hystéroscopie; \"\"curetage\"\"\nde l'utérus\";1;0;85,81;87,67;1,86;2,2;76,11;"
        u"77,18;1,07;1,4;Tarif modifié, Libellé modifié;\"Ancien libellé : Hystéroscopie avec "
        u"curetage de la cavité de l'utérus; Accord préalable : non → oui\"\r\n"
        u"JKQE001;\"Hystéroscopie; \"\"curetage\"\"\nde l'utérus\";4;0;56,08;56,94;0,86;1,5;56,08;"
        u"56,94;0,86;1,5;Tarif modifié, Libellé modifié;Ancien libellé : Hystéroscopie avec "
        u"curetage de la cavité de l'utérus\r\n"
        u"JKQE001;\"Hystéroscopie; \"\"curetage\"\"\nde l'utérus\";4;1;;1,00;;;;1,00;;;Tarif "
        u"modifié, Libellé modifié;\"Ancien libellé : Hystéroscopie avec curetage de la cavité "
        u"de l'utérus; Nouvelle ligne\"\r\n"
        u"JKQJ001;Hystérosonographie;;;;;;;;;;;Supprimé;\r\n"
        u"JLQE001;Vaginoscopie;1;0;;;;;;;;;Inchangé;\r\n"_s;
    QVERIFY(csv.startsWith("\xEF\xBB\xBF"
                           "Code;"));
    QCOMPARE(QString::fromUtf8(csv.mid(3)).split(u"\r\n"_s), expected.split(u"\r\n"_s));
    QVERIFY(csv.contains("Libell\xC3\xA9")); // UTF-8, not Windows-1252
}

void TestComparison::csvOfTheFixtures() {
    const QByteArray loaded = readExample("GYNECO.TXT");
    const QByteArray current = asPaneList(loaded);
    const QByteArray fresh = readExample("CCAM.TXT");
    const QByteArray csv =
        compare::reportCsv(compare::compareLists(view(loaded), view(current), view(fresh)));
    QVERIFY(csv.endsWith("\r\n"));
    const QStringList lines = QString::fromUtf8(csv).split(u"\r\n"_s);
    QCOMPARE(lines.size(), 1 + 333 + 1); // header, one line per tariff row, the final break
    QCOMPARE(lines[0].count(u';'), 13);
    QVERIFY(
        lines.contains(u"JKQE001;Hystéroscopie avec curetage de la cavité de "
                       u"l'utérus;4;0;56,08;56,94;0,86;1,5;56,08;56,94;0,86;1,5;Tarif modifié;"_s));
    QVERIFY(lines.contains(u"JKFA033;Myomectomie de l'utérus, par abord vaginal;1;0;Non pris en "
                           u"charge;Non pris en charge;;;Non pris en charge;Non pris en charge;;;"
                           u"Inchangé;"_s));
}

QTEST_GUILESS_MAIN(TestComparison)
#include "tst_comparison.moc"
