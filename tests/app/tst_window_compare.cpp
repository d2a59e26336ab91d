// The comparison report through the real main window: Edition > Comparer l'ancienne liste on the
// real sample files, its filters and sort, the double-click back to the nomenclature, the copy,
// both exports read back, a refused export, and the report's settings at close.

#include "comparewindow.h"
#include "qtplatform.h"
#include "reportbench.h"
#include "testsupport.h"
#include "windowbench.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <unistd.h>

using namespace windowtest;
using namespace Qt::StringLiterals;

using namespace reporttest;

// Each test builds its own WindowBench, so no window, settings file or list edit passes from one
// test to the next. All but csvQuotesWhatNeedsIt read the same two sample files, so the counts
// expected here (206 acts, 333 lines, 275 changed, 58 unchanged) hold together: a change to either
// sample means recounting them in several tests.
class TestWindowCompare : public QObject {
    Q_OBJECT

private slots:
    void opensOnTheSampleFiles();
    void filtersAndSort();
    void doubleClickGoesToTheActsOwnLine();
    void copiesTheSelectedLines();
    void exportsCsvAndPdf();
    void exportThroughTheRealDialog();
    void csvQuotesWhatNeedsIt();
    void refusedExportKeepsTheOldFile();
    void reviewedEntriesLeaveTheReport();
    void settingsStoredByCloseOnly();
    void closesWithTheMainWindow();
};

// Runs the menu command once from the menu and once by its shortcut. The first run checks where
// the command sits, what kind of window opens and what it shows at first; the second checks that
// no second window is made.
void TestWindowCompare::opensOnTheSampleFiles() {
    WindowBench b(testsupport::readExample("CCAM.TXT"), testsupport::readExample("GYNECO.TXT"));
    QVERIFY(b.show());
    TForm1& w = *b.window;

    // Last in the Edition menu, after a separator, with Ctrl+R.
    QMenu* edition = w.menuBar()->findChild<QMenu*>(u"Edition1"_s);
    QVERIFY(edition);
    const QList<QAction*> items = edition->actions();
    QCOMPARE(items.last(), w.Comparer);
    // At least two entries are needed for this index; the check on the last one above doesn't
    // prove that by itself.
    QVERIFY(items[items.size() - 2]->isSeparator());
    QCOMPARE(w.Comparer->text(), u"Comparer l'ancienne liste"_s);
    QCOMPARE(w.Comparer->shortcut(), QKeySequence(u"Ctrl+R"_s));

    QVERIFY(b.choose("Edition1", w.Comparer));
    CompareWindow* report = w.compareWindow;
    QVERIFY(report);
    QVERIFY(QTest::qWaitForWindowExposed(report));
    // A child of the main window in ownership, yet a top-level window of its own, and not modal:
    // the three checks together allow working in both windows at once.
    QCOMPARE(report->parentWidget(), &w);
    QVERIFY(report->isWindow());
    QVERIFY(!report->isModal());
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    QCOMPARE(report->editionsLabel->text(), u"V67 (26/04/2021) → V78 (01/02/2025)"_s);
    // The states overlap, so their counts don't add up to the acts: 206 - 53 unchanged leaves 153
    // changed acts, while 144 + 109 + 1 gives 254, since one act can have both a new tariff and
    // new conditions. The expected text writes each no-break space as "~".
    QCOMPARE(testsupport::nbspShown(report->summaryLabel->text()),
             u"206 actes — Tarif modifié~: 144, Conditions modifiées~: 109, Libellé modifié~: 0, "
             u"Notes modifiées~: 1, Supprimé~: 0, Nouvel acte~: 0, Inchangé~: 53 — 333 lignes "
             u"affichées"_s);
    QCOMPARE(report->summaryLabel->toolTip(), QString()); // every line of the list read
    // Lines outnumber acts because an act can have several rows, one for each activity, such as
    // JKQE001 with its anaesthesia row.
    QCOMPARE(rows(*report), 333);
    QCOMPARE(cell(*report, 0, compare::CodeColumn), u"JKQJ001"_s);
    QCOMPARE(cell(*report, 0, compare::DifferenceSector1Column), u"+0,82\u00A0€"_s);
    QCOMPARE(cell(*report, 0, compare::PercentSector1Column), u"+1,2\u00A0%"_s);

    // The main window stays usable: typing in its search box works with the report open.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // Focus is given explicitly, since activating the window alone doesn't say which of its
    // widgets receives the keys.
    QVERIFY(WindowBench::giveFocus(w.Edit1));
    QTest::keyClicks(w.Edit1, u"JKHD"_s);
    QCOMPARE(w.Edit1->text(), u"JKHD"_s);

    // Ctrl+R again raises the same window and compares again.
    report->stateFilter->setCurrentIndex(CompareWindow::UnchangedActs);
    QTest::keyClick(w.Edit1, Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(w.compareWindow, report);
    QVERIFY(QTest::qWaitForWindowActive(report));
    // The 58 unchanged lines, not 333: the new comparison keeps the filter chosen just before.
    QCOMPARE(rows(*report), 58);
}

// Goes through the state filter, then the text filter, then the sort. Each part puts back all 333
// lines before the next begins, because the row numbers checked in the sort count on the full
// list.
void TestWindowCompare::filtersAndSort() {
    WindowBench b(testsupport::readExample("CCAM.TXT"), testsupport::readExample("GYNECO.TXT"));
    QVERIFY(b.show());
    CompareWindow* report = openReport(b);
    QVERIFY(report);
    QVERIFY(QTest::qWaitForWindowActive(report));

    // Lines per state from the reference script: 257 of acts with a new tariff, 58 unchanged,
    // 219 with new conditions, 275 changed in any way; the summary line counts the lines shown.
    const struct {
        // The enum value is used directly as the index in the combo box, so the enum and the box's
        // entries must stay in the same order; the name beside each value catches a shift between
        // them.
        CompareWindow::Filter filter;
        int lines;
        const char* name;
    } states[] = {{CompareWindow::ChangedActs, 275, "Modifiés"},
                  {CompareWindow::TariffActs, 257, "Tarif modifié"},
                  {CompareWindow::ConditionsActs, 219, "Conditions modifiées"},
                  {CompareWindow::LabelActs, 0, "Libellé modifié"},
                  {CompareWindow::NotesActs, 1, "Notes modifiées"},
                  {CompareWindow::NewActs, 0, "Nouveaux"},
                  {CompareWindow::RemovedActs, 0, "Supprimés"},
                  {CompareWindow::PresentActs, 0, "Présents"},
                  {CompareWindow::UnchangedActs, 58, "Inchangés"},
                  {CompareWindow::AllActs, 333, "Tous"}};
    // Changed and unchanged lines split the list, 275 + 58 = 333, whereas the tariff and
    // conditions lines overlap: 257 + 219 = 476 is more than the 275 changed.
    for (const auto& s : states) {
        report->stateFilter->setCurrentIndex(s.filter);
        QCOMPARE(report->stateFilter->currentText(), QString::fromUtf8(s.name));
        QCOMPARE(rows(*report), s.lines);
        // The ending has two forms. With every line shown it gives the total alone; otherwise it
        // adds "sur 333", and the plural starts at two: "0 ligne affichée", "1 ligne affichée",
        // "58 lignes affichées".
        QVERIFY(report->summaryLabel->text().endsWith(
            s.lines == 333 ? u" — 333 lignes affichées"_s
                           : u" — %1 ligne%2 affichée%2 sur 333"_s.arg(s.lines).arg(
                                 s.lines >= 2 ? u"s"_s : QString())));
    }

    // Ctrl+F goes to the text filter; it matches codes and labels, in any case.
    QTest::keyClick(report->table, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(report->textFilter->hasFocus());
    QTest::keyClicks(report->textFilter, u"jkqe"_s);
    // The two rows of JKQE001 and the one of JKQE002, found though the filter is typed in lower
    // case.
    QCOMPARE(rows(*report), 3);
    // The typed keys are added to what the field holds, so it has to be emptied before the next
    // word.
    report->textFilter->clear();
    QTest::keyClicks(report->textFilter, u"HYSTÉROSALPINGOGRAPHIE"_s);
    QCOMPARE(rows(*report), 1);
    QCOMPARE(cell(*report, 0, compare::CodeColumn), u"JKQH001"_s);
    report->textFilter->clear();
    QCOMPARE(rows(*report), 333);

    // A click on a title sorts by value; the second reverses; the third brings the list's order.
    QHeaderView* header = report->table->horizontalHeader();
    // Clicks the middle of a column's title. The position is relative to the header's viewport and
    // follows the horizontal scrolling, so the column has to be in view for the click to reach it.
    const auto clickTitle = [header](int column) {
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                   header->height() / 2));
    };
    const int diff = compare::DifferenceSector1Column;
    // The difference column may lie beyond the right edge of the table, where a click on its title
    // would miss.
    report->table->scrollTo(report->table->model()->index(0, diff));
    clickTitle(diff);
    // Rows whose amounts stayed show no difference.
    QCOMPARE(cell(*report, 0, compare::DifferenceSector1Column), u"+0,27\u00A0€"_s);
    // Lines without a difference (texts such as "Non pris en charge") come after the numbers.
    QCOMPARE(cell(*report, 332, compare::DifferenceSector1Column), QString());
    clickTitle(diff);
    // With the order reversed the largest difference comes first, and not a line without one:
    // empty cells don't move to the top when the sort turns round.
    QCOMPARE(cell(*report, 0, compare::CodeColumn), u"JKFA020"_s);
    QCOMPARE(cell(*report, 0, compare::DifferenceSector1Column), u"+10,50\u00A0€"_s);
    clickTitle(diff);
    // Back to the two rows that open the unsorted report, which shows that the third click drops
    // the sort and doesn't start it again.
    QCOMPARE(cell(*report, 0, compare::CodeColumn), u"JKQJ001"_s);
    QCOMPARE(cell(*report, 1, compare::CodeColumn), u"JKQJ350"_s);

    // Codes sort as texts.
    clickTitle(compare::CodeColumn);
    QVERIFY(cell(*report, 0, compare::CodeColumn) <= cell(*report, 1, compare::CodeColumn));
    QVERIFY(cell(*report, 1, compare::CodeColumn) <= cell(*report, 332, compare::CodeColumn));
}

// The double-click must find the act's own line in the nomenclature, select it whole and hand over
// the focus, without touching the old list or closing the report.
void TestWindowCompare::doubleClickGoesToTheActsOwnLine() {
    // JKQX027 first appears in another act's notes: a search from the start would stop there.
    WindowBench b(testsupport::readExample("CCAM.TXT"), testsupport::readExample("GYNECO.TXT"),
                  {false, false, false, false});
    QVERIFY(b.show());
    TForm1& w = *b.window;
    // A double-click in the old list itself takes an entry out, so the test makes sure that one in
    // the report doesn't.
    const QString listBefore = w.Memo1->rawText();
    CompareWindow* report = openReport(b);
    QVERIFY(report);
    QTest::keyClicks(report->textFilter, u"JKQX027"_s);
    // With a single row left, row 0 is surely the act to double-click.
    QCOMPARE(rows(*report), 1);

    const qsizetype first = w.RichEdit1->text().bytes().indexOf("JKQX027");
    const qsizetype own = ownLine(w, "JKQX027");
    // Guards the sample: if the act's own line were the first place naming the code, a plain
    // search would land there too and the test would prove nothing.
    QVERIFY(first >= 0 && own > first);
    // The selection is expected to run to the start of the next line, so the two characters of the
    // line break count in it.
    const qsizetype next = w.RichEdit1->text().bytes().indexOf("\r\n", own) + 2;

    // visualRect gives coordinates in the table's viewport, which is why the clicks below go to
    // the viewport and not to the table.
    const QRect place = report->table->visualRect(report->table->model()->index(0, 0));
    QVERIFY(QTest::qWaitForWindowActive(report));
    // A double-click as the desktop delivers it: a first click, then the second one.
    QTest::mouseClick(report->table->viewport(), Qt::LeftButton, {}, place.center());
    QTest::mouseDClick(report->table->viewport(), Qt::LeftButton, {}, place.center());
    // The window system activates a window in its own time, so the test waits for it before
    // reading the result.
    QTRY_VERIFY(w.isActiveWindow());
    QCOMPARE(w.Edit1->text(), u"JKQX027"_s);
    QCOMPARE(b.selection(), (Sel{own, next - own}));
    QTRY_VERIFY(b.view()->hasFocus());
    QCOMPARE(w.Memo1->rawText(), listBefore);
    QVERIFY(report->isVisible());
    QCOMPARE(b.platform.beeps, 0);
}

// The copy holds bare values parted by tabs, where the cells show a sign and a unit: "+0,82 €" is
// copied as 0,82. Worked on the first row: 70,54 - 69,72 = 0,82, and 0,82 / 69,72 gives 1,2 %. The
// last column is empty in both rows, hence the tab just before each line end.
void TestWindowCompare::copiesTheSelectedLines() {
    WindowBench b(testsupport::readExample("CCAM.TXT"), testsupport::readExample("GYNECO.TXT"));
    QVERIFY(b.show());
    CompareWindow* report = openReport(b);
    QVERIFY(report);
    QVERIFY(QTest::qWaitForWindowActive(report));
    report->table->selectRow(0);
    // Shift+Down extends the selection from row 0 to row 1, so the copy must hold two lines in the
    // order of the table.
    QTest::keyClick(report->table, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(report->table, Qt::Key_C, Qt::ControlModifier);
    // Both rows go to the clipboard in one go, not one after the other.
    QCOMPARE(b.platform.clipboard.size(), 1);
    QCOMPARE(
        b.platform.clipboard.last(),
        u"JKQJ001\tHystérosonographie\t1\t0\t69,72\t70,54\t0,82\t1,2\t69,72\t70,54\t0,82\t1,2\t"
        u"Tarif modifié\t\n"
        u"JKQJ350\tÉpreuve de perméabilité des trompes utérines [de Fallope] au cours d’une "
        u"hystérosalpingosonographie de contraste\t1\t0\t105,25\t107,13\t1,88\t1,8\t105,25\t"
        u"107,13\t1,88\t1,8\tTarif modifié\t\n"_s);
}

// The format follows the extension of the chosen name, .csv first and .pdf second. The two exports
// share one report window, since the second also checks what the dialog remembers of the first.
void TestWindowCompare::exportsCsvAndPdf() {
    WindowBench b(testsupport::readExample("CCAM.TXT"), testsupport::readExample("GYNECO.TXT"));
    QVERIFY(b.show());
    CompareWindow* report = openReport(b);
    QVERIFY(report);
    QVERIFY(QTest::qWaitForWindowActive(report));

    const QString csv = b.path(u"rapport.csv"_s);
    // The answer is queued before the key press because the save dialog is answered during that
    // call.
    b.platform.dialogAnswers.push_back(csv);
    QTest::keyClick(report->table, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(b.platform.texts(u"saveFile"_s), QStringList{u"Exporter le rapport de comparaison"_s});
    const QByteArray bytes = testsupport::readBytes(csv);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"
                             "Code;Libell\xC3\xA9;Activit\xC3\xA9;Phase;"));
    // Skips the three bytes of the UTF-8 byte order mark, which would otherwise stick to the first
    // title.
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(u"\r\n"_s);
    // The titles, 333 lines, and an empty piece that split leaves after the last line break.
    QCOMPARE(lines.size(), 1 + 333 + 1);
    QCOMPARE(lines[0], u"Code;Libellé;Activité;Phase;Ancien tarif secteur 1;Nouveau tarif secteur "
                       u"1;Écart secteur 1;Écart % secteur 1;Ancien tarif hors secteur 1;Nouveau "
                       u"tarif hors secteur 1;Écart hors secteur 1;Écart % hors secteur 1;État;"
                       u"Autres changements"_s);
    // Looked up by content, not by position. The figures are 56,94 - 56,08 = 0,86 and 0,86 / 56,08
    // = 1,5 %, and a comma in a number needs no quotes since the separator is a semicolon.
    QVERIFY(lines.contains(u"JKQE001;Hystéroscopie avec curetage de la cavité de l'utérus;4;0;"
                           u"56,08;56,94;0,86;1,5;56,08;56,94;0,86;1,5;Tarif modifié, Conditions "
                           u"modifiées;"_s));
    QVERIFY(lines.last().isEmpty());

    // The filter applies to the export: only the unchanged acts, in a PDF.
    report->stateFilter->setCurrentIndex(CompareWindow::UnchangedActs);
    const QString pdf = b.path(u"rapport.pdf"_s);
    b.platform.dialogAnswers.push_back(pdf);
    // Only the first save dialog has been called so far, so the CSV export raised no box.
    QVERIFY(b.platform.calls.size() == 1);
    report->exportButton->click();
    QCOMPARE(b.platform.texts(u"saveFile"_s).size(), 2);
    QCOMPARE(b.platform.calls.last().caption, csv); // the dialog starts at the last name
    const QByteArray document = testsupport::readBytes(pdf);
    QVERIFY(document.startsWith("%PDF-"));
    QVERIFY(document.trimmed().endsWith("%%EOF"));
    // Landscape A4 (842 x 595 points), on several pages.
    QVERIFY(QString::fromLatin1(document).contains(
        QRegularExpression(u"/MediaBox \\[0 0 842(\\.0+)? 595(\\.0+)?\\]"_s)));
    // Counts page objects. The character after "/Type /Page" is part of each pattern so that the
    // page tree, "/Type /Pages", isn't counted as a page.
    QVERIFY(document.count("/Type /Page\n") + document.count("/Type /Page\r") +
                document.count("/Type /Page ") + document.count("/Type /Page/") >=
            2);
    QCOMPARE(b.platform.texts(u"error"_s), QStringList());
}

void TestWindowCompare::exportThroughTheRealDialog() {
    // The save dialog of the desktop services, answered as a user does: a name typed, Enter.
    WindowBench b(testsupport::readExample("CCAM.TXT"), testsupport::readExample("GYNECO.TXT"));
    QtPlatform real;
    // The bench starts with a window on its fake platform; that one is dropped before another is
    // built on the real services.
    b.window.reset();
    b.build(&real);
    QVERIFY(b.show());
    CompareWindow* report = openReport(b);
    QVERIFY(report);
    QVERIFY(QTest::qWaitForWindowActive(report));
    const QString target = b.path(u"export réel"_s);
    QString title;
    // The key press below returns only once the modal dialog is closed, so the answer has to come
    // from a timer that fires in the dialog's own event loop.
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // The timer may fire before the dialog is up; it then leaves and tries again 20 ms later.
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped first, so that no later tick answers the dialog a second time.
        answer.stop();
        title = dialog->windowTitle();
        // This is the name field of Qt's own file dialog; a native dialog of the desktop has no
        // such child widget.
        dialog->findChild<QLineEdit*>(u"fileNameEdit"_s)->setText(target);
        // accept is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    answer.start();
    QTest::keyClick(report->table, Qt::Key_S, Qt::ControlModifier);
    // Stays empty if the timer never met a file dialog, so this also proves that one was shown.
    QCOMPARE(title, u"Exporter le rapport de comparaison"_s);
    // No extension typed: a CSV file, named so.
    const QByteArray bytes = testsupport::readBytes(target + u".csv"_s);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"
                             "Code;"));
    // One line break for the titles and one for each of the 333 lines.
    QCOMPARE(bytes.count("\r\n"), 334);
}

// One act with every kind of change to the text: the nomenclature's label is itself quoted with
// doubled quotes, is read as plain text and must be quoted again on export. The last field is
// quoted too, as it joins its two changes with a semicolon. Figures: 380,82 - 370,00 = 10,82,
// which is 2,9 % of 370,00; the other tariff stays at 291,10 and gives 0,00 and 0,0.
void TestWindowCompare::csvQuotesWhatNeedsIt() {
    // A label holding a semicolon and quotes, changed since the old list.
    const QByteArray ccam = toBytes(
        u"MBFA001\t\t\"Résection \"\"en bloc\"\"; humérus\"\t1\t0\t380,82\t291,10\t\tAP\t1\tADC\r\n"_s);
    const QByteArray gyneco =
        toBytes(u"MBFA001\t\tRésection de l'humérus\t1\t0\t370,00\t291,10\t\t\t1\tADC\r\n"_s);
    WindowBench b(ccam, gyneco);
    QVERIFY(b.show());
    CompareWindow* report = openReport(b);
    QVERIFY(report);
    const QString csv = b.path(u"accents.csv"_s);
    b.platform.dialogAnswers.push_back(csv);
    report->exportButton->click();
    const QStringList lines =
        QString::fromUtf8(testsupport::readBytes(csv).mid(3)).split(u"\r\n"_s);
    // Titles, the single act, and the empty piece after the last line break.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(testsupport::nbspShown(lines[1]),
             u"MBFA001;\"Résection \"\"en bloc\"\"; humérus\";1;0;370,00;380,82;10,82;"
             u"2,9;291,10;291,10;0,00;0,0;Tarif modifié, Conditions modifiées, Libellé "
             u"modifié;\"Ancien "
             u"libellé~: Résection de l'humérus~; Accord préalable~: non → oui\""_s);
}

// Two refusals with different causes, each with its own message: a path that runs through a plain
// file, then a folder without write permission. Both times what was on the disk must be unchanged.
void TestWindowCompare::refusedExportKeepsTheOldFile() {
    WindowBench b(testsupport::readExample("CCAM.TXT"), testsupport::readExample("GYNECO.TXT"));
    QVERIFY(b.show());
    CompareWindow* report = openReport(b);
    QVERIFY(report);

    // Under a plain file, no one can write (root neither).
    QVERIFY(b.write(u"plain"_s, "x"));
    const QString under = b.path(u"plain/rapport.csv"_s);
    b.platform.dialogAnswers.push_back(under);
    report->exportButton->click();
    QCOMPARE(b.platform.texts(u"error"_s),
             QStringList{u"Impossible d'enregistrer le fichier \"%1\". Un élément du chemin n'est "
                         u"pas un dossier."_s.arg(QDir::toNativeSeparators(under))});
    QCOMPARE(testsupport::readBytes(b.path(u"plain"_s)), QByteArray("x"));

    // An old export in a folder that became read-only stays whole (root may write anyway).
    if (testsupport::writesThroughReadOnly())
        VANTORI_SKIP_AS_ROOT(
            "root writes in a read-only folder (tst_compare_program refuses it to root)");
#ifdef _WIN32
    QSKIP("Windows: a folder's read-only attribute refuses no write");
#endif
    QVERIFY(QDir(b.folder.path()).mkdir(u"partage"_s));
    const QString old = b.path(u"partage/rapport.csv"_s);
    // Written while the folder still accepts new files; after the next step this would be refused
    // as well.
    QVERIFY(b.write(old, "ancien rapport"));
    // Read and execute stay, so the old report can still be reached and read for the check below.
    // Only the folder loses its write permission, not the file in it.
    QVERIFY(QFile::setPermissions(b.path(u"partage"_s),
                                  QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    b.platform.dialogAnswers.push_back(old);
    report->exportButton->click();
    QCOMPARE(b.platform.texts(u"error"_s).last(),
             u"Impossible d'enregistrer le fichier \"%1\". Permission refusée."_s.arg(
                 QDir::toNativeSeparators(old)));
    QCOMPARE(testsupport::readBytes(old), QByteArray("ancien rapport"));
    // Gives the write permission back, without which the file inside couldn't be deleted when the
    // folder is cleaned up.
    QVERIFY(QFile::setPermissions(b.path(u"partage"_s), QFileDevice::ReadOwner |
                                                            QFileDevice::WriteOwner |
                                                            QFileDevice::ExeOwner));
}

// Takes an act out of the old list by a double-click, compares, then undoes it and compares again.
// Only the act line leaves the list; its anaesthesia row stays there, yet must not appear in the
// report without its act.
void TestWindowCompare::reviewedEntriesLeaveTheReport() {
    // JKQE001 has an anaesthesia row on the line after its act line; JKQE002 above it has none.
    WindowBench b(testsupport::readExample("CCAM.TXT"), testsupport::readExample("GYNECO.TXT"));
    QVERIFY(b.show());
    TForm1& w = *b.window;
    const QStringList lines = listLines(w.Memo1->rawText());
    // indexOf with a regular expression wants the whole line to match, hence the ".*" after the
    // tab. The tab keeps out lines that only mention the code elsewhere.
    const int line = int(lines.indexOf(QRegularExpression(u"JKQE001\t.*"_s)));
    QVERIFY(line > 0);
    // Takes the line's index as the block number, so listLines and the document must count lines
    // alike.
    QTextCursor cursor(w.Memo1->document()->findBlockByNumber(line));
    w.Memo1->setTextCursor(cursor);
    // Scrolls first, because cursorRect is relative to the viewport and the click has to land
    // inside it.
    w.Memo1->ensureCursorVisible();
    const QRect place = w.Memo1->cursorRect(cursor);
    // The cursor's rectangle is a thin bar at the start of the line; four pixels to the right puts
    // the click on the text.
    QTest::mouseDClick(w.Memo1->viewport(), Qt::LeftButton, {}, place.center() + QPoint(4, 0));
    QTRY_VERIFY(!w.Memo1->rawText().contains(u"JKQE001\t"_s));
    QVERIFY(w.Memo1->rawText().contains(u"anesthésie\t4\t0\t56,08"_s));

    CompareWindow* report = openReport(b);
    QVERIFY(report);
    // One less than the 206 acts of the untouched list.
    QCOMPARE(report->report().summary.acts, size_t(205));
    report->textFilter->setText(u"JKQE"_s);
    // JKQE002 alone; the row of activity 4 left behind by JKQE001 isn't listed.
    QCOMPARE(rows(*report), 1);
    QCOMPARE(cell(*report, 0, compare::CodeColumn), u"JKQE002"_s);
    QCOMPARE(cell(*report, 0, compare::ActivityColumn), u"1"_s);

    // F5 compares the panes as they are now: an undo brings the act back.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QVERIFY(WindowBench::giveFocus(w.Edit1));
    // The search box has the focus, yet the undo reaches the old list.
    QTest::keyClick(w.Edit1, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(w.Memo1->rawText().contains(u"JKQE001\t"_s));
    report->activateWindow();
    QTRY_VERIFY(report->isActiveWindow());
    QTest::keyClick(report->table, Qt::Key_F5);
    QCOMPARE(report->report().summary.acts, size_t(206));
    // The text filter still holds "JKQE" after F5: both rows of JKQE001 are back beside JKQE002.
    QCOMPARE(rows(*report), 3);
}

// The size and filter of the report go to the settings file when the main window closes, and only
// if the report was opened. The first block follows them into a second run, the second checks that
// nothing is written otherwise.
void TestWindowCompare::settingsStoredByCloseOnly() {
    {
        WindowBench b(testsupport::readExample("CCAM.TXT"), testsupport::readExample("GYNECO.TXT"));
        QVERIFY(b.show());
        CompareWindow* report = openReport(b);
        QVERIFY(report);
        report->resize(900, 520);
        report->stateFilter->setCurrentIndex(CompareWindow::ChangedActs);
        // Quitter stores nothing.
        b.window->QuitterExecute(nullptr);
        QCOMPARE(b.read(u"COMPARAISON"_s, u"TAILLE"_s), QString());
        QVERIFY(b.window->close());
        QCOMPARE(b.read(u"COMPARAISON"_s, u"TAILLE"_s), u"900,520"_s);
        // The filter is stored by its displayed name and not by its index, so renaming an entry of
        // the box also changes what stored settings match.
        QCOMPARE(b.read(u"COMPARAISON"_s, u"FILTRE"_s), u"Modifiés"_s);
        // After the five values of the close.
        const QString ini = QString::fromUtf8(testsupport::readBytes(b.ini));
        QVERIFY(ini.indexOf(u"[COMPARAISON]"_s) > ini.indexOf(u"AUTOCLIP="_s));

        // Read when the report opens, in the next run.
        b.window.reset();
        // Built again on the same bench, the new window reads the settings file that the first one
        // left.
        b.build();
        QVERIFY(b.show());
        CompareWindow* again = openReport(b);
        QVERIFY(again);
        QCOMPARE(again->size(), QSize(900, 520));
        QCOMPARE(again->stateFilter->currentText(), u"Modifiés"_s);
        // The restored filter is applied to the lines, not just shown in the box: 275 of 333.
        QCOMPARE(rows(*again), 275);
    }
    {
        // A close without the report opened writes no [COMPARAISON].
        WindowBench b(testsupport::readExample("CCAM.TXT"), testsupport::readExample("GYNECO.TXT"));
        QVERIFY(b.show());
        QVERIFY(b.window->close());
        QVERIFY(!testsupport::readBytes(b.ini).contains("[COMPARAISON]"));
    }
}

// Escape closes the report alone and it can be opened again; closing the main window takes the
// report with it.
void TestWindowCompare::closesWithTheMainWindow() {
    WindowBench b(testsupport::readExample("CCAM.TXT"), testsupport::readExample("GYNECO.TXT"));
    QVERIFY(b.show());
    CompareWindow* report = openReport(b);
    QVERIFY(report);
    QVERIFY(QTest::qWaitForWindowActive(report));
    QTest::keyClick(report->table, Qt::Key_Escape);
    QVERIFY(!report->isVisible());
    // The pointer is taken anew, so the test doesn't depend on whether the same window is shown
    // again or another is made.
    report = openReport(b);
    QVERIFY(report && report->isVisible());
    QVERIFY(b.window->close());
    // The report is still read after the close, so closing the main window must hide it without
    // deleting it.
    QVERIFY(!report->isVisible());
}

VANTORI_WINDOW_TEST_MAIN(TestWindowCompare)
#include "tst_window_compare.moc"
