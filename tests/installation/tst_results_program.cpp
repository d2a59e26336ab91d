// The result list through the real, unchanged executable (offscreen, driven by the plugin of
// tests/support/driver.cpp) on the sample files: F7 and the list following the box and the
// options; an act code cited in other acts' notes first, its own row marked and reached by
// Ctrl+L, the arrows and Enter, then by Ctrl+G; Ctrl+A and Ctrl+C; the row cap; RESULTATS
// stored at the close.

#include "realprogram.h"
#include "testsupport.h"

#include <QRegularExpression>
#include <QTest>

using namespace realprogram;
using namespace Qt::StringLiterals;

namespace {

// One report of the list: summary, rows, focused control, current row, first row.
struct ListReport {
    QString summary;
    int rows = -1;
    QString focus;
    int current = -1;
    QStringList first;
};

ListReport parseList(const QString& line) {
    ListReport r;
    if (!line.startsWith(u"list "_s))
        return r;
    const QStringList parts = line.mid(5).split(u'|');
    if (parts.size() < 5)
        return r;
    r.summary = parts[0];
    r.rows = parts[1].toInt();
    r.focus = parts[2];
    r.current = parts[3].toInt();
    r.first = parts[4].split(u'\t');
    return r;
}

// The counter and the caret readout from a « state » report.
QStringList state(Run& run) {
    run.send(u"state"_s);
    const QString line = run.next();
    return line.startsWith(u"state "_s) ? line.mid(6).split(u'|') : QStringList{line};
}

ListReport listWhenDone(Run& run) {
    run.send(u"listdone"_s);
    return parseList(run.next());
}

ListReport listNow(Run& run) {
    run.send(u"list"_s);
    return parseList(run.next());
}

} // namespace

class TestResultsProgram : public QObject {
    Q_OBJECT

private slots:
    void theListAsAUserUsesIt();
};

// Kept whole on purpose (about 90 lines): one user's session, in the order the user meets it.
void TestResultsProgram::theListAsAUserUsesIt() {
    Layout lay;
    QVERIFY(lay.make(Placement::Writable, u"prog/vantori"_s, false));
    QVERIFY(testsupport::writeBytes(lay.progFolder + u"/vantori.INI"_s,
                                    "[OPTIONS]\r\nAUTOCLIP=0\r\nLIGNE=1\r\n"));
    // The pane's text as the program holds it, for the places the test checks.
    const QByteArray text =
        testsupport::crLfLineEnds(testsupport::readBytes(lay.path(u"data/CCAM.TXT"_s)));
    const qsizetype own = text.indexOf("\r\nJKQX015\t") + 2;
    const qsizetype firstCited = text.indexOf("JKQX015");
    QVERIFY(firstCited < own);
    const qsizetype ownLine = text.left(own).count('\n');

    Run run(lay.program, lay.arguments, lay.env, lay.path(u"data"_s));
    QVERIFY(run.next().startsWith(u"window "_s));
    run.send(u"key F7"_s);
    run.send(u"type jkqx015"_s);
    ListReport l = listWhenDone(run);
    QCOMPARE(l.summary, u"6 lignes dans 5 actes"_s);
    QCOMPARE(l.rows, 6);
    QCOMPARE(l.first.value(0), QString::number(ownLine + 1));
    QCOMPARE(l.first.value(1), u"▸ JKQX015"_s);
    QVERIFY(l.first.value(2).startsWith(u"Examen cytopathologique de contrôle"_s));
    QCOMPARE(l.first.value(3), u"23,00"_s);
    QCOMPARE(l.focus, u"Edit1"_s); // the list follows the box without taking the focus

    // Ctrl+L, Down, Up, Enter: the own row, as a search step reaching it selects it.
    run.send(u"key Ctrl+L"_s);
    run.send(u"key Down"_s);
    QCOMPARE(listNow(run).current, 1);
    run.send(u"key Up"_s);
    l = listNow(run);
    QCOMPARE(l.focus, u"ListeResultats"_s);
    QCOMPARE(l.current, 0);
    run.send(u"key Return"_s);
    QStringList s = state(run);
    QCOMPARE(s.value(1), u"Ligne %1 : Colonne 1 : Caractère %2"_s.arg(ownLine + 2).arg(own));
    QVERIFY2(QRegularExpression(u"^Ligne [2-9]\\d* sur 6$"_s).match(s.value(0)).hasMatch(),
             qPrintable(s.value(0)));
    QCOMPARE(listNow(run).focus, u"RichEdit1"_s);

    // Ctrl+L, Ctrl+A, Ctrl+C: every row under the header.
    run.send(u"key Ctrl+L"_s);
    run.send(u"key Ctrl+A"_s);
    run.send(u"key Ctrl+C"_s);
    run.send(u"clipboard"_s);
    QString copied = run.next();
    QVERIFY2(copied.startsWith(
                 u"clipboard Ligne\\tCode\\tTexte\\tTarif\\n%1\\tJKQX015\\t"_s.arg(ownLine + 1)),
             qPrintable(copied));
    QCOMPARE(copied.count(u"\\n"_s), 7);

    // Ctrl+G from the beginning of the text: the own row again, not the first citation.
    run.send(u"key Escape"_s);
    run.send(u"type JKQX015"_s);
    run.send(u"key Ctrl+G"_s);
    s = state(run);
    QCOMPARE(s.value(1), u"Ligne %1 : Colonne 1 : Caractère %2"_s.arg(ownLine + 2).arg(own));
    run.send(u"type JKQX999"_s);
    run.send(u"key Ctrl+G"_s);
    QCOMPARE(state(run).value(0), u"Aucun acte JKQX999"_s);

    // The options: accents, all words; the row cap.
    // A label fragment with its accents, then without them: found only with Sans accents, on
    // the same lines (the text never writes it without its accents).
    run.send(u"type hystéroscopie"_s);
    const ListReport accented = listWhenDone(run);
    QVERIFY(accented.rows > 10);
    run.send(u"type hysteroscopie"_s);
    QCOMPARE(listWhenDone(run).summary, u"Aucune occurrence"_s);
    run.send(u"click chk_accents"_s);
    l = listWhenDone(run);
    QCOMPARE(l.summary, accented.summary);
    QCOMPARE(l.first, accented.first);
    QVERIFY2(QRegularExpression(u"^\\d+ lignes dans \\d+ actes$"_s).match(l.summary).hasMatch(),
             qPrintable(l.summary));
    QVERIFY(l.first.value(2).contains(u"hystéroscopie"_s, Qt::CaseInsensitive));
    run.send(u"click chk_tousmots"_s);
    run.send(u"type biopsie coelioscopie"_s);
    l = listWhenDone(run);
    QVERIFY(l.rows > 0 && l.rows < 200);
    run.send(u"type e"_s);
    l = listWhenDone(run);
    QCOMPARE(l.rows, 10000);
    QVERIFY2(l.summary.contains(u" — … 10 000 premières lignes sur "_s), qPrintable(l.summary));

    run.send(u"close"_s);
    QCOMPARE(run.next(), u"closing"_s);
    QCOMPARE(run.finish(), 0);
    const QByteArray ini = testsupport::readBytes(lay.progFolder + u"/vantori.INI"_s);
    QVERIFY2(ini.contains("\r\nREVUEACTE=0\r\nRESULTATS=1\r\n"), ini.constData());
}

QTEST_GUILESS_MAIN(TestResultsProgram)
#include "tst_results_program.moc"
