// The result list (Afficher > Liste des résultats, F7) on the real window and the sample files:
// following the search box and the options, its keys (Ctrl+L, Up/Down, Enter, Ctrl+A, Ctrl+C),
// the pane reached as a search step reaches it, the copy, « Aller à l'acte » (Ctrl+G) from every
// control, the row cap, the band beside the card's, its accessible names; and, on a table of
// queries and option sets, the list against the occurrence counter.

#include "actcardview.h"
#include "resultlistband.h"
#include "resultlistmodel.h"
#include "search/counter.h"
#include "windowbench.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTableView>

using namespace windowtest;
using namespace Qt::StringLiterals;

namespace {

QTableView* listView(const TForm1& w) {
    return w.resultList()->view();
}

QString summaryOf(const TForm1& w) {
    return w.resultList()->summary() ? w.resultList()->summary()->text() : QString();
}

// The list is made and its count is over: its summary no longer ends with « … ».
bool listDone(const TForm1& w) {
    const QString s = summaryOf(w);
    return !s.isEmpty() && !s.endsWith(u'…');
}

const results::ResultList* listOf(const TForm1& w) {
    return static_cast<const ResultListModel*>(listView(w)->model())->list();
}

QString cell(const TForm1& w, int row, int column, int role = Qt::DisplayRole) {
    QAbstractItemModel* m = listView(w)->model();
    return m->data(m->index(row, column), role).toString();
}

// Types `text` into the emptied search box.
void typeSearch(TForm1& w, const QString& text) {
    w.Edit1->setFocus();
    w.Edit1->clear();
    // Qt Test types ASCII only: a text with accents is inserted as a paste would.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
        QTest::keyClicks(w.Edit1, text);
    else
        w.Edit1->insert(text);
}

// Where `code`'s own row starts in the pane's text (a line that starts with it).
qsizetype ownRow(const TForm1& w, const QByteArray& code) {
    return w.RichEdit1->text().bytes().indexOf("\r\n" + code + '\t') + 2;
}

// The rank, from 1, of the step that selects `target` among the steps from the text's start.
qsizetype rankOf(const TForm1& w, Selection target, SearchOptions options) {
    SearchSession session(w.RichEdit1->text(), w.Edit1->text(), options);
    Selection at;
    for (qsizetype k = 1; const auto found = session.next(at); ++k) {
        if (*found == target)
            return k;
        at = *found;
    }
    return -1;
}

SearchOptions optionsOf(const TForm1& w) {
    return w.listedOptions();
}

// The counter's total after a step: « Occurrence k sur N », « Fin du texte (N …) », « Aucune
// occurrence » (0); -1 while it counts.
qsizetype counterTotal(const TForm1& w) {
    const QString t = w.StatusCounter->text();
    if (t == u"Aucune occurrence"_s)
        return 0;
    const QRegularExpressionMatch m = QRegularExpression(u"(?:sur |\\()(\\d+)\\)?$"_s).match(t);
    return m.hasMatch() && !t.contains(u'…') ? m.captured(1).toLongLong() : -1;
}

// The next control Tab can give the focus to after `w`.
QWidget* nextFocusable(QWidget* w) {
    QWidget* next = w->nextInFocusChain();
    while (next != w && (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisible()))
        next = next->nextInFocusChain();
    return next;
}

} // namespace

class TestWindowResults : public QObject {
    Q_OBJECT

private slots:
    void offByDefaultShownByF7AndStored();
    void followsTheBoxAndTheOptions();
    void keyboardReachesTheActsOwnRow();
    void quotedCodeCellShowsTheLabel();
    void clickAndDoubleClick();
    void copyOfTheRows();
    void goToActFromEveryControl_data();
    void goToActFromEveryControl();
    void goToActWithoutAnAct();
    void rowCap();
    void sharesTheSpaceWithTheCard();
    void accessibleNames();
    void agreesWithTheCounter_data();
    void agreesWithTheCounter();
    void cleanupTestCase() { m_bench.reset(); }

private:
    std::unique_ptr<WindowBench> m_bench; // one window for the whole table of agreesWithTheCounter
};

// Off by default and never made; F7 shows it, F7 hides it; RESULTATS is written at close after
// REVUEACTE, and a window started with it on shows the list at once.
void TestWindowResults::offByDefaultShownByF7AndStored() {
    WindowBench b;
    QVERIFY(b.showOnSamples({}));
    TForm1& w = *b.window;
    QVERIFY(!w.ListeResultats->isChecked());
    QVERIFY(!w.resultList()->band());
    QTest::keyClick(w.Edit1, Qt::Key_F7);
    QVERIFY(w.ListeResultats->isChecked());
    QTRY_VERIFY(w.resultList()->band() && w.resultList()->band()->isVisible());
    QCOMPARE(w.dockWidgetArea(w.resultList()->band()), Qt::BottomDockWidgetArea);
    QTest::keyClick(w.Edit1, Qt::Key_F7);
    QTRY_VERIFY(!w.resultList()->band()->isVisible());
    QTest::keyClick(w.Edit1, Qt::Key_F7);
    QVERIFY(w.close());
    const QString ini = QString::fromLatin1(testsupport::readBytes(b.ini));
    QVERIFY2(ini.contains(u"REVUEACTE=0\r\nRESULTATS=1\r\n"_s), qPrintable(ini));

    b.window.reset();
    b.build();
    QVERIFY(b.show());
    QVERIFY(b.window->ListeResultats->isChecked());
    QVERIFY(b.window->resultList()->band()->isVisible());
}

// The list follows the typing after a pause, without moving the pane's selection or the focus;
// an option change makes it again; Escape and an emptied box empty it.
void TestWindowResults::followsTheBoxAndTheOptions() {
    WindowBench b;
    QVERIFY(b.showOnSamples({u"RESULTATS=1"_s}));
    TForm1& w = *b.window;
    typeSearch(w, u"hysteroscopie"_s);
    QTRY_VERIFY(listDone(w));
    QCOMPARE(summaryOf(w), u"Aucune occurrence"_s);
    QCOMPARE(b.selection(), Sel{});
    QVERIFY(w.Edit1->hasFocus());

    w.chk_accents->click(); // Sans accents: hystéroscopie is found
    QTRY_VERIFY(listDone(w));
    const int rows = listView(w)->model()->rowCount();
    QVERIFY(rows > 10);
    QVERIFY2(QRegularExpression(u"^\\d+ lignes dans \\d+ actes$"_s).match(summaryOf(w)).hasMatch(),
             qPrintable(summaryOf(w)));
    QVERIFY(cell(w, 0, ResultListModel::Text).contains(u"ystéroscopie"_s, Qt::CaseInsensitive));
    QCOMPARE(b.selection(), Sel{});

    w.chk_match->click(); // Casse Exacte: « Hystéroscopie » is no longer found
    QTRY_VERIFY(listDone(w));
    QVERIFY(listView(w)->model()->rowCount() < rows);

    QTest::keyClick(w.Edit1, Qt::Key_Escape);
    QCOMPARE(listView(w)->model()->rowCount(), 0);
    QCOMPARE(summaryOf(w), QString());
    typeSearch(w, u"biopsie endomètre"_s);
    w.chk_match->click();
    w.chk_tousmots->click();
    QTRY_VERIFY(listDone(w));
    QVERIFY(listView(w)->model()->rowCount() > 0);
    for (int r = 0; r < listView(w)->model()->rowCount(); ++r) {
        const QString text = cell(w, r, ResultListModel::Text).toLower();
        QVERIFY2(text.contains(u"biopsie"_s) && text.contains(u"endomètre"_s), qPrintable(text));
    }
    w.Edit1->clear();
    QCOMPARE(listView(w)->model()->rowCount(), 0);
}

// JKQX015 is cited in other acts' notes before its own row: the list puts the own row first,
// marked; Ctrl+L, Up/Down and Enter reach it as a search step would, the counter shows its rank.
void TestWindowResults::keyboardReachesTheActsOwnRow() {
    WindowBench b;
    QVERIFY(b.showOnSamples({u"LIGNE=1"_s}));
    TForm1& w = *b.window;
    typeSearch(w, u"JKQX015"_s);
    QTest::keyClick(w.Edit1, Qt::Key_L, Qt::ControlModifier); // shows the list, focus in it
    QVERIFY(w.ListeResultats->isChecked());
    QTRY_VERIFY(listDone(w));
    QTRY_VERIFY(listView(w)->hasFocus());
    QCOMPARE(listView(w)->currentIndex().row(), 0); // current, not selected
    QVERIFY(listView(w)->selectionModel()->selectedRows().isEmpty());
    QVERIFY(listView(w)->model()->rowCount() >= 3);
    QCOMPARE(cell(w, 0, ResultListModel::Code), u"▸ JKQX015"_s);
    QVERIFY(listView(w)->model()->index(0, 0).data(ResultListModel::OwnRowRole).toBool());
    const qsizetype own = ownRow(w, "JKQX015");
    const qsizetype ownLine = w.RichEdit1->text().lineOf(own);
    QCOMPARE(cell(w, 0, ResultListModel::Line), QString::number(ownLine + 1));
    // The rest in the text's order, the first of them before the own row.
    QVERIFY(cell(w, 1, ResultListModel::Line).toLongLong() < ownLine + 1);
    QVERIFY(cell(w, 1, ResultListModel::Line).toLongLong() <
            cell(w, 2, ResultListModel::Line).toLongLong());

    QTest::keyClick(listView(w), Qt::Key_Down);
    QCOMPARE(listView(w)->currentIndex().row(), 1);
    QTest::keyClick(listView(w), Qt::Key_Up);
    QCOMPARE(listView(w)->currentIndex().row(), 0);
    QCOMPARE(b.selection(), Sel{}); // moving in the list leaves the pane alone
    QTest::keyClick(listView(w), Qt::Key_Return);
    const Sel line = Reference(w.RichEdit1->text().bytes()).line(own);
    QCOMPARE(b.selection(), line);
    QTRY_VERIFY(b.view()->hasFocus());
    const qsizetype rank = rankOf(w, {line.start, line.length}, optionsOf(w));
    QVERIFY(rank > 1);
    QTRY_VERIFY(w.StatusCounter->text().startsWith(u"Ligne %1 sur "_s.arg(rank)));
    // Enter in the pane is the design's search again: the next occurrence after the own row.
    QTest::keyClick(b.view(), Qt::Key_Return);
    QVERIFY(b.selection().start > own);
}

// DGKA268's code cell is quoted over three lines: its own row is the first of them, and shows the
// act's label, which stands two lines further. A row of the modifiers appendix is no act's.
void TestWindowResults::quotedCodeCellShowsTheLabel() {
    WindowBench b;
    QVERIFY(b.showOnSamples({u"RESULTATS=1"_s}));
    TForm1& w = *b.window;
    typeSearch(w, u"DGKA268"_s);
    QTRY_VERIFY(listDone(w));
    QCOMPARE(cell(w, 0, ResultListModel::Code), u"▸ DGKA268"_s);
    const qsizetype line = cell(w, 0, ResultListModel::Line).toLongLong() - 1;
    const TextBuffer& text = w.RichEdit1->text();
    QCOMPARE(text.bytes().mid(text.lineStart(line), 8), QByteArray("\"DGKA268"));
    QVERIFY2(cell(w, 0, ResultListModel::Text)
                 .startsWith(u"Remplacement de l'aorte thoracique ascendante"_s),
             qPrintable(cell(w, 0, ResultListModel::Text)));

    // A row of the modifiers appendix: its letter, no act, no tariff.
    typeSearch(w, u"pour radiothérapie, niveau 1"_s);
    QTRY_VERIFY(listDone(w));
    QCOMPARE(summaryOf(w), u"1 ligne dans 0 acte"_s);
    QCOMPARE(cell(w, 0, ResultListModel::Code), u"H"_s);
    QCOMPARE(cell(w, 0, ResultListModel::Tariff), QString());
}

// A click selects the row's occurrence and leaves the focus in the list; a double-click moves it
// to the pane. Without Ligne/Mot the occurrence itself is selected.
void TestWindowResults::clickAndDoubleClick() {
    WindowBench b;
    QVERIFY(b.showOnSamples({u"LIGNE=0"_s, u"RESULTATS=1"_s}));
    TForm1& w = *b.window;
    typeSearch(w, u"colposcopie"_s);
    QTRY_VERIFY(listDone(w));
    QTableView* view = listView(w);
    QVERIFY(view->model()->rowCount() >= 2);
    QVERIFY(WindowBench::giveFocus(view));
    const QModelIndex second = view->model()->index(1, ResultListModel::Text);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(second).center());
    const TextBuffer& text = w.RichEdit1->text();
    const qsizetype line = cell(w, 1, ResultListModel::Line).toLongLong() - 1;
    QVERIFY(b.selection().start >= text.lineStart(line) &&
            b.selection().start < text.lineEnd(line));
    QCOMPARE(b.selection().length, 11);
    QCOMPARE(cp1252::decode(text.bytes().mid(b.selection().start, 11)).toLower(), u"colposcopie"_s);
    QVERIFY(view->hasFocus());
    const QModelIndex first = view->model()->index(0, ResultListModel::Text);
    // A double-click as the desktop delivers it: a first click, then the second one.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(first).center());
    QVERIFY(view->hasFocus());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(first).center());
    QTRY_VERIFY(b.view()->hasFocus());
    const qsizetype firstLine = cell(w, 0, ResultListModel::Line).toLongLong() - 1;
    QCOMPARE(text.lineOf(b.selection().start), firstLine);
}

// Ctrl+A then Ctrl+C in the list copies every row under the header; a selected row alone; the
// context menu's « Copier la liste » the same; Ctrl+C in the pane stays the design's Copier.
void TestWindowResults::copyOfTheRows() {
    WindowBench b;
    QVERIFY(b.showOnSamples({u"RESULTATS=1"_s}));
    TForm1& w = *b.window;
    typeSearch(w, u"JKQX015"_s);
    QTRY_VERIFY(listDone(w));
    const int rows = listView(w)->model()->rowCount();
    QTest::keyClick(w.Edit1, Qt::Key_L, Qt::ControlModifier);
    QTRY_VERIFY(listView(w)->hasFocus());
    // Nothing selected yet: Ctrl+C copies every row; Ctrl+A then Ctrl+C the same.
    QTest::keyClick(listView(w), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(listView(w), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(listView(w), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(b.platform.clipboard.size(), 2);
    QCOMPARE(b.platform.clipboard[0], b.platform.clipboard[1]);
    const QStringList lines = b.platform.clipboard.back().split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), rows + 1);
    QCOMPARE(lines[0], u"Ligne\tCode\tTexte\tTarif"_s);
    const QStringList own = lines[1].split(u'\t');
    QCOMPARE(own.size(), 4);
    QCOMPARE(own[0].toLongLong(), w.RichEdit1->text().lineOf(ownRow(w, "JKQX015")) + 1);
    QCOMPARE(own[1], u"JKQX015"_s);
    QVERIFY2(own[2].startsWith(u"Examen cytopathologique de contrôle en phase liquide"_s),
             qPrintable(own[2]));
    QCOMPARE(own[3], u"23,00"_s);
    for (const QString& l : lines.mid(2))
        QCOMPARE(l.count(u'\t'), 3);

    // A click selects that row alone.
    const QRect third = listView(w)->visualRect(listView(w)->model()->index(2, 0));
    QTest::mouseClick(listView(w)->viewport(), Qt::LeftButton, {}, third.center());
    QTest::keyClick(listView(w), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(b.platform.clipboard.back(), lines[0] + u'\n' + lines[3] + u'\n');

    QMenu* menu = listView(w)->findChild<QMenu*>();
    QVERIFY(menu);
    QAction* copy = menu->findChild<QAction*>(u"CopierListe"_s);
    QVERIFY(copy && copy->text() == u"Copier la liste"_s);
    copy->trigger();
    QCOMPARE(b.platform.clipboard.back(), lines[0] + u'\n' + lines[3] + u'\n');

    // In the pane Ctrl+C copies the pane's selection, as designed.
    QVERIFY(WindowBench::giveFocus(b.view()));
    w.RichEdit1->setSelection(ownRow(w, "JKQX015"), 7);
    QTest::keyClick(b.view(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(b.platform.clipboard.back(), u"JKQX015"_s);
}

void TestWindowResults::goToActFromEveryControl_data() {
    QTest::addColumn<QString>("control");
    for (const char* name :
         {"Edit1", "chk_word", "chk_match", "chk_ligne", "chk_clip", "chk_accents", "chk_tousmots",
          "RichEdit1", "Memo1", "ListeResultats", "FicheActe"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Ctrl+G wins in every control: the pane goes to JKQX015's own row, whatever notes cite it
// before, and the counter gives its rank.
void TestWindowResults::goToActFromEveryControl() {
    QFETCH(QString, control);
    WindowBench b;
    QVERIFY(b.showOnSamples({u"RESULTATS=1"_s, u"FICHE=1"_s, u"LIGNE=0"_s}));
    TForm1& w = *b.window;
    typeSearch(w, u"jkqx015"_s);
    QWidget* target = control == u"RichEdit1"_s ? b.view() : w.findChild<QWidget*>(control);
    QVERIFY(target);
    QVERIFY(WindowBench::giveFocus(target));
    QTest::keyClick(target, Qt::Key_G, Qt::ControlModifier);
    const qsizetype own = ownRow(w, "JKQX015");
    QCOMPARE(b.selection(), (Sel{own, 7}));
    QTRY_VERIFY(b.view()->hasFocus());
    const qsizetype rank = rankOf(w, {own, 7}, optionsOf(w));
    QVERIFY(rank > 1);
    QTRY_VERIFY(w.StatusCounter->text().startsWith(u"Occurrence %1 sur "_s.arg(rank)));
    QTRY_VERIFY(w.Fiche->card().plainText().startsWith(u"JKQX015 "_s));
    QCOMPARE(w.Edit1->text(), u"jkqx015"_s);
}

// A code the text lacks, or a text that is no code: the status bar says so, the pane stays.
void TestWindowResults::goToActWithoutAnAct() {
    WindowBench b;
    QVERIFY(b.showOnSamples({}));
    TForm1& w = *b.window;
    for (const QString& text : {u"JKQX999"_s, u"biopsie"_s}) {
        typeSearch(w, text);
        QTest::keyClick(w.Edit1, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(w.StatusCounter->text(), u"Aucun acte "_s + text);
        QVERIFY(w.StatusCounter->isVisible());
        QCOMPARE(b.selection(), Sel{});
    }
    QVERIFY(!w.resultList()->band()); // « Aller à l'acte » needs no list shown
}

// « e » is on most lines: the first 10,000 are kept, the summary says how many there are.
void TestWindowResults::rowCap() {
    WindowBench b;
    QVERIFY(b.showOnSamples({u"RESULTATS=1"_s}));
    TForm1& w = *b.window;
    typeSearch(w, u"e"_s);
    QTRY_VERIFY_WITH_TIMEOUT(listDone(w), 20000);
    QCOMPARE(listView(w)->model()->rowCount(), int(results::kRowCap));
    const qsizetype lines = listOf(w)->lineCount();
    QVERIFY(lines > results::kRowCap);
    QVERIFY2(
        summaryOf(w).endsWith(u"— … 10 000 premières lignes sur "_s + results::countText(lines)),
        qPrintable(summaryOf(w)));
    QVERIFY(listOf(w)->memoryBytes() <= size_t(32 * results::kRowCap));
}

// With the card: the two bands side by side under the pane, the card on the left, each about half
// the width, the pane as high as with the card alone; Tab goes pane, card, list, old list.
void TestWindowResults::sharesTheSpaceWithTheCard() {
    for (bool listFirst : {false, true}) {
        WindowBench b;
        QVERIFY(b.showOnSamples({}));
        TForm1& w = *b.window;
        const auto press = [&](Qt::Key k) { QTest::keyClick(w.Edit1, k); };
        press(listFirst ? Qt::Key_F7 : Qt::Key_F6);
        QTRY_VERIFY(w.resultList()->band() || w.FicheBand);
        const int paneAlone = b.view()->height();
        press(listFirst ? Qt::Key_F6 : Qt::Key_F7);
        QDockWidget* list = w.resultList()->band();
        QTRY_VERIFY(list && list->isVisible() && w.FicheBand && w.FicheBand->isVisible());
        QTRY_VERIFY(qAbs(list->width() - w.FicheBand->width()) < w.width() / 10);
        QCOMPARE(list->y(), w.FicheBand->y());
        QVERIFY(w.FicheBand->x() < list->x());
        QCOMPARE(b.view()->height(), paneAlone);
        QCOMPARE(nextFocusable(b.view()), static_cast<QWidget*>(w.Fiche));
        QCOMPARE(nextFocusable(w.Fiche), static_cast<QWidget*>(listView(w)));
        QCOMPARE(nextFocusable(listView(w)), static_cast<QWidget*>(w.Memo1));
        QVERIFY(WindowBench::giveFocus(listView(w)));
        QTest::keyClick(listView(w), Qt::Key_Tab);
        QTRY_VERIFY(w.Memo1->hasFocus());
    }
}

// A table named « Liste des résultats » with named columns; the summary is read with it.
void TestWindowResults::accessibleNames() {
    WindowBench b;
    QVERIFY(b.showOnSamples({u"RESULTATS=1"_s}));
    TForm1& w = *b.window;
    typeSearch(w, u"JKQX015"_s);
    QTRY_VERIFY(listDone(w));
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(listView(w));
    QVERIFY(table);
    QCOMPARE(table->role(), QAccessible::Table);
    QCOMPARE(table->text(QAccessible::Name), u"Liste des résultats"_s);
    QCOMPARE(table->text(QAccessible::Description), summaryOf(w));
    QStringList columns;
    for (int c = 0; c < ResultListModel::ColumnCount; ++c)
        columns << listView(w)->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(columns, (QStringList{u"Ligne"_s, u"Code"_s, u"Texte"_s, u"Tarif"_s}));
    QCOMPARE(cell(w, 0, ResultListModel::Code, Qt::AccessibleTextRole),
             u"JKQX015 (ligne de l'acte)"_s);
    QAccessibleInterface* summary =
        QAccessible::queryAccessibleInterface(w.resultList()->summary());
    QVERIFY(summary);
    QCOMPARE(summary->text(QAccessible::Name), summaryOf(w));
}

void TestWindowResults::agreesWithTheCounter_data() {
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>(
        "boxes"); // the boxes ticked: w word, m case, l line, a accents, t all
    const char* searches[] = {"biopsie", "coelioscopie", "JKQX015", "Utérus", "col de"};
    const char* sets[] = {"", "l", "w", "m", "a", "t", "wal", "mt", "wa"};
    for (const char* s : searches)
        for (const char* o : sets)
            QTest::addRow("%s [%s]", s, o) << QString::fromUtf8(s) << QString::fromLatin1(o);
}

// Where the counter counts lines (Ligne/Mot, Tous les mots) the list has one row per counted
// line; where it counts occurrences the rows' hit counts add up to its total.
void TestWindowResults::agreesWithTheCounter() {
    QFETCH(QString, search);
    QFETCH(QString, boxes);
    if (!m_bench) {
        m_bench = std::make_unique<WindowBench>();
        QVERIFY(m_bench->showOnSamples({u"RESULTATS=1"_s, u"LIGNE=0"_s}));
    }
    TForm1& w = *m_bench->window;
    for (const auto& [box, letter] :
         {std::pair{w.chk_word, u'w'}, std::pair{w.chk_match, u'm'}, std::pair{w.chk_ligne, u'l'},
          std::pair{w.chk_accents, u'a'}, std::pair{w.chk_tousmots, u't'}})
        if (box->isChecked() != boxes.contains(letter))
            box->click();
    typeSearch(w, search);
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    QTRY_VERIFY(counterTotal(w) >= 0);
    QTRY_VERIFY(listDone(w));
    const qsizetype total = counterTotal(w);
    const results::ResultList* list = listOf(w);
    QVERIFY(list && list->rowCount() < results::kRowCap);
    QAbstractItemModel* m = listView(w)->model();
    if (w.chk_ligne->isChecked() || w.chk_tousmots->isChecked()) {
        QCOMPARE(qsizetype(m->rowCount()), total);
    } else {
        qsizetype hits = 0;
        for (int r = 0; r < m->rowCount(); ++r)
            hits += m->index(r, 0).data(ResultListModel::HitCountRole).toLongLong();
        QCOMPARE(hits, total);
    }
    QVERIFY(total > 0 || summaryOf(w) == u"Aucune occurrence"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
}

VANTORI_WINDOW_TEST_MAIN(TestWindowResults)
#include "tst_window_results.moc"
