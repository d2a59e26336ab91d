// The publisher's and the spreadsheets' files through the real program, as a new user opens
// them: both dialogs of the first start answered with a workbook, an archive or a CSV; the
// panes, a search, the act's card and the comparison report give what the tab-separated
// exports give, and the settings file keeps the paths chosen. A damaged workbook gives its
// message and leaves the pane and the stored path as they were.

#include "realprogram.h"
#include "settings/FonctionsINI.h"
#include "testsupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

using namespace realprogram;

namespace {

const QString kEmptyMd5 = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");

// What the user sees of one run, line by line.
struct Seen {
    QStringList lines;
};

// The report of a widget's text, asked again until it is not empty (the card and the report
// fill as their work goes on between the window's events).
QString filledText(Run& run, const QString& widget) {
    QString line;
    for (int i = 0; i < 200; ++i) {
        run.send(QStringLiteral("text ") + widget);
        line = run.next();
        if (!line.endsWith(kEmptyMd5) && line.startsWith(QStringLiteral("text ")))
            return line;
        QTest::qWait(50);
    }
    return line;
}

} // namespace

class TestWorkbookProgram : public QObject {
    Q_OBJECT

private slots:
    void sameAsTheExports_data();
    void sameAsTheExports();
    void cellsAsTheExport_data();
    void cellsAsTheExport();
    void damagedWorkbookRefused();
    void startsWithRememberedWorkbooks();

private:
    QStringList seen(const QString& nomenclature, const QString& oldList);
    QStringList m_reference;
};

QStringList TestWorkbookProgram::seen(const QString& nomenclature, const QString& oldList) {
    Layout lay;
    if (!lay.make(Placement::Writable, QStringLiteral("prog/vantori"), false))
        return {QStringLiteral("(no layout)")};
    const QDir base(lay.base());
    QStringList out;
    Run run(lay.program, lay.arguments, lay.env, base.filePath(QStringLiteral("cwd")));
    out << run.next();
    run.send(QStringLiteral("ok"));
    out << run.next();
    run.send(QStringLiteral("choose ") + nomenclature);
    out << run.next();
    run.send(QStringLiteral("ok"));
    out << run.next().section(u'|', 0, 0);
    run.send(QStringLiteral("choose ") + oldList);
    out << run.next();
    // A large workbook's text comes once read, after the window shows.
    run.send(QStringLiteral("reads"));
    run.next();
    run.send(QStringLiteral("text RichEdit1"));
    out << run.next();
    run.send(QStringLiteral("text Memo1"));
    out << run.next();
    run.send(QStringLiteral("trigger FicheActe"));
    run.send(QStringLiteral("search JKHD001"));
    run.send(QStringLiteral("state"));
    out << run.next();
    out << filledText(run, QStringLiteral("FicheActe"));
    run.send(QStringLiteral("search 1.06"));
    run.send(QStringLiteral("state"));
    out << run.next();
    run.send(QStringLiteral("trigger Comparer"));
    out << filledText(run, QStringLiteral("table"));
    run.send(QStringLiteral("close"));
    QString closing = run.next();
    while (closing.startsWith(QStringLiteral("window")))
        closing = run.next();
    out << closing;
    out << QString::number(run.finish());
    // The paths chosen, not a converted copy, are what the settings file keeps.
    const QString ini = lay.progFolder + QStringLiteral("/vantori.INI");
    out << (FonctionsINI::LireINI(QStringLiteral("FICHIER"), QStringLiteral("OUVRIR"), {}, ini) ==
                    nomenclature
                ? QStringLiteral("nomenclature stored")
                : QStringLiteral("nomenclature not stored"));
    out << (FonctionsINI::LireINI(QStringLiteral("LISTE"), QStringLiteral("OUVRIR"), {}, ini) ==
                    oldList
                ? QStringLiteral("old list stored")
                : QStringLiteral("old list not stored"));
    return out;
}

void TestWorkbookProgram::sameAsTheExports_data() {
    QTest::addColumn<QString>("nomenclature");
    QTest::addColumn<QString>("oldList");
    const QString w = kExamples + QStringLiteral("/workbooks/");
    QTest::newRow("publisher's archive, Excel 97 old list")
        << w + QStringLiteral("CCAM.zip") << w + QStringLiteral("GYNECO.xls");
    QTest::newRow("Excel 2007+, OpenDocument old list")
        << w + QStringLiteral("CCAM.xlsx") << w + QStringLiteral("GYNECO.ods");
    QTest::newRow("OpenDocument, semicolon CSV old list")
        << w + QStringLiteral("CCAM.ods") << w + QStringLiteral("GYNECO-semicolon.csv");
    QTest::newRow("archive of the old list, comma CSV")
        << w + QStringLiteral("CCAM.zip") << w + QStringLiteral("GYNECO-comma.csv");
}

void TestWorkbookProgram::sameAsTheExports() {
    QFETCH(QString, nomenclature);
    QFETCH(QString, oldList);
    if (m_reference.isEmpty())
        m_reference = seen(kExamples + QStringLiteral("/CCAM.TXT"),
                           kExamples + QStringLiteral("/GYNECO.TXT"));
    QCOMPARE(m_reference.value(0), QStringLiteral("box CCAM.TXT non trouvé!"));
    QVERIFY2(m_reference.value(7).startsWith(QStringLiteral("state ")),
             qPrintable(m_reference.value(7)));
    QVERIFY2(!m_reference.value(8).endsWith(kEmptyMd5), "the card shows the act");
    QVERIFY2(!m_reference.value(10).endsWith(kEmptyMd5), "the report lists the acts");
    const QStringList got = seen(nomenclature, oldList);
    QCOMPARE(got.size(), m_reference.size());
    for (qsizetype i = 0; i < got.size() - 2; ++i)
        QCOMPARE(got[i], m_reference[i]);
    QCOMPARE(got.mid(got.size() - 2), (QStringList{QStringLiteral("nomenclature stored"),
                                                   QStringLiteral("old list stored")}));
}

// An old list of other formats than the publisher's shows what its export shows: fractions,
// conditions, elapsed times, formulas' texts after a shared or array formula.
void TestWorkbookProgram::cellsAsTheExport_data() {
    QTest::addColumn<QString>("workbook");
    QTest::addColumn<QString>("text");
    const QString w = kExamples + QStringLiteral("/workbooks/");
    QTest::newRow("number formats")
        << w + QStringLiteral("formats.xls") << w + QStringLiteral("formats.txt");
    QTest::newRow("shared and array formulas")
        << w + QStringLiteral("shared-formula.xls") << w + QStringLiteral("shared-formula.txt");
}

void TestWorkbookProgram::cellsAsTheExport() {
    QFETCH(QString, workbook);
    QFETCH(QString, text);
    const QString ccam = kExamples + QStringLiteral("/CCAM.TXT");
    const QStringList fromText = seen(ccam, text);
    const QStringList fromWorkbook = seen(ccam, workbook);
    QVERIFY2(fromText.value(6).startsWith(QStringLiteral("text Memo1 ")),
             qPrintable(fromText.value(6)));
    QVERIFY2(!fromText.value(6).endsWith(kEmptyMd5), "the old list shows the text");
    QCOMPARE(fromWorkbook.value(6), fromText.value(6));
}

void TestWorkbookProgram::damagedWorkbookRefused() {
    Layout lay;
    QVERIFY(lay.make(Placement::Writable, QStringLiteral("prog/vantori"), false));
    const QDir base(lay.base());
    const QString ccam = base.filePath(QStringLiteral("data/CCAM.TXT"));
    const QString gyneco = base.filePath(QStringLiteral("data/GYNECO.TXT"));
    const QString encrypted = kExamples + QStringLiteral("/workbooks/bad/encrypted.xls");
    Run run(lay.program, lay.arguments, lay.env, base.filePath(QStringLiteral("cwd")));
    QCOMPARE(run.next(), QStringLiteral("box CCAM.TXT non trouvé!"));
    run.send(QStringLiteral("ok"));
    run.next();
    run.send(QStringLiteral("choose ") + ccam);
    QCOMPARE(run.next(), QStringLiteral("box GYNECO.TXT non trouvé!"));
    run.send(QStringLiteral("ok"));
    run.next();
    run.send(QStringLiteral("choose ") + gyneco);
    QVERIFY(run.next().startsWith(QStringLiteral("window")));
    run.send(QStringLiteral("text RichEdit1"));
    const QString before = run.next();
    // Fichier → Ouvrir le nouveau fichier CCAM, answered with a workbook saved with a password.
    run.send(QStringLiteral("trigger FileOpen"));
    QVERIFY(run.next().startsWith(QStringLiteral("dialog Ouvrir un fichier CCAM")));
    run.send(QStringLiteral("choose ") + encrypted);
    QCOMPARE(run.next(), QStringLiteral("box Impossible de lire le classeur \"%1\" : il est "
                                        "protégé par un mot de passe.")
                             .arg(encrypted));
    run.send(QStringLiteral("ok"));
    QVERIFY(run.next().startsWith(QStringLiteral("window")));
    run.send(QStringLiteral("text RichEdit1"));
    QCOMPARE(run.next(), before);
    run.send(QStringLiteral("close"));
    QCOMPARE(run.next(), QStringLiteral("closing"));
    QCOMPARE(run.finish(), 0);
    QCOMPARE(FonctionsINI::LireINI(QStringLiteral("FICHIER"), QStringLiteral("OUVRIR"), {},
                                   lay.progFolder + QStringLiteral("/vantori.INI")),
             ccam);
}

// Large workbooks remembered in the settings file: the window is up at once, its status bar
// saying what is read, and shows the texts the tab-separated exports give once read; the
// settings keep their paths.
void TestWorkbookProgram::startsWithRememberedWorkbooks() {
    const QString w = kExamples + QStringLiteral("/workbooks/");
    QStringList texts;
    for (const auto& [nomenclature, oldList] :
         {std::pair{kExamples + QStringLiteral("/CCAM.TXT"),
                    kExamples + QStringLiteral("/CCAM.TXT")},
          std::pair{w + QStringLiteral("CCAM.xlsx"), w + QStringLiteral("CCAM.ods")}}) {
        Layout lay;
        QVERIFY(lay.make(Placement::Writable, QStringLiteral("prog/vantori"), false));
        const QString ini = lay.progFolder + QStringLiteral("/vantori.INI");
        FonctionsINI::EcrireINI(QStringLiteral("FICHIER"), QStringLiteral("OUVRIR"), nomenclature,
                                ini);
        FonctionsINI::EcrireINI(QStringLiteral("LISTE"), QStringLiteral("OUVRIR"), oldList, ini);
        Run run(lay.program, lay.arguments, lay.env,
                QDir(lay.base()).filePath(QStringLiteral("cwd")));
        const QString first = run.next();
        QVERIFY2(first.startsWith(QStringLiteral("window")), qPrintable(first));
        const bool workbooks = nomenclature.endsWith(QLatin1String(".xlsx"));
        if (workbooks) {
            run.send(QStringLiteral("state"));
            const QString state = run.next();
            QVERIFY2(QRegularExpression(QStringLiteral("^state \\|Lecture de CCAM\\.(ods|xlsx)… "
                                                       "[0-9]{1,2}\u00A0%\\|"))
                         .match(state)
                         .hasMatch(),
                     qPrintable(state));
        }
        run.send(QStringLiteral("reads"));
        QCOMPARE(run.next(), QStringLiteral("read"));
        run.send(QStringLiteral("text RichEdit1"));
        texts << run.next();
        run.send(QStringLiteral("text Memo1"));
        texts << run.next();
        run.send(QStringLiteral("state"));
        const QString after = run.next();
        QVERIFY2(!after.contains(QStringLiteral("Lecture")), qPrintable(after));
        run.send(QStringLiteral("close"));
        QCOMPARE(run.next(), QStringLiteral("closing"));
        QCOMPARE(run.finish(), 0);
        QCOMPARE(
            FonctionsINI::LireINI(QStringLiteral("FICHIER"), QStringLiteral("OUVRIR"), {}, ini),
            nomenclature);
        QCOMPARE(FonctionsINI::LireINI(QStringLiteral("LISTE"), QStringLiteral("OUVRIR"), {}, ini),
                 oldList);
    }
    QCOMPARE(texts.mid(2), texts.mid(0, 2));
    QVERIFY(!texts[0].endsWith(kEmptyMd5));
}

QTEST_GUILESS_MAIN(TestWorkbookProgram)
#include "tst_workbook_program.moc"
