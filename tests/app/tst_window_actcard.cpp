// The act's card (Afficher > Fiche de l'acte, F6) and the review of a whole act (Edition > Revue
// par acte) on the real window and the sample files: the card following the caret after a
// search, a click, a key and the report's double-click; its links, its copy, its accessible
// text; the block review and its undo; both options off leaving the window as designed.

#include "actcardview.h"
#include "comparewindow.h"
#include "panesplitter.h"
#include "view/nomenclatureview.h"
#include "windowbench.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QDockWidget>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTextBlock>
#include <QTimer>

using namespace windowtest;
using namespace Qt::StringLiterals;

namespace {

// The sample files, the settings file holding `options` after AUTOCLIP=0, the window shown.
bool startOnSamples(WindowBench& b, const QStringList& options) {
    return b.showOnSamples(options);
}

QString cardText(const TForm1& w) {
    return w.Fiche->card().plainText();
}

// The card's first line: the code and the label of what it shows.
QString cardTitle(const TForm1& w) {
    return cardText(w).section(u'\n', 0, 0);
}

// Where `code`'s own row starts in the pane's text (a line that starts with it).
qsizetype ownRow(const TForm1& w, const QByteArray& code) {
    return w.RichEdit1->text().bytes().indexOf("\r\n" + code + '\t') + 2;
}

// Types `code` in the search box and presses Enter `steps` times.
void search(TForm1& w, const QString& code, int steps) {
    w.Edit1->setFocus();
    w.Edit1->selectAll();
    QTest::keyClicks(w.Edit1, code);
    for (int i = 0; i < steps; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

// Presses Enter until the search reaches `code`'s own row (its notes cite it before); false
// when it never does.
bool searchOwnRow(TForm1& w, const QByteArray& code) {
    for (int i = 0; i < 20; ++i) {
        if (w.RichEdit1->selectionStart() == ownRow(w, code))
            return true;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    return false;
}

// The place in the card's viewport of the first character of `text` in the card.
QPoint pointOf(ActCardView* card, const QString& text) {
    const QTextCursor found = card->document()->find(text);
    QTextCursor at(card->document());
    at.setPosition(found.selectionStart() + 1);
    return card->cursorRect(at).center();
}

} // namespace

class TestWindowActCard : public QObject {
    Q_OBJECT

private slots:
    void offLeavesTheWindowAsDesigned();
    void cardOfTheFoundAct();
    void followsClicksKeysAndTheReport();
    void linkSearchesTheCitedCode();
    void copyAndAccessibleText();
    void reviewOfAWholeAct();
    void foundRowStaysInViewWhenTheCardOpens();
};

// Both options off by default: no band, the panes as designed, the line review; the options are
// written at close after TOUSMOTS, FICHE then REVUEACTE; F6 shows and hides the band.
void TestWindowActCard::offLeavesTheWindowAsDesigned() {
    WindowBench b;
    QVERIFY(startOnSamples(b, {}));
    TForm1& w = *b.window;
    QVERIFY(!w.FicheActe->isChecked() && !w.RevueParActe->isChecked());
    QVERIFY(!w.FicheBand && w.findChildren<QDockWidget*>().isEmpty());
    QCOMPARE(w.centralWidget(), static_cast<QWidget*>(w.Splitter1));
    const QRect splitter = w.Splitter1->geometry();

    // The line review: a double-click on an act's code takes its first line only.
    const QString list = w.Memo1->rawText();
    const qsizetype code = list.indexOf(u"\nJKQJ350\t"_s) + 1;
    QVERIFY(doubleClickAt(w, code + 2));
    const QString line = list.mid(code, list.indexOf(u'\n', code) + 1 - code);
    QTRY_COMPARE(w.Memo1->rawText(), QString(list).remove(code, line.size()));

    QTest::keyClick(w.Edit1, Qt::Key_F6);
    QVERIFY(w.FicheActe->isChecked());
    QVERIFY(w.FicheBand && w.FicheBand->isVisible());
    const QRect band = w.FicheBand->geometry();
    QVERIFY(band.top() >= w.Splitter1->geometry().bottom());
    QVERIFY(band.bottom() < w.StatusBar1->geometry().top());
    QCOMPARE(band.width(), splitter.width());
    QTest::keyClick(w.Edit1, Qt::Key_F6);
    QVERIFY(!w.FicheActe->isChecked());
    QTRY_VERIFY(!w.FicheBand->isVisible());
    QTRY_COMPARE(w.Splitter1->geometry(), splitter);

    QVERIFY(w.close());
    const QString ini = QString::fromLatin1(testsupport::readBytes(b.ini));
    QVERIFY2(ini.contains(u"TOUSMOTS=0\r\nFICHE=0\r\nREVUEACTE=0\r\n"_s), qPrintable(ini));
}

// JKQX015's first occurrence is in a note of JKQX027: the card shows JKQX027; the next step
// finds JKQX015's own row: its card, with the tariffs of the old list beside the new ones, whose
// title, tariffs, modifiers and notes need no scroll in the window's first size.
void TestWindowActCard::cardOfTheFoundAct() {
    WindowBench b;
    QVERIFY(startOnSamples(b, {u"FICHE=1"_s, u"LIGNE=1"_s}));
    TForm1& w = *b.window;
    QVERIFY(w.FicheBand && w.FicheBand->isVisible());
    QCOMPARE(w.frameGeometry().size(), QSize(783, 533));
    QTRY_COMPARE(cardText(w), u"CCAM version 78 applicable 01/02/2025\n"_s);

    search(w, u"JKQX015"_s, 1);
    QTRY_VERIFY2(cardTitle(w).startsWith(u"JKQX027 Examen cytopathologique de contrôle"_s),
                 qPrintable(cardText(w)));
    QVERIFY(searchOwnRow(w, "JKQX015"));
    const QString card = cardText(w);
    const QStringList expected = {
        u"JKQX015 Examen cytopathologique de contrôle en phase liquide [technique monocouche] de "
        u"prélèvement [frottis] du col de l'utérus"_s,
        u"Activité, phase\tSecteur 1\tHors secteur 1"_s,
        u"Activité 1, phase 0\t23,00\u00A0€ (avant\u00A0: 19,00\u00A0€)\t23,00\u00A0€ "
        u"(avant\u00A0: 19,00\u00A0€)"_s,
        u"Activité 1 — Exonération TM\u00A0: 5-7\u00A0; Regroupement\u00A0: ATM"_s,
        u"Indication : selon les recommandations de bonnes pratiques en vigueur, relatives\n"
        u"- aux anomalies du test de dépistage de première intention\n"
        u"- aux situations relevant d'un suivi spécifique"_s,
    };
    QVERIFY2(card.startsWith(expected.join(u'\n') + u"\nEnvironnement : lorsque la cytologie"_s),
             qPrintable(card));
    QVERIFY2(card.contains(u"› 08.01.09.01 Examen cytopathologique du col de l'utérus\n"_s),
             qPrintable(card));
    QVERIFY2(card.endsWith(u"CCAM version 78 applicable 01/02/2025\u00A0; avant\u00A0: CCAM "
                           u"version 67 applicable 26/04/2021\n"_s),
             qPrintable(card));

    // The notes end inside the band as it opens, nothing scrolled.
    ActCardView* view = w.Fiche;
    QCOMPARE(view->verticalScrollBar()->value(), 0);
    const QTextBlock place = view->document()->findBlock(int(card.indexOf(u"8 APPAREIL"_s)));
    QVERIFY(place.isValid());
    const QRectF lastNote = view->document()->documentLayout()->blockBoundingRect(place.previous());
    QVERIFY2(lastNote.bottom() <= view->viewport()->height(),
             qPrintable(u"%1 > %2"_s.arg(lastNote.bottom()).arg(view->viewport()->height())));
}

// A click in the pane, the arrow keys and the report's double-click move the caret: the card
// follows each within the same event.
void TestWindowActCard::followsClicksKeysAndTheReport() {
    WindowBench b;
    QVERIFY(startOnSamples(b, {u"FICHE=1"_s}));
    TForm1& w = *b.window;
    QTRY_VERIFY(!cardText(w).isEmpty());
    search(w, u"JKHD001"_s, 1);
    QTRY_VERIFY2(cardTitle(w).startsWith(u"JKHD001 Prélèvement cervicovaginal"_s),
                 qPrintable(cardText(w)));

    // A click on the line above JKHD001's, JMHA001's note.
    auto* view = qobject_cast<NomenclatureView*>(b.view());
    QVERIFY(view);
    const qsizetype above =
        w.RichEdit1->text().bytes().lastIndexOf("(ZZLP025)", ownRow(w, "JKHD001"));
    QVERIFY(above > 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->characterRect(above).center());
    QCOMPARE(b.selection(), (Sel{above, 0}));
    QVERIFY2(cardTitle(w).startsWith(u"JMHA001 Biopsie de la vulve"_s), qPrintable(cardText(w)));
    // Down twice: JKHD001's row, then its note; its card stays.
    QTest::keyClick(view, Qt::Key_Down);
    QVERIFY2(cardTitle(w).startsWith(u"JKHD001 "_s), qPrintable(cardText(w)));
    // Down twice more: past the empty row, onto the heading 08.01.08.
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    QVERIFY2(cardText(w).startsWith(u"8 APPAREIL URINAIRE ET GÉNITAL › "_s),
             qPrintable(cardText(w)));
    QVERIFY(cardTitle(w).endsWith(u"› 08.01.08 Exploration chirurgicale de l'appareil urinaire et "
                                  u"génital"_s));

    // The report's double-click on JKQJ001's line.
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w) && WindowBench::giveFocus(w.Edit1));
    QTest::keyClick(w.Edit1, Qt::Key_R, Qt::ControlModifier);
    CompareWindow* report = w.compareWindow;
    QVERIFY(report && QTest::qWaitForWindowExposed(report));
    QTest::keyClicks(report->textFilter, u"JKQJ001"_s);
    const QRect line = report->table->visualRect(report->table->model()->index(0, 0));
    QVERIFY(QTest::qWaitForWindowActive(report));
    QTest::mouseClick(report->table->viewport(), Qt::LeftButton, {}, line.center());
    QTest::mouseDClick(report->table->viewport(), Qt::LeftButton, {}, line.center());
    QTRY_VERIFY(w.isActiveWindow());
    QVERIFY2(cardTitle(w).startsWith(u"JKQJ001 Hystérosonographie"_s), qPrintable(cardText(w)));
}

// A code cited in a note is a link: a click puts it in the search box and finds the act's own
// row (not the first note citing it); the card then shows that act.
void TestWindowActCard::linkSearchesTheCitedCode() {
    WindowBench b;
    QVERIFY(startOnSamples(b, {u"FICHE=1"_s, u"LIGNE=1"_s}));
    TForm1& w = *b.window;
    search(w, u"JKQX027"_s, 1);
    QVERIFY(searchOwnRow(w, "JKQX027"));
    QTRY_VERIFY2(cardTitle(w).startsWith(u"JKQX027 "_s), qPrintable(cardText(w)));
    const std::vector<actcard::Line>& lines = w.Fiche->card().lines;
    QVERIFY(std::any_of(lines.begin(), lines.end(), [](const actcard::Line& l) {
        return !l.links.empty() && l.links.front().code == u"JKQX015"_s;
    }));
    const QPoint link = pointOf(w.Fiche, u"JKQX015"_s);
    QCOMPARE(w.Fiche->anchorAt(link), u"acte:JKQX015"_s);
    QTest::mouseClick(w.Fiche->viewport(), Qt::LeftButton, {}, link);
    QTRY_COMPARE(w.Edit1->text(), u"JKQX015"_s);
    const qsizetype own = ownRow(w, "JKQX015");
    const qsizetype next = w.RichEdit1->text().bytes().indexOf("\r\n", own) + 2;
    QCOMPARE(b.selection(), (Sel{own, next - own}));
    QVERIFY2(cardTitle(w).startsWith(u"JKQX015 "_s), qPrintable(cardText(w)));
    QCOMPARE(b.platform.beeps, 0);
}

// « Copier la fiche » in the card's own menu copies its plain text; Ctrl+C in the card stays
// Copier (the pane's selection); the accessibility tree reads the card as plain text.
void TestWindowActCard::copyAndAccessibleText() {
    WindowBench b;
    QVERIFY(startOnSamples(b, {u"FICHE=1"_s, u"LIGNE=0"_s}));
    TForm1& w = *b.window;
    search(w, u"JFQC001"_s, 1);
    QTRY_VERIFY2(cardTitle(w).startsWith(u"JFQC001 "_s), qPrintable(cardText(w)));
    QTRY_VERIFY(cardText(w).contains(u"Sens des modificateurs"_s));
    const QString card = cardText(w);
    QVERIFY(card.contains(u"Activité 1 — Modificateurs\u00A0: A, F, J, K, T, P, S, U, O, 7, 3"_s));
    // Each modifier's meaning, from the export's appendix, once the whole export is indexed.
    QTRY_VERIFY2(
        cardText(w).contains(u"\nSens des modificateurs\u00A0: A (Réalisation d'une "
                             u"anesthésie générale ou locorégionale chez un patient…), "
                             u"F (Acte réalisé en urgence un dimanche ou un jour férié)"_s),
        qPrintable(cardText(w)));

    QMenu* menu = w.Fiche->cardMenu();
    QStringList seen;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (!menu->isVisible() || !seen.isEmpty())
            return;
        for (const QAction* a : menu->actions())
            seen << a->text();
        menu->actions().front()->trigger();
        menu->close();
    });
    watch.start(10);
    const QPoint inside = w.Fiche->viewport()->rect().center();
    QContextMenuEvent right(QContextMenuEvent::Mouse, inside,
                            w.Fiche->viewport()->mapToGlobal(inside));
    QApplication::sendEvent(w.Fiche->viewport(), &right);
    QTRY_COMPARE(seen, QStringList{u"Copier la fiche"_s});
    QTRY_COMPARE(b.platform.clipboard.value(b.platform.clipboard.size() - 1), card);

    QVERIFY(WindowBench::giveFocus(w.Fiche));
    w.Fiche->selectAll();
    QTest::keyClick(w.Fiche, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(b.platform.clipboard.last(), u"JFQC001"_s);

    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w.Fiche);
    QVERIFY(a && a->textInterface());
    QCOMPARE(a->text(QAccessible::Name), u"Fiche de l'acte"_s);
    QAccessibleTextInterface* text = a->textInterface();
    QCOMPARE(text->text(0, text->characterCount()), card.chopped(1));
}

// With Revue par acte on, a double-click on an act's code takes out its whole block, up to the
// next act or heading; the title shows its first line; the search runs; Ctrl+Z puts the block
// back. On a code cited inside a note, the line alone.
void TestWindowActCard::reviewOfAWholeAct() {
    WindowBench b;
    QVERIFY(startOnSamples(b, {u"REVUEACTE=1"_s}));
    TForm1& w = *b.window;
    QVERIFY(w.RevueParActe->isChecked());
    const QString list = w.Memo1->rawText();
    const qsizetype start = list.indexOf(u"\nJKQX015\t"_s) + 1;
    const qsizetype next = list.indexOf(u"\nJKQX426\t"_s) + 1;
    QVERIFY(start > 0 && next > start);
    QTextCursor at(w.Memo1->document());
    at.setPosition(int(start));
    w.Memo1->setTextCursor(at);
    w.Memo1->ensureCursorVisible();
    QVERIFY(doubleClickAt(w, start + 3));
    QTRY_COMPARE(w.Memo1->rawText(), QString(list).remove(start, next - start));
    QCOMPARE(w.windowTitle(), list.mid(start, list.indexOf(u'\n', start) - start));
    QCOMPARE(w.Edit1->text(), u"JKQX015"_s);
    const qsizetype first = w.RichEdit1->text().bytes().indexOf("JKQX015");
    QVERIFY(b.selection().start <= first && first < b.selection().start + b.selection().length);
    QCOMPARE(w.Memo1->textCursor().position(), int(start));

    QTest::keyClick(w.Memo1, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.Memo1->rawText(), list);

    // The code cited in JKQX147's note: that line only.
    const qsizetype cited = list.indexOf(u"(JKQX015)"_s);
    const qsizetype lineStart = list.lastIndexOf(u'\n', cited) + 1;
    const qsizetype lineEnd = list.indexOf(u'\n', cited) + 1;
    at.setPosition(int(cited));
    w.Memo1->setTextCursor(at);
    w.Memo1->ensureCursorVisible();
    QVERIFY(doubleClickAt(w, cited + 3));
    QTRY_COMPARE(w.Memo1->rawText(), QString(list).remove(lineStart, lineEnd - lineStart));
}

// A search found JKHD001's own row low in the pane; F6 then gives the band the pane's lower part:
// the row stays in view.
void TestWindowActCard::foundRowStaysInViewWhenTheCardOpens() {
    WindowBench b;
    QVERIFY(startOnSamples(b, {u"LIGNE=0"_s}));
    TForm1& w = *b.window;
    auto* view = w.findChild<NomenclatureView*>(u"RichEdit1"_s);
    QVERIFY(view);
    search(w, u"JKHD001"_s, 1);
    QVERIFY(searchOwnRow(w, "JKHD001"));
    const qsizetype row = w.RichEdit1->selectionStart();
    QVERIFY(view->viewport()->rect().contains(view->characterRect(row)));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    QVERIFY(w.FicheBand && w.FicheBand->isVisible());
    QVERIFY(view->viewport()->rect().contains(view->characterRect(row)));
    QTRY_COMPARE(cardTitle(w).left(8), u"JKHD001 "_s);
}

VANTORI_WINDOW_TEST_MAIN(TestWindowActCard)
#include "tst_window_actcard.moc"
