/*
 * Checks the comparison of an old list with a new nomenclature, from single amounts up to the
 * finished CSV. A comparison takes three texts: the old list as loaded, the same list as the pane
 * holds it now, and the new text. Most cases are hand-made pairs whose report is flattened to one
 * string per act, while two real exports give totals and sample rows. The report points into the
 * texts it was made from, so these buffers are kept alive for as long as it is read. In the
 * expected strings a ~ marks a no-break space, as written by nbspShown.
 */
#include "comparecases.h"

#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using namespace comparecases;

// Rows of the states table about how the export is read (hand-made after the real exports).
void statesOfTheReader() {
    // Adds its cases to the table of states_data(), which must have declared the three columns
    // before calling it.
    const QString dgka014 =
        u"DGKA014\t\tRemplacement avec CEC\t1\t0\t2353,00\t2088,93\t\t\t1\tADC\r\n"
        u"\t\tanesthésie\t4\t0\t996,99\t996,99\t\t\t1\tADA\r\n"_s;
    const QString dgka268 = u"DGKA268\t\tRemplacement renforcé\t1\t0\t2451,00\t2451,00\t\t\t1\tADC"
                            u"\r\n\t\tanesthésie\t4\t0\t1019,00\t1019,00\t\t\t1\tADA\r\n"_s;
    QString quoted = dgka268;
    // Puts the code in a quoted cell with two line breaks and leaves the rest of the act as it is,
    // so that a difference in the report could come just from reading that cell.
    quoted.replace(u"DGKA268\t"_s, u"\"DGKA268\n\n\"\t"_s);
    // If the quoted code were missed, DGKA268 would be reported as removed and DGKA014 would gain
    // rows that aren't its own.
    QTest::newRow("quoted code cell in the new text: found, no row given to the act above")
        << dgka014 + dgka268 << dgka014 + quoted
        << QStringList{u"DGKA014 | Inchangé | "_s, u"DGKA268 | Inchangé | "_s};
    QTest::newRow("quoted code cell in the old list")
        << dgka014 + quoted << dgka014 + dgka268
        << QStringList{u"DGKA014 | Inchangé | "_s, u"DGKA268 | Inchangé | "_s};
    // The old text repeats 1-0 on a note without amounts, the new one leaves those cells empty. As
    // the repeated line is no tariff row, the two sides have the same rows.
    QTest::newRow("a note repeating the act line's activity and phase is no row")
        << u"JJQX004\t\tExamen\t1\t0\t120,56\t120,56\t\t\t5\tATM\r\n"
           u"\t\tAvec ou sans : examen\t1\t0\t\t\t\t\t5\tATM\r\n"_s
        << u"JJQX004\t\tExamen\t1\t0\t120,56\t120,56\t\t\t5\tATM\r\n"
           u"\t\tAvec ou sans : examen\t\t\t\t\t\t\t\t\r\n"_s
        << QStringList{u"JJQX004 | Inchangé | "_s};
    const QString dbpa005 = u"DBPA005\t\tCommissurotomie\t1\t0\t549,71\t549,71\t\t\t1\tADC\r\n"_s;
    // The row is paired by its activity and phase, 4-0, not by its first cell: its amount goes
    // from 520,00 to 529,68 and the star itself isn't reported.
    QTest::newRow("a row behind a stray mark is the act's")
        << dbpa005 + u"\t\tanesthésie\t4\t0\t520,00\t520,00\t\t\t1\tADA\r\n"_s
        << dbpa005 + u"*\t\tanesthésie\t4\t0\t529,68\t529,68\t\t\t1\tADA\r\n"_s
        << QStringList{u"DBPA005 | Tarif modifié | "_s};
    // Builds one act line in which just the two tariffs vary, so the cases below differ in nothing
    // else.
    const auto act = [](const QString& s1, const QString& s2) {
        return u"JLQE001\t\tVaginoscopie\t1\t0\t"_s + s1 + u'\t' + s2 + u"\t\t\t2\tATM\r\n"_s;
    };
    // An empty tariff counts as zero when amounts are compared, and 0,00 and 0 are the same number
    // of cents.
    QTest::newRow("no amount is 0,00")
        << act({}, {}) << act(u"0,00"_s, u"0"_s) << QStringList{u"JLQE001 | Inchangé | "_s};
    // Blanks are ignored on either side of the comma: "248, 15" and "248,15" are both 24815 cents,
    // and "1 000,00" and "1000" are both 100000.
    QTest::newRow("blanks inside an amount")
        << act(u"248, 15"_s, u"1 000,00"_s) << act(u"248,15"_s, u"1000"_s)
        << QStringList{u"JLQE001 | Inchangé | "_s};
    // The words are not an amount, so they aren't treated as zero. Going from an empty tariff to
    // them is a change, and so is going from them to 0,00 in the next case.
    QTest::newRow("not covered, from no amount") << act({}, {}) << act(u"Non pris en charge"_s, {})
                                                 << QStringList{u"JLQE001 | Tarif modifié | "_s};
    QTest::newRow("not covered, to 0,00") << act(u"Non pris en charge"_s, {}) << act(u"0,00"_s, {})
                                          << QStringList{u"JLQE001 | Tarif modifié | "_s};
    // Texts are compared without the blanks at their ends. In the second tariff, empty against
    // 0,00 is again no change.
    QTest::newRow("not covered on both sides")
        << act(u"Non pris en charge"_s, {}) << act(u" Non pris en charge"_s, u"0,00"_s)
        << QStringList{u"JLQE001 | Inchangé | "_s};
}

// Rows of the states table about conditions and modifier lists.
void statesOfConditions() {
    const QString jkqh001 =
        u"JKQH001\t\tHystérosalpingographie\t1\t0\t73,15\t73,15\t\t\t2\tADI\r\n"_s;
    // The list follows the act line's row, so the change is named after activity 1. Its phase is
    // 0, which the text leaves out.
    QTest::newRow("modifier added to the act line's row")
        << jkqh001 + u"[Y, Z]\t\t(YYYY415)\r\n"_s << jkqh001 + u"[Y, Z, 3]\t\t(YYYY415)\r\n"_s
        << QStringList{u"JKQH001 | Conditions modifiées | Modificateurs activité 1~: + 3"_s};
    // Lists are compared as sets: order, spacing and the no-break space after T make no
    // difference.
    QTest::newRow("modifier lists the same once spacing and no-break spaces are trimmed")
        << jkqh001 + u"[J,K,T]\t\t\r\n"_s << jkqh001 + u"[T\u00a0, K, J ]\t\t\r\n"_s
        << QStringList{u"JKQH001 | Inchangé | "_s};
    // Additions come before removals, each in sorted order: 3 and 7 are new, Y is gone, and Z,
    // present on both sides, isn't mentioned.
    QTest::newRow("modifiers added and removed")
        << jkqh001 + u"[Y, Z]\t\t\r\n"_s << jkqh001 + u"[3, Z, 7]\t\t\r\n"_s
        << QStringList{
               u"JKQH001 | Conditions modifiées | Modificateurs activité 1~: + 3, + 7, − Y"_s};
    const QString bdla003 = u"BDLA003\t\tPose de kératoprothèse\t\t\t\t\t\t\t\t\r\n"_s;
    const QString phase1 = u"\t\tPhase 1\t1\t1\t296,36\t296,36\t\t\t1\tADC\r\n"_s;
    // The first list precedes the first tariff row and so is the act's. The second follows row 1-1
    // and is the row's. Here the phase is not 0, so the text names it.
    QTest::newRow("the act's own modifier list, and a row's with its phase")
        << bdla003 + u"[A, 6, 7, 8]\t\tIndication\r\n"_s + phase1 + u"[A]\t\t\r\n"_s
        << bdla003 + u"[A, 6, 7, 8, 3]\t\tIndication\r\n"_s + phase1 + u"[A, 3]\t\t\r\n"_s
        << QStringList{u"BDLA003 | Conditions modifiées | Modificateurs de l'acte~: + 3~; "
                       u"Modificateurs activité 1 phase 1~: + 3"_s};
    // The states add up and are written in a fixed order. The amount change, 73,15 to 74,00, has
    // its own columns, so the last part lists the old label and the agreement but no tariff.
    QTest::newRow("tariff, conditions and label: three states")
        << jkqh001 << u"JKQH001\t\tHystérographie\t1\t0\t74,00\t73,15\t\tAP\t2\tADI\r\n"_s
        << QStringList{u"JKQH001 | Tarif modifié, Conditions modifiées, Libellé modifié | Ancien "
                       u"libellé~: Hystérosalpingographie~; Accord préalable~: non → oui"_s};
}

// Rows of the states table about notes and stray quotes.
void statesOfNotes() {
    // An act line, a quoted note over two lines and a note citing a code, combined differently on
    // the two sides of the cases below.
    const QString jfqc = u"JFQC001\t\tExploration\t1\t0\t339,56\t252,93\t\t\t1\tADC\r\n"_s;
    const QString avec = u"\t\t\"Avec ou sans : \n- biopsie\"\t\t\t\t\t\t\t\t\r\n"_s;
    const QString exclusion = u"\t\tÀ l'exclusion de : biopsie du rein (JAHC001)\r\n"_s;
    // Notes are compared line by line, so the one quoted cell gives two additions, one for each of
    // its lines. The exclusion note is on both sides and stays out of the text.
    QTest::newRow("a note gained: Notes modifiées, its lines")
        << jfqc + exclusion << jfqc + avec + exclusion
        << QStringList{u"JFQC001 | Notes modifiées | Notes~: + «~Avec ou sans :~»~; + «~- "
                       u"biopsie~»"_s};
    // The old list still has another note, so its notes can be compared. The removed line cites a
    // code, which is named again separately as removed.
    QTest::newRow("a cited code gone with its line")
        << jfqc + exclusion + u"\t\t(GELE001)\r\n"_s << jfqc + exclusion
        << QStringList{u"JFQC001 | Notes modifiées | Notes~: − «~(GELE001)~»~; code cité "
                       u"retiré~: GELE001"_s};
    // A changed line shows as one addition and one removal. The codes are compared as well, which
    // makes the single differing digit, JAHC001 against JAHC002, easy to see.
    QTest::newRow("a code replaced inside a note")
        << jfqc + exclusion << jfqc + u"\t\tÀ l'exclusion de : biopsie du rein (JAHC002)\r\n"_s
        << QStringList{u"JFQC001 | Notes modifiées | Notes~: + «~À l'exclusion de : biopsie du "
                       u"rein (JAHC002)~»~; − «~À l'exclusion de : biopsie du rein (JAHC001)~»"
                       u"~; code cité ajouté~: JAHC002~; code cité retiré~: JAHC001"_s};
    // The two notes are swapped, one loses its no-break space and doubled blank when normalized,
    // and the quoted one has its blanks elsewhere. None of that is a change of content.
    QTest::newRow("notes the same but for blanks, no-break spaces, quotes and order of rows")
        << jfqc + avec + exclusion
        << jfqc + u"\t\tÀ l'exclusion de\u00a0: biopsie du  rein (JAHC001) \r\n"_s +
               u"\t\t\"Avec ou sans :\n - biopsie \"\r\n"_s
        << QStringList{u"JFQC001 | Inchangé | "_s};
    // With no note in the old act there is nothing to compare against. Reporting additions would
    // mark an act as changed merely because the list was cut down to its act rows.
    QTest::newRow("a list of act rows alone states no note: none compared")
        << jfqc << jfqc + avec << QStringList{u"JFQC001 | Inchangé | "_s};
    // An unclosed quote before 2-7 is left out of the compared value, so it equals the 2-7 of the
    // new text.
    QTest::newRow("a stray quote before a field is no change of value")
        << u"JKQJ001\t\tHystérosonographie\t1\t0\t69,72\t69,72\t\t\t\"2-7\tADE\r\n"_s
        << u"JKQJ001\t\tHystérosonographie\t1\t0\t69,72\t69,72\t\t\t2-7\tADE\r\n"_s
        << QStringList{u"JKQJ001 | Inchangé | "_s};
    // The same cleaning applies to what is displayed: the old value is written as 2-7, without its
    // quote.
    QTest::newRow("a stray quote and a real change: the value shown clean")
        << u"JKQJ001\t\tHystérosonographie\t1\t0\t69,72\t69,72\t\t\t\"2-7\tADE\r\n"_s
        << u"JKQJ001\t\tHystérosonographie\t1\t0\t69,72\t69,72\t\t\t2\tADE\r\n"_s
        << QStringList{u"JKQJ001 | Conditions modifiées | Exonération~: 2-7 → 2"_s};
}

} // namespace

// Each slot ending in _data fills the table for the test whose name it carries. The remaining
// slots are tests that run once.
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
    void newActs_data();
    void newActs();
    void newFileWithoutActs();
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
// new tariff (28 of them only through their anaesthesia row), 109 with new conditions (modifier
// 3 added), no new label, none removed, 53 unchanged; 333 tariff rows. tst_fixturereading
// checks the states again by a reading of its own.
void TestComparison::fixturesSummary() {
    // Goes through the whole chain on the real files. The pane's copy differs from the loaded
    // bytes in its line breaks, so the first comparison takes the route of a list that is not
    // identical to its file.
    const QByteArray loaded = readExample("GYNECO.TXT");
    const QByteArray current = asPaneList(loaded);
    const QByteArray fresh = readExample("CCAM.TXT");
    const compare::Report report = compare::compareLists(view(loaded), view(current), view(fresh));
    QCOMPARE(report.summary.acts, size_t(206));
    QCOMPARE(report.summary.tariffChanged, size_t(144));
    QCOMPARE(report.summary.labelChanged, size_t(0));
    QCOMPARE(report.summary.removed, size_t(0));
    QCOMPARE(report.summary.conditionsChanged, size_t(109));
    QCOMPARE(report.summary.newActs, size_t(0));
    // The counts overlap, because an act is counted under each of its states: 206 less 53 leaves
    // 153 changed acts, fewer than 144 and 109 together.
    QCOMPARE(report.summary.unchanged, size_t(53));
    // The list untouched since its load (the same bytes) is read directly: the same report.
    const compare::Report same = compare::compareLists(view(current), view(current), view(fresh));
    // Both routes must agree, act by act and in the number of table lines. Otherwise the result
    // would depend on line breaks alone.
    QCOMPARE(describe(same), describe(report));
    QCOMPARE(compare::tableLines(same).size(), compare::tableLines(report).size());
    QCOMPARE(compare::tableLines(report).size(), size_t(333));
    QCOMPARE(report.summary.notesChanged, size_t(1));
    QCOMPARE(testsupport::nbspShown(compare::summaryText(report.summary)),
             u"206 actes — Tarif modifié~: 144, Conditions modifiées~: 109, Libellé modifié~: 0, "
             u"Notes modifiées~: 1, Supprimé~: 0, Nouvel acte~: 0, Inchangé~: 53"_s);
    QCOMPARE(compare::editionsText(report, u"GYNECO.TXT"_s, u"CCAM.TXT"_s),
             u"V67 (26/04/2021) → V78 (01/02/2025)"_s);
    QCOMPARE(report.acts.front().code, std::string_view("JKQJ001"));
    // Double-click goes to the act's own line: the offset is where that line starts.
    const std::size_t offset = *report.acts.front().newOffset;
    // Nine bytes are the seven of the code and the two tabs after it, which tells the act line
    // apart from a note that merely cites the code.
    QVERIFY(fresh.mid(qsizetype(offset), 9) == "JKQJ001\t\t");
    QVERIFY(offset == 0 || fresh[qsizetype(offset) - 1] == '\n');
}

// Each case picks one table line by code and activity. The expected text has nine cells: four per
// sector and the state.
void TestComparison::fixturesRows_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("activity");
    QTest::addColumn<QString>("expected");

    // Rows from the same script's output; display cells old|new|difference|percent for each
    // sector, then the act's state.
    QTest::newRow("JKQJ001") << u"JKQJ001"_s << u"1"_s
                             << u"69,72|70,54|+0,82~€|+1,2~%|69,72|70,54|+0,82~€|+1,2~%|"
                                u"Tarif modifié"_s;
    QTest::newRow("JKQJ350") << u"JKQJ350"_s << u"1"_s
                             << u"105,25|107,13|+1,88~€|+1,8~%|105,25|107,13|+1,88~€|+1,8~%|"
                                u"Tarif modifié"_s;
    // The percent is taken from the old tariff: 1,86 on 85,81 is 2,17 and gives 2,2, while 1,07 on
    // 76,11 is 1,41 and gives 1,4.
    QTest::newRow("JKQE001 activity 1") << u"JKQE001"_s << u"1"_s
                                        << u"85,81|87,67|+1,86~€|+2,2~%|76,11|77,18|+1,07~€|"
                                           u"+1,4~%|Tarif modifié, Conditions modifiées"_s;
    QTest::newRow("JKQE001 anaesthesia behind a modifier list")
        << u"JKQE001"_s << u"4"_s
        << u"56,08|56,94|+0,86~€|+1,5~%|56,08|56,94|+0,86~€|+1,5~%|Tarif modifié, Conditions "
           u"modifiées"_s;
    // The state describes the act, not the line. This row's amounts are equal, yet it shows the
    // state caused by the anaesthesia row of the next case.
    QTest::newRow("JKGD003 activity 1 unchanged: no difference shown")
        << u"JKGD003"_s << u"1"_s
        << u"62,70|62,70|||62,70|62,70|||Tarif modifié, Conditions modifiées"_s;
    QTest::newRow("JKGD003 anaesthesia changed") << u"JKGD003"_s << u"4"_s
                                                 << u"49,85|50,56|+0,71~€|+1,4~%|49,85|50,56|"
                                                    u"+0,71~€|+1,4~%|Tarif modifié, Conditions "
                                                    u"modifiées"_s;
    QTest::newRow("JKHD001") << u"JKHD001"_s << u"1"_s
                             << u"12,46|12,73|+0,27~€|+2,2~%|9,64|9,80|+0,16~€|+1,7~%|"
                                u"Tarif modifié"_s;
    // Each sector has its own base: 10,35 on 477,48 gives 2,2, and 6,00 on 408,61 is 1,47 and
    // gives 1,5.
    QTest::newRow("JQGD013") << u"JQGD013"_s << u"1"_s
                             << u"477,48|487,83|+10,35~€|+2,2~%|408,61|414,61|+6,00~€|+1,5~%|"
                                u"Tarif modifié"_s;
    QTest::newRow("JKND003") << u"JKND003"_s << u"1"_s
                             << u"51,21|52,32|+1,11~€|+2,2~%|47,25|47,90|+0,65~€|+1,4~%|"
                                u"Tarif modifié"_s;
    QTest::newRow("JLFD001") << u"JLFD001"_s << u"1"_s
                             << u"65,05|66,46|+1,41~€|+2,2~%|50,89|51,71|+0,82~€|+1,6~%|"
                                u"Tarif modifié, Conditions modifiées"_s;
    // Empty tariffs stay empty in the table although they compare as zero, so the line has eight
    // empty cells before its state.
    QTest::newRow("JLQE001 without tariffs") << u"JLQE001"_s << u"1"_s << u"||||||||Inchangé"_s;
    // The words are shown as they stand in both columns, and the difference and percent are left
    // blank because there is no amount to calculate with.
    QTest::newRow("JKFA033 not covered")
        << u"JKFA033"_s << u"1"_s
        << u"Non pris en charge|Non pris en charge|||Non pris en charge|Non pris en charge|||"
           u"Inchangé"_s;
    QTest::newRow("JQLF001 activity 2")
        << u"JQLF001"_s << u"2"_s << u"153,60|153,60|||153,60|153,60|||Inchangé"_s;
    QTest::newRow("JQLF001 activity 3 without tariffs")
        << u"JQLF001"_s << u"3"_s << u"||||||||Inchangé"_s;
}

void TestComparison::fixturesRows() {
    QFETCH(QString, code);
    QFETCH(QString, activity);
    QFETCH(QString, expected);
    // Reading and comparing two whole exports for each table row would be slow, so it is done
    // once. The three texts are static as well, because the report points into them.
    static const QByteArray loaded = readExample("GYNECO.TXT");
    static const QByteArray current = asPaneList(loaded);
    static const QByteArray fresh = readExample("CCAM.TXT");
    static const compare::Report report =
        compare::compareLists(view(loaded), view(current), view(fresh));
    // The matches are collected in a list and compared with a list of one, so a missing row and a
    // duplicate row both fail.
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

// The expected strings read "CODE | state | other changes", one for each act of the report, in the
// report's order.
void TestComparison::states_data() {
    // One table of hand-made pairs, a case a row: long by its number of cases, not by logic.
    QTest::addColumn<QString>("oldList");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("same act: unchanged")
        << kJKQJ001 << kJKQJ001 << QStringList{u"JKQJ001 | Inchangé | "_s};
    // One of the two sector tariffs is enough for the state: the other stays at 69,72. The last
    // part is empty because tariffs are not repeated there.
    QTest::newRow("tariff of the act line changed")
        << kJKQJ001 << u"JKQJ001\t\tHystérosonographie\t1\t0\t70,54\t69,72\t\t\t2\tADE\r\n"_s
        << QStringList{u"JKQJ001 | Tarif modifié | "_s};
    // The 3 is added on the anaesthesia line, but the list there applies to the row above, hence
    // activity 1. The amount that changed, 56,08 to 56,94, is that of activity 4.
    QTest::newRow("tariff of the anaesthesia row changed")
        << kJKQE001
        << u"JKQE001\t\tHystéroscopie avec curetage de la cavité de "
           u"l'utérus\t1\t0\t85,81\t76,11\t\t\t1\tATM\r\n"
           u"[A, F, P, S, U, 7, 3]\t\tanesthésie\t4\t0\t56,94\t56,94\t\t\t1\tADA\r\n"
           u"\t\t(GELE001)\t\t\t\t\t\t\t\t\r\n"_s
        << QStringList{
               u"JKQE001 | Tarif modifié, Conditions modifiées | Modificateurs activité 1~: "
               u"+ 3"_s};
    // Rows are paired by activity and phase. One that exists on a single side, whether gained here
    // or lost in the next case, changes the act's tariff.
    QTest::newRow("a new anaesthesia row")
        << kJKQJ001 << kJKQJ001 + u"\t\tanesthésie\t4\t0\t40,00\t40,00\t\t\t1\tADA\r\n"_s
        << QStringList{u"JKQJ001 | Tarif modifié | "_s};
    // The modifier list moves to the note's line but still follows row 1-0, so no change of
    // conditions is reported along with the lost row.
    QTest::newRow("the anaesthesia row is gone")
        << kJKQE001
        << u"JKQE001\t\tHystéroscopie avec curetage de la cavité de "
           u"l'utérus\t1\t0\t85,81\t76,11\t\t\t1\tATM\r\n[A, F, P, S, U, 7]\t\t(GELE001)\r\n"_s
        << QStringList{u"JKQE001 | Tarif modifié | "_s};
    QTest::newRow("label changed")
        << kJKQJ001 << u"JKQJ001\t\tÉchographie de l'utérus\t1\t0\t69,72\t69,72\t\t\t2\tADE\r\n"_s
        << QStringList{u"JKQJ001 | Libellé modifié | Ancien libellé~: Hystérosonographie"_s};
    QTest::newRow("tariff and label changed")
        << kJKQJ001 << u"JKQJ001\t\tÉchographie\t1\t0\t70,00\t69,72\t\t\t2\tADE\r\n"_s
        << QStringList{
               u"JKQJ001 | Tarif modifié, Libellé modifié | Ancien libellé~: Hystérosonographie"_s};
    QTest::newRow("removed act") << kJKQJ001 + kJKQE001 << kJKQE001
                                 << QStringList{u"JKQJ001 | Supprimé | "_s,
                                                u"JKQE001 | Inchangé | "_s};
    // The code is present in the new text, but inside the text column of another act. A plain
    // search for it would find the act, so the comparison has to go by act lines.
    QTest::newRow("code only in another act's note: removed")
        << kJKQJ001
        << u"JKQE002\t\tHystéroscopie\t1\t0\t69,20\t66,48\t\t\t2\tATM\r\n"
           u"\t\t(JKQJ001)\t\t\t\t\t\t\t\t\r\n"_s
        << QStringList{u"JKQJ001 | Supprimé | "_s};
    // Several harmless differences at once: the label is trimmed of blanks and of its line break,
    // 69,7 and 69,70 are both 6970 cents, and the new text ends with a lone CR.
    QTest::newRow("blanks at the label's ends, other line breaks, 69,7 for 69,70: unchanged")
        << u"JKQJ001\t\tHystérosonographie\t1\t0\t69,70\t69,72\t\t\t2\tADE\r\n"_s
        << u"JKQJ001\t\t\"  Hystérosonographie\n\"\t1\t0\t69,7\t 69,72 \t\t\t2\tADE\r"_s
        << QStringList{u"JKQJ001 | Inchangé | "_s};
    // Trimming stops at the label's ends: a blank within it makes a different label.
    QTest::newRow("blank inside the label counts")
        << kJKQJ001 << u"JKQJ001\t\tHystéro sonographie\t1\t0\t69,72\t69,72\t\t\t2\tADE\r\n"_s
        << QStringList{u"JKQJ001 | Libellé modifié | Ancien libellé~: Hystérosonographie"_s};
    // Words on one side and an amount on the other is a tariff change, even though no difference
    // can be calculated.
    QTest::newRow("not covered, then an amount")
        << u"JKQJ001\t\tHystérosonographie\t1\t0\tNon pris en charge\tNon pris en "
           u"charge\t\t\t2\tADE\r\n"_s
        << kJKQJ001 << QStringList{u"JKQJ001 | Tarif modifié | "_s};
    // The cell's content is turned into yes or no: empty reads as "non" and AP as "oui".
    QTest::newRow("prior agreement now required")
        << kJKQJ001 << u"JKQJ001\t\tHystérosonographie\t1\t0\t69,72\t69,72\t\tAP\t2\tADE\r\n"_s
        << QStringList{u"JKQJ001 | Conditions modifiées | Accord préalable~: non → oui"_s};
    // The changes follow the order of the columns. An exemption cell that becomes empty is written
    // as "aucune" so that the change doesn't end in a blank.
    QTest::newRow("refund, exemption and grouping changed")
        << kJKQJ001 << u"JKQJ001\t\tHystérosonographie\t1\t0\t69,72\t69,72\tRC\t\t\tATM\r\n"_s
        << QStringList{u"JKQJ001 | Conditions modifiées | Remboursement sous conditions~: non → "
                       u"oui~; Exonération~: 2 → aucune~; Regroupement~: ADE → ATM"_s};
    // The report goes through the old list and looks up each code in the new text, so a different
    // order there changes nothing.
    QTest::newRow("the list's order, not the new text's")
        << kJKQE001 + kJKQJ001 << kJKQJ001 + kJKQE001
        << QStringList{u"JKQE001 | Inchangé | "_s, u"JKQJ001 | Inchangé | "_s};
    // The later JKQJ001, with another label and 1,00, is ignored. It neither adds a line to the
    // report nor replaces the first entry.
    QTest::newRow("duplicate code: the first entry only")
        << kJKQJ001 + kJKQE001 + u"JKQJ001\t\tAutre\t1\t0\t1,00\t1,00\t\t\t2\tADE\r\n"_s
        << kJKQJ001 + kJKQE001
        << QStringList{u"JKQJ001 | Inchangé | "_s, u"JKQE001 | Inchangé | "_s};
    QTest::newRow("empty list") << QString() << kJKQJ001 << QStringList();
    // The title, the header and a note give no act, and with no act on the old side the report
    // stays empty although the new text has one.
    QTest::newRow("list without any act")
        << u"CNAM - CCAM version 67 applicable au 26/04/2021\r\nCode\t\tTexte\r\n\t\t(JKQJ001)\r\n"_s
        << kJKQJ001 << QStringList();
    // Without this rule an empty or wrong file would report the whole list as removed. The report
    // is left empty instead.
    QTest::newRow("empty new text: nothing compared, not every act removed")
        << kJKQJ001 + kJKQE001 << QString() << QStringList();
    QTest::newRow("new text without any act: nothing compared")
        << kJKQJ001 << u"Code\t\tTexte\r\n\t\t(JKQJ001)\r\n"_s << QStringList();
    // These helpers add rows to the table set up above, so they must come after the addColumn
    // calls.
    statesOfTheReader();
    statesOfConditions();
    statesOfNotes();
}

// Compares a pair of texts, then checks that the summary agrees with the acts actually listed.
void TestComparison::states() {
    QFETCH(QString, oldList);
    QFETCH(QString, newText);
    QFETCH(QStringList, expected);
    const compare::Report report = compareTexts(oldList, newText);
    QCOMPARE(describe(report), expected);
    QCOMPARE(report.summary.acts, size_t(expected.size()));
    // Each act falls in exactly one group of this sum: removed, unchanged, new, present or
    // changed.
    QCOMPARE(report.summary.removed + report.summary.unchanged + report.summary.newActs +
                 report.summary.present +
                 std::count_if(report.acts.begin(), report.acts.end(),
                               [](const compare::ActComparison& a) {
                                   // The state is a set of flags, so an act with a new tariff and
                                   // a new label must be counted once. Adding up the summary's
                                   // counters for changed acts would count it twice.
                                   return a.state & compare::kChangedStates;
                               }),
             report.summary.acts);
}

// Shows why the loaded text is passed along with the pane's: an act line identical to the loaded
// one gets its rows from the file and not from whatever follows it in the pane.
void TestComparison::reviewLeftRowsBehind() {
    // The review of JKQE001 removed its act line only: its anaesthesia row and note stay in the
    // pane under JKQE002, which has no anaesthesia. JKQE002 must not take that row.
    const QByteArray loaded = cp(kJKQE002 + kJKQE001 + kJKQJ001);
    QByteArray current = loaded;
    // Removes the first line of JKQE001 while the breaks are still CR LF, as in the loaded text.
    // The conversion to the pane's LF comes after it.
    current.replace(cp(kJKQE001.section(u"\r\n"_s, 0, 0)) + "\r\n", QByteArray());
    current.replace("\r\n", "\n");
    // Confirms the starting situation: the orphaned row really is in the pane. The fragment stops
    // before the accented letter, so it is plain ASCII.
    QVERIFY(current.contains("anesth"));
    const QByteArray fresh = cp(kJKQE002 + kJKQJ001);
    const compare::Report report = compare::compareLists(view(loaded), view(current), view(fresh));
    QCOMPARE(describe(report),
             (QStringList{u"JKQE002 | Inchangé | "_s, u"JKQJ001 | Inchangé | "_s}));
    // Checked apart from the state, so that the row count itself shows that JKQE002 kept its
    // single row.
    QCOMPARE(report.acts[0].rows.size(), size_t(1));
}

// The counterpart of the case above: the file's rows are used for an act line left as loaded,
// while a changed line counts with the values the user gave it.
void TestComparison::editedActLineReadFromTheList() {
    // An act line the user edited in the pane is not the loaded one: it is read as it stands.
    const QByteArray loaded = cp(kJKQJ001);
    // The pane has 70,54 where the file has 69,72. The new text also has 70,54, so reading the
    // loaded line here would give Tarif modifié instead of Inchangé.
    const QByteArray current =
        cp(u"JKQJ001\t\tHystérosonographie\t1\t0\t70,54\t70,54\t\t\t2\tADE\n"_s);
    const QByteArray fresh =
        cp(u"JKQJ001\t\tHystérosonographie\t1\t0\t70,54\t70,54\t\t\t2\tADE\r\n"_s);
    const compare::Report report = compare::compareLists(view(loaded), view(current), view(fresh));
    QCOMPARE(describe(report), QStringList{u"JKQJ001 | Inchangé | "_s});
}

// Both cases use the same acts and differ in the title line, which is what makes the old list
// count as an export.
void TestComparison::newActs_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("expected");
    const QString v67 = u"CNAM - CCAM version 67 applicable au 26/04/2021\t\t\r\n"_s;
    QTest::newRow("an export: new acts of its families after its own")
        << v67
        << QStringList{u"JKQJ001 | Inchangé | "_s, u"JKQJ002 | Nouvel acte | "_s,
                       u"JKQE003 | Nouvel acte | "_s};
    // Without a title, an absent act says nothing about the old edition, because the list may
    // simply not mention it. So no act is called new.
    QTest::newRow("a list typed by hand names no new act")
        << QString() << QStringList{u"JKQJ001 | Inchangé | "_s};
}

void TestComparison::newActs() {
    // JKQE001 was reviewed (removed from the pane): it is in the file, so it is never new.
    QFETCH(QString, title);
    QFETCH(QStringList, expected);
    // The loaded file has two acts and the pane keeps one. New acts are judged against the file,
    // so the reviewed JKQE001 appears neither as new nor as removed.
    const QByteArray loaded = cp(title + kJKQJ001 + kJKQE001);
    QByteArray current = cp(title + kJKQJ001);
    const QString jkqj002 =
        u"JKQJ002\t\tHystérosonographie 3D\t1\t0\t80,00\t75,00\t\t\t2\tADE\r\n"_s;
    // The new text holds one case of each kind: an act of the list, new acts of its families, the
    // reviewed act, an act of another family, and JKQJ002 a second time, which must not be listed
    // twice.
    const QByteArray fresh =
        cp(u"CNAM - CCAM version 78 applicable 01/02/2025\r\n"_s + kJKQJ001 + jkqj002 + kJKQE001 +
           u"JKQE003\t\tHystéroscopie 3D\t1\t0\t70,00\t70,00\t\t\t2\tATM\r\n"_s +
           u"ZZZZ001\t\tAutre famille\t1\t0\t1,00\t1,00\t\t\t2\tATM\r\n"_s + jkqj002);
    const compare::Report report = compare::compareLists(view(loaded), view(current), view(fresh));
    QCOMPARE(describe(report), expected);
    // The list's one own act comes first, so the rest of the expected items are new acts: two for
    // the export, none for the list typed by hand.
    QCOMPARE(report.summary.newActs, size_t(expected.size() - 1));
    if (report.acts.size() < 2)
        return;
    // A new act shows the new label and tariffs, nothing on the old side.
    const std::vector<compare::TableLine> lines = compare::tableLines(report);
    QCOMPARE(lines.size(), size_t(3));
    QCOMPARE(compare::cellText(report, lines[1], compare::LabelColumn, compare::CellStyle::Display),
             u"Hystérosonographie 3D"_s);
    // The old tariffs are blank and so are the differences and percents: an act that did not exist
    // has no old amount, not even zero, to calculate from.
    QCOMPARE(displayCells(report, lines[1]), u"|80,00||||75,00|||Nouvel acte"_s);
    QVERIFY(fresh.mid(qsizetype(*report.acts[1].newOffset)).startsWith("JKQJ002"));
}

void TestComparison::newFileWithoutActs() {
    // A wrong file chosen as the new nomenclature: nothing compared, and the report says why.
    const compare::Report report = compareTexts(kJKQJ001, u"Liste de courses\r\n\t\tpain\r\n"_s);
    // This flag separates a new text without acts from an old list without any. Both give an empty
    // report, but just the first calls for the message about the file.
    QVERIFY(!report.newTextHasActs);
    QVERIFY(report.acts.empty());
    QCOMPARE(compare::noActText(u"/home/u/Courses.txt"_s),
             u"Le fichier \"/home/u/Courses.txt\" ne contient aucun acte de la CCAM."_s);
    QVERIFY(compareTexts(kJKQJ001, kJKQJ001).newTextHasActs);
    // The total is mentioned when some lines are hidden, and the singular is used for one line: "1
    // ligne affichée sur 333".
    QCOMPARE(compare::shownLinesText(333, 333), u"333 lignes affichées"_s);
    QCOMPARE(compare::shownLinesText(1, 333), u"1 ligne affichée sur 333"_s);
}

// Amounts are whole cents, which avoids the rounding errors of binary fractions when they are
// compared or subtracted.
void TestComparison::amounts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qlonglong>("cents"); // -1: not an amount

    QTest::newRow("decimal comma") << u"69,72"_s << 6972LL;
    // A single decimal means tenths: 69,7 is 6970 cents, not 6907.
    QTest::newRow("one decimal") << u"69,7"_s << 6970LL;
    QTest::newRow("no decimals") << u"13"_s << 1300LL;
    QTest::newRow("decimal point") << u"13.50"_s << 1350LL;
    QTest::newRow("zero") << u"0,00"_s << 0LL;
    QTest::newRow("blanks around") << u" 12,46 "_s << 1246LL;
    QTest::newRow("thousands blank") << u"1 234,56"_s << 123456LL;
    // U+00A0 is accepted as a thousands separator just like an ordinary blank.
    QTest::newRow("thousands no-break space") << u"1\u00A0234,56"_s << 123456LL;
    QTest::newRow("not covered") << u"Non pris en charge"_s << -1LL;
    QTest::newRow("empty") << QString() << -1LL;
    // Refused rather than rounded or completed: a comma needs one or two digits after it, so both
    // "12," and "12,345" are no amount.
    QTest::newRow("comma without decimals") << u"12,"_s << -1LL;
    QTest::newRow("three decimals") << u"12,345"_s << -1LL;
    QTest::newRow("text after the number") << u"12,00 à 15,00"_s << -1LL;
    QTest::newRow("negative") << u"-5,00"_s << -1LL;
    QTest::newRow("blank after the comma, as edition 78 writes ADGA724") << u"248, 15"_s << 24815LL;
}

// The optional result is mapped to -1 when there is no amount. A negative number is itself refused
// by the parser, so -1 can't be mistaken for a real result.
void TestComparison::amounts() {
    QFETCH(QString, text);
    QFETCH(qlonglong, cents);
    const QByteArray bytes = cp(text);
    const std::optional<long long> amount = compare::parseAmount(view(bytes));
    QCOMPARE(amount ? *amount : -1LL, cents);
}

// The four expected cells are euros and percent in the display style, then the same two in the
// plain style.
void TestComparison::formats_data() {
    QTest::addColumn<QString>("oldTariff");
    QTest::addColumn<QString>("newTariff");
    QTest::addColumn<QString>("expected"); // euros|percent|plain euros|plain percent

    // 71,36 less 69,72 is 1,64, and 164 of 6972 cents is 2,35 percent, rounded to 2,4. The plain
    // style leaves out the plus sign and the units but keeps a minus.
    QTest::newRow("rise") << u"69,72"_s << u"71,36"_s << u"+1,64~€|+2,4~%|1,64|2,4"_s;
    QTest::newRow("fall") << u"10,00"_s << u"9,50"_s << u"-0,50~€|-5,0~%|-0,50|-5,0"_s;
    QTest::newRow("same amount: no difference shown") << u"10,00"_s << u"10"_s << u"|||"_s;
    QTest::newRow("empty for 0,00: no difference shown") << QString() << u"0,00"_s << u"|||"_s;
    // An empty tariff in an existing row counts as zero, so there is a difference of 12,00. The
    // percent stays blank because it would divide by zero.
    QTest::newRow("empty, then an amount: from 0,00")
        << QString() << u"12,00"_s << u"+12,00~€||12,00|"_s;
    QTest::newRow("blank inside an amount") << u"248, 15"_s << u"248,15"_s << u"|||"_s;
    // One cent on 2000 is exactly 0,05 percent, the tie between 0,0 and 0,1. It goes to 0,1, and
    // the next case shows the same for a fall, to -0,1.
    QTest::newRow("half a tenth rounds away from zero")
        << u"20,00"_s << u"20,01"_s << u"+0,01~€|+0,1~%|0,01|0,1"_s;
    QTest::newRow("falling half a tenth")
        << u"20,00"_s << u"19,99"_s << u"-0,01~€|-0,1~%|-0,01|-0,1"_s;
    QTest::newRow("from zero: no percent") << u"0,00"_s << u"12,00"_s << u"+12,00~€||12,00|"_s;
    // The old amount is written with a thousands blank, but the result is shown without one:
    // +1234,56.
    QTest::newRow("large") << u"1 234,56"_s << u"2469,12"_s
                           << u"+1234,56~€|+100,0~%|1234,56|100,0"_s;
    QTest::newRow("text on one side: no difference")
        << u"Non pris en charge"_s << u"12,00"_s << u"|||"_s;
}

// Puts the two amounts in the first tariff of an otherwise equal act. The second tariff is 0 on
// both sides, so it adds nothing to the result.
void TestComparison::formats() {
    QFETCH(QString, oldTariff);
    QFETCH(QString, newTariff);
    QFETCH(QString, expected);
    const compare::Report report =
        compareTexts(u"JKQJ001\t\tX\t1\t0\t"_s + oldTariff + u"\t0\r\n"_s,
                     u"JKQJ001\t\tX\t1\t0\t"_s + newTariff + u"\t0\r\n"_s);
    // The first row of the first act, the single line these texts produce.
    const compare::TableLine line{0, 0};
    QStringList cells;
    for (compare::CellStyle style : {compare::CellStyle::Display, compare::CellStyle::Plain})
        for (compare::Column c : {compare::DifferenceSector1Column, compare::PercentSector1Column})
            cells << compare::cellText(report, line, c, style);
    QCOMPARE(testsupport::nbspShown(cells.join(u'|')), expected);
}

// The heading names editions when both texts carry a title. If either one lacks it, both sides
// fall back to their file names, so the two halves stay of the same kind.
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
    // The new label holds a semicolon, quotes and a line break, the characters that force quoting
    // in the CSV. The new text also drops the modifier list, adds a row 4-1 and leaves out
    // JKQJ001.
    const compare::Report report = compareTexts(
        kJKQE001 + u"JKQJ001\t\tHystérosonographie\t1\t0\t69,72\t69,72\t\t\t2\tADE\r\n"
                   u"JLQE001\t\tVaginoscopie\t1\t0\t\t\t\t\t2\tATM\r\n"_s,
        u"JKQE001\t\t\"Hystéroscopie; \"\"curetage\"\"\r\nde l'utérus\"\t1\t0\t87,67\t77,18"
        u"\t\tAP\t1\tATM\r\n"
        u"\t\tanesthésie\t4\t0\t56,94\t56,94\t\t\t1\tADA\r\n"
        u"\t\tanesthésie\t4\t1\t1,00\t1,00\t\t\t1\tADA\r\n"
        u"\t\t(GELE001)\r\n"
        u"JLQE001\t\tVaginoscopie\t1\t0\t\t\t\t\t2\tATM\r\n"_s);
    const QByteArray csv = compare::reportCsv(report);
    // The last field is quoted just where it joins several changes, because they are separated by
    // semicolons. Row 4-1 exists on the new side alone, so it is marked "Nouvelle ligne" and gets
    // no difference.
    const QString expected =
        u"Code;Libellé;Activité;Phase;Ancien tarif secteur 1;Nouveau tarif secteur 1;"
        u"Écart secteur 1;Écart % secteur 1;Ancien tarif hors secteur 1;Nouveau tarif hors "
        u"secteur 1;Écart hors secteur 1;Écart % hors secteur 1;État;Autres changements\r\n"
        u"JKQE001;\"Hystéroscopie; \"\"curetage\"\"\nde l'utérus\";1;0;85,81;87,67;1,86;2,2;76,11;"
        u"77,18;1,07;1,4;Tarif modifié, Conditions modifiées, Libellé modifié;\"Ancien libellé~: "
        u"Hystéroscopie avec curetage de la cavité de l'utérus~; Accord préalable~: non → oui~; "
        u"Modificateurs activité 1~: − 7, − A, − F, − P, − S, − U\"\r\n"
        u"JKQE001;\"Hystéroscopie; \"\"curetage\"\"\nde l'utérus\";4;0;56,08;56,94;0,86;1,5;56,08;"
        u"56,94;0,86;1,5;Tarif modifié, Conditions modifiées, Libellé modifié;Ancien libellé~: "
        u"Hystéroscopie avec curetage de la cavité de l'utérus\r\n"
        u"JKQE001;\"Hystéroscopie; \"\"curetage\"\"\nde l'utérus\";4;1;;1,00;;;;1,00;;;Tarif "
        u"modifié, Conditions modifiées, Libellé modifié;\"Ancien libellé~: Hystéroscopie avec "
        u"curetage de la cavité de l'utérus~; Nouvelle ligne\"\r\n"
        u"JKQJ001;Hystérosonographie;1;0;69,72;;;;69,72;;;;Supprimé;\r\n"
        u"JLQE001;Vaginoscopie;1;0;;;;;;;;;Inchangé;\r\n"_s;
    // The file starts with the three-byte UTF-8 mark, by which spreadsheet programs recognise the
    // encoding.
    QVERIFY(csv.startsWith("\xEF\xBB\xBF"
                           "Code;"));
    // The mark is cut off before decoding. Records end with CR LF while the break inside the label
    // is a lone LF, so splitting at CR LF keeps each record whole.
    QCOMPARE(testsupport::nbspShown(QString::fromUtf8(csv.mid(3))).split(u"\r\n"_s),
             expected.split(u"\r\n"_s));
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
    // The final CR LF leaves an empty last piece after the split, which accounts for the second 1:
    // 335 pieces in total.
    QCOMPARE(lines.size(), 1 + 333 + 1); // header, one line per tariff row, the final break
    // Thirteen separators make fourteen columns.
    QCOMPARE(lines[0].count(u';'), 13);
    // The last field is empty although the state says Conditions modifiées: the added modifier
    // belongs to activity 1, and its text is written on that row, not on this one.
    QVERIFY(lines.contains(u"JKQE001;Hystéroscopie avec curetage de la cavité de "
                           u"l'utérus;4;0;56,08;56,94;0,86;1,5;56,08;56,94;0,86;1,5;Tarif modifié, "
                           u"Conditions modifiées;"_s));
    // The label contains a comma and stays unquoted, since the semicolon is the separator. The
    // words for an act not covered are exported as they are, with blank differences.
    QVERIFY(lines.contains(u"JKFA033;Myomectomie de l'utérus, par abord vaginal;1;0;Non pris en "
                           u"charge;Non pris en charge;;;Non pris en charge;Non pris en charge;;;"
                           u"Inchangé;"_s));
}

// No window is opened, so the tests can run without a display. The moc output has to be included
// here because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestComparison)
#include "tst_comparison.moc"
