// The comparison report through the real main window, as a coder works in it: Enter and Escape,
// the text filter without accents, the act's line in view, « Toujours en Avant », the place
// beside the main window, the export's proposed name, a wrong new file, a long PDF stopped.

#include "comparepdf.h"
#include "comparewindow.h"
#include "reportbench.h"
#include "testsupport.h"
#include "view/nomenclatureview.h"
#include "windowbench.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

using namespace windowtest;
using namespace reporttest;
using namespace Qt::StringLiterals;

class TestReportKeys : public QObject {
    Q_OBJECT

private slots:
    void keysOfTheReport();
    void textFilterIgnoresAccents();
    void actAboveTheViewIsShown();
    void followsToujoursEnAvant();
    void opensBesideTheMainWindow();
    void exportProposesWhatWasCompared();
    void newFileWithoutActs();
    void longPdfCanBeStopped();
    void pdfRefusedBeforeItIsBuilt();
    void unreadLinesInTheSummary();
    void pdfColumnsByWhatTheyHold();
};

void TestReportKeys::keysOfTheReport() {
    // Enter on a line does what the double-click does; Escape in the filter box empties it
    // first and closes the report only once it is empty.
    WindowBench b(testsupport::readExample("CCAM.TXT"), testsupport::readExample("GYNECO.TXT"));
    QVERIFY(b.show());
    TForm1& w = *b.window;
    CompareWindow* report = openReport(b);
    QVERIFY(report);
    QVERIFY(QTest::qWaitForWindowActive(report));
    QTest::keyClick(report->table, Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(report->textFilter->hasFocus());
    QTest::keyClicks(report->textFilter, u"JKHD001"_s);
    QCOMPARE(rows(*report), 1);
    QTest::keyClick(report->textFilter, Qt::Key_Escape);
    QVERIFY(report->isVisible());
    QCOMPARE(report->textFilter->text(), QString());
    QCOMPARE(rows(*report), 333);

    report->table->setFocus();
    report->table->setCurrentIndex(report->table->model()->index(4, 0));
    const QString code = cell(*report, 4, compare::CodeColumn);
    QTest::keyClick(report->table, Qt::Key_Return);
    QTRY_VERIFY(w.isActiveWindow());
    QCOMPARE(w.Edit1->text(), code);
    const qsizetype own = ownLine(w, code.toLatin1());
    QCOMPARE(b.selection().start, own);

    report->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(report));
    QVERIFY(WindowBench::giveFocus(report->textFilter));
    QTest::keyClick(report->textFilter, Qt::Key_Escape);
    QVERIFY(!report->isVisible());
}

void TestReportKeys::textFilterIgnoresAccents() {
    WindowBench b(testsupport::readExample("CCAM.TXT"), testsupport::readExample("GYNECO.TXT"));
    QVERIFY(b.show());
    CompareWindow* report = openReport(b);
    QVERIFY(report);
    QTest::keyClicks(report->textFilter, u"coelioscopie"_s);
    QVERIFY(rows(*report) > 0);
    // Both spellings are found: the ligature and the two letters.
    int ligatures = 0;
    for (int r = 0; r < rows(*report); ++r) {
        const QString label = cell(*report, r, compare::LabelColumn).toLower();
        QVERIFY(label.contains(u"cœlioscopie"_s) || label.contains(u"coelioscopie"_s));
        ligatures += label.contains(u"cœlioscopie"_s) ? 1 : 0;
    }
    QVERIFY(ligatures > 0);
    const int found = rows(*report);
    report->textFilter->setText(u"CŒLIOSCOPIE"_s);
    QCOMPARE(rows(*report), found);
    report->textFilter->setText(u"hysterosonographie"_s);
    QCOMPARE(cell(*report, 0, compare::CodeColumn), u"JKQJ001"_s);
}

void TestReportKeys::actAboveTheViewIsShown() {
    // The pane shows the end of the text; a double-click on the report's first line selects an
    // act far above: the selected line itself is in view, not only the line after it.
    WindowBench b(testsupport::readExample("CCAM.TXT"), testsupport::readExample("GYNECO.TXT"));
    QVERIFY(b.show());
    TForm1& w = *b.window;
    auto* view = static_cast<NomenclatureView*>(b.view());
    view->setSelection(w.RichEdit1->length(), 0);
    CompareWindow* report = openReport(b);
    QVERIFY(report);
    QVERIFY(QTest::qWaitForWindowActive(report));
    const QRect place = report->table->visualRect(report->table->model()->index(0, 0));
    QTest::mouseClick(report->table->viewport(), Qt::LeftButton, {}, place.center());
    QTest::mouseDClick(report->table->viewport(), Qt::LeftButton, {}, place.center());
    QTRY_VERIFY(w.isActiveWindow());
    const Sel selected = b.selection();
    QCOMPARE(selected.start, ownLine(w, "JKQJ001"));
    const QRect first = view->characterRect(selected.start);
    QVERIFY2(first.top() >= 0 && first.bottom() <= view->viewport()->height(),
             qPrintable(u"first line at y = %1"_s.arg(first.top())));
}

void TestReportKeys::followsToujoursEnAvant() {
    // With « Toujours en Avant » the report stays above the others too, and unticking it while
    // the report is open leaves the report open where it was.
    WindowBench b(testsupport::readExample("CCAM.TXT"), testsupport::readExample("GYNECO.TXT"));
    QVERIFY(b.show());
    TForm1& w = *b.window;
    w.EnAvant->trigger();
    QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.Comparer->trigger();
    CompareWindow* report = w.compareWindow;
    QVERIFY(report && QTest::qWaitForWindowExposed(report));
    QVERIFY(report->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(report->parentWidget(), &w);
    const QPoint where = report->pos();
    w.EnAvant->trigger();
    QVERIFY(!w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QTRY_VERIFY(report->isVisible());
    QVERIFY(!report->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(report->pos(), where);
    w.EnAvant->trigger();
    QTRY_VERIFY(report->isVisible());
    QVERIFY(report->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

void TestReportKeys::opensBesideTheMainWindow() {
    WindowBench b(testsupport::readExample("CCAM.TXT"), testsupport::readExample("GYNECO.TXT"));
    QVERIFY(b.show());
    CompareWindow* report = openReport(b);
    QVERIFY(report);
    report->resize(600, 400);
    const QSize frame = report->frameGeometry().size();
    const QRect screen(0, 0, 2000, 1000);
    report->placeBeside(QRect(100, 50, 800, 600), screen);
    QCOMPARE(report->frameGeometry().topLeft(), QPoint(900, 50));
    report->placeBeside(QRect(1300, 50, 700, 600), screen); // no room at the right: at the left
    QCOMPARE(report->frameGeometry().topLeft(), QPoint(1300 - frame.width(), 50));
    report->placeBeside(QRect(300, 900, 1400, 600), screen); // no room: over it, in the screen
    QCOMPARE(report->frameGeometry().bottom(), 999);
    QVERIFY(report->frameGeometry().left() >= 0);
}

void TestReportKeys::exportProposesWhatWasCompared() {
    WindowBench b(testsupport::readExample("CCAM.TXT"), testsupport::readExample("GYNECO.TXT"));
    QVERIFY(b.show());
    CompareWindow* report = openReport(b);
    QVERIFY(report);
    b.platform.dialogAnswers.push_back(std::nullopt);
    report->exportButton->click();
    QCOMPARE(b.platform.calls.last().kind, u"saveFile"_s);
    QCOMPARE(QFileInfo(b.platform.calls.last().caption).fileName(), u"comparaison V67-V78.csv"_s);
}

void TestReportKeys::newFileWithoutActs() {
    // A wrong file opened as the new nomenclature: the report says so and lists nothing.
    WindowBench b(toBytes(u"Liste de courses\r\npain\tbeurre\r\n"_s),
                  testsupport::readExample("GYNECO.TXT"));
    QVERIFY(b.show());
    CompareWindow* report = openReport(b);
    QVERIFY(report);
    QCOMPARE(rows(*report), 0);
    QCOMPARE(report->summaryLabel->text(),
             u"Le fichier \"%1\" ne contient aucun acte de la CCAM."_s.arg(
                 QDir::toNativeSeparators(b.window->nomenclatureName)));
    QVERIFY(report->summaryLabel->text().contains(u"CCAM.TXT"_s));
}

void TestReportKeys::longPdfCanBeStopped() {
    // The whole edition against itself: a PDF of 13,416 lines shows a progress box; « Annuler »
    // stops it and writes nothing.
    WindowBench b(testsupport::readExample("CCAM.TXT"), testsupport::readExample("CCAM.TXT"));
    QVERIFY(b.show());
    CompareWindow* report = openReport(b);
    QVERIFY(report);
    QVERIFY(size_t(rows(*report)) >= CompareWindow::kProgressLines);
    QString seen;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget())) {
            seen = box->labelText();
            box->cancel();
        }
    });
    answer.start(20);
    const QString pdf = b.path(u"entier.pdf"_s);
    report->exportTo(pdf);
    answer.stop();
    QCOMPARE(seen, u"Création du document PDF…"_s);
    QVERIFY(!QFileInfo::exists(pdf));
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

void TestReportKeys::pdfRefusedBeforeItIsBuilt() {
    // A folder no one can write in (under a plain file, root neither) is told at once: the
    // 13,416 lines' document is never built, its progress box never shown.
    WindowBench b(testsupport::readExample("CCAM.TXT"), testsupport::readExample("CCAM.TXT"));
    QVERIFY(b.show());
    CompareWindow* report = openReport(b);
    QVERIFY(report);
    QVERIFY(size_t(rows(*report)) >= CompareWindow::kProgressLines);
    QVERIFY(b.write(u"plain"_s, "x"));
    bool progressShown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget())) {
            progressShown = true;
            box->cancel();
        }
    });
    watch.start(5);
    const QString under = b.path(u"plain/entier.pdf"_s);
    b.platform.dialogAnswers.push_back(under);
    report->exportButton->click();
    watch.stop();
    QVERIFY(!progressShown);
    QCOMPARE(b.platform.texts(u"error"_s),
             QStringList{u"Impossible d'enregistrer le fichier \"%1\". Un élément du chemin n'est "
                         u"pas un dossier."_s.arg(QDir::toNativeSeparators(under))});
    QCOMPARE(testsupport::readBytes(b.path(u"plain"_s)), QByteArray("x"));
}

void TestReportKeys::unreadLinesInTheSummary() {
    // A list typed by hand: what is no code is counted in the summary, the first in its tip.
    WindowBench b(testsupport::readExample("CCAM.TXT"),
                  "Mes actes\r\njkqj001\r\nJKQE001;\r\nvoir plus tard\r\n2 fois\r\n");
    QVERIFY(b.show());
    CompareWindow* report = openReport(b);
    QVERIFY(report);
    QCOMPARE(testsupport::nbspShown(report->summaryLabel->text()),
             u"2 actes — Tarif modifié~: 0, Conditions modifiées~: 0, Libellé modifié~: 0, Notes "
             u"modifiées~: 0, Supprimé~: 0, Nouvel acte~: 0, Inchangé~: 0, Présent~: 2 — 3 lignes "
             u"ignorées — 3 lignes affichées"_s);
    QCOMPARE(report->summaryLabel->toolTip(), u"Première ligne ignorée\u00A0: Mes actes"_s);
    report->stateFilter->setCurrentIndex(CompareWindow::PresentActs);
    QCOMPARE(rows(*report), 3);
}

void TestReportKeys::pdfColumnsByWhatTheyHold() {
    // The whole edition against itself: no line has « Autres changements », whose column takes
    // no width; a label takes three lines at most, cut where the page ends it (the CSV holds it
    // whole). JKQE001 given a new condition: the column takes the width its text needs.
    const QByteArray ccam = testsupport::readExample("CCAM.TXT");
    const std::string_view text(ccam.constData(), std::size_t(ccam.size()));
    const compare::Report same = compare::compareLists(text, text, text);
    const std::vector<compare::TableLine> lines = compare::tableLines(same);
    const comparepdf::Laid laid = comparepdf::layOut(same, lines);
    QCOMPARE(laid.columnShares[compare::OtherChangesColumn], 0.0);
    QVERIFY(laid.columnShares[compare::LabelColumn] > 0.4);
    int cut = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QString label =
            compare::cellText(same, lines[i], compare::LabelColumn, compare::CellStyle::Display);
        const QString& shown = laid.labels[qsizetype(i)];
        if (shown != label) {
            ++cut;
            QVERIFY2(shown.endsWith(u'…') && label.startsWith(shown.chopped(1)), qPrintable(shown));
        }
    }
    QVERIFY(cut > 0);
    qInfo("whole edition against itself: %zu lines on %d pages, %d labels cut", lines.size(),
          laid.pages, cut);
    QVERIFY(laid.pages * 25 < int(lines.size()));

    QByteArray changed = ccam;
    const QByteArray before = "\r\n[A, F, P, S, U, 7, 3]\t\tanesth\xE9sie\t4\t0\t56,94";
    QVERIFY(changed.count(before) == 1);
    changed.replace(before, "\r\n[A, F, P, S, U, 7]\t\tanesth\xE9sie\t4\t0\t56,94");
    const std::string_view old(changed.constData(), std::size_t(changed.size()));
    const compare::Report one = compare::compareLists(old, old, text);
    const comparepdf::Laid withChange = comparepdf::layOut(one, compare::tableLines(one));
    // One line of 13,416 holds a change: its column no wider than a fifth of the label's room.
    const double others = withChange.columnShares[compare::OtherChangesColumn];
    QVERIFY2(others > 0.03 && others < 0.15, qPrintable(QString::number(others)));
}

VANTORI_WINDOW_TEST_MAIN(TestReportKeys)
#include "tst_window_report_keys.moc"
