// What assistive technology reads of the windows: names, roles and relations, the order of the
// tree and the decoration left out, no unnamed control that takes the focus, the announcements
// carried by the focused control's description, the card's links from the keyboard, and the
// commands a mouse user has by dragging or double-clicking.

#include "accessibility.h"
#include "actcardview.h"
#include "comparewindow.h"
#include "panesplitter.h"
#include "reportbench.h"
#include "windowbench.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

using namespace windowtest;
using namespace Qt::StringLiterals;

namespace {

bool startOnSamples(WindowBench& b, const QStringList& options = {}) {
    return b.write(u"CCAM.TXT"_s, testsupport::readExample("CCAM.TXT")) &&
           b.write(u"GYNECO.TXT"_s, testsupport::readExample("GYNECO.TXT")) &&
           b.writeIni(QStringList{u"[OPTIONS]"_s, u"AUTOCLIP=0"_s, u"LIGNE=0"_s} + options) &&
           (b.build(), true) && b.show();
}

QAccessibleInterface* iface(QObject* o) {
    return QAccessible::queryAccessibleInterface(o);
}

QList<QObject*> childObjects(QObject* o) {
    QList<QObject*> list;
    QAccessibleInterface* a = iface(o);
    for (int i = 0; a && i < a->childCount(); ++i)
        list << a->child(i)->object();
    return list;
}

QString description(QObject* o) {
    return iface(o)->text(QAccessible::Description);
}

void searchFor(TForm1& w, const QString& text) {
    QVERIFY(WindowBench::giveFocus(w.Edit1));
    w.Edit1->selectAll();
    QTest::keyClicks(w.Edit1, text);
    QTest::keyClick(w.Edit1, Qt::Key_Return);
}

// Every object under `a` that takes the focus and shows, without a name; a table's cells are
// named by their text and not walked.
void unnamedFocusable(QAccessibleInterface* a, const QString& path, QStringList& found) {
    const QAccessible::State s = a->state();
    if (s.focusable && !s.invisible && a->text(QAccessible::Name).trimmed().isEmpty())
        found << path + u'/' + (a->object() ? a->object()->metaObject()->className() : "?");
    if (a->role() == QAccessible::Table)
        return;
    for (int i = 0; i < a->childCount(); ++i)
        if (QAccessibleInterface* c = a->child(i))
            unnamedFocusable(c, path + u'/' + QString::number(i), found);
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    void namesAndRoles_data();
    void namesAndRoles();
    void relationsAndOrder();
    void noUnnamedFocusable();
    void searchStepsAnnounced();
    void reviewAnnounced();
    void cardAsText();
    void cardLinksFromTheKeyboard();
    void reportFromTheKeyboard();
    void panesDefaultSizes();
};

void TestAccessibility::namesAndRoles_data() {
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("readOnly");
    const auto row = [](const char* tag, const char* object, const QString& name,
                        QAccessible::Role role, bool readOnly) {
        QTest::newRow(tag) << QString::fromLatin1(object) << name << int(role) << readOnly;
    };
    row("search field", "Edit1", u"Rechercher"_s, QAccessible::EditableText, false);
    row("nomenclature", "RichEdit1", u"Nomenclature (nouveau fichier CCAM)"_s,
        QAccessible::EditableText, true);
    row("old list", "Memo1", u"Ancienne liste"_s, QAccessible::EditableText, false);
    row("tool bar", "ToolBar1", u"Barre de recherche"_s, QAccessible::ToolBar, false);
    row("status bar", "StatusBar1", u"Barre d'état"_s, QAccessible::StatusBar, false);
    row("result list", "ListeResultats", u"Liste des résultats"_s, QAccessible::Table, false);
    row("card", "FicheActe", u"Fiche de l'acte"_s, QAccessible::EditableText, true);
    row("report", "CompareWindow", u"Comparaison de l'ancienne liste"_s, QAccessible::Window,
        false);
    row("report's table", "table", u"Lignes du rapport"_s, QAccessible::Table, false);
    row("report's filter", "textFilter", u"Filtre par code ou libellé"_s, QAccessible::EditableText,
        false);
    row("filter's clear button", "clearFilter", u"Effacer le filtre"_s, QAccessible::Button, false);
}

void TestAccessibility::namesAndRoles() {
    QFETCH(QString, object);
    QFETCH(QString, name);
    QFETCH(int, role);
    QFETCH(bool, readOnly);
    WindowBench b;
    QVERIFY(startOnSamples(b, {u"FICHE=1"_s, u"RESULTATS=1"_s}));
    QVERIFY(reporttest::openReport(b));
    auto* found = b.window->findChild<QWidget*>(object);
    QVERIFY2(found, qPrintable(object));
    QAccessibleInterface* a = iface(found);
    QVERIFY(a);
    QCOMPARE(a->text(QAccessible::Name), name);
    QCOMPARE(int(a->role()), role);
    QCOMPARE(bool(a->state().readOnly), readOnly);
    // Read-only text offers no editing to assistive technology.
    if (readOnly)
        QVERIFY(!a->editableTextInterface());
}

// « Rechercher: » labels the search field; the splitter lists the old list (upper) before the
// nomenclature, without its bars; the separator line, the hidden overflow button of the tool
// bar and the status bar's size grip are not in the tree; the card's band holds the card alone.
void TestAccessibility::relationsAndOrder() {
    WindowBench b;
    QVERIFY(startOnSamples(b, {u"FICHE=1"_s}));
    TForm1& w = *b.window;
    const auto labels = iface(w.Edit1)->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.front().first->object(), w.Panel1);
    QCOMPARE(w.Panel1->text(), u"Rechercher:"_s);

    QCOMPARE(childObjects(w.Splitter1), (QList<QObject*>{memoOf(w.Memo1), w.RichEdit1->widget()}));
    const QList<QObject*> tools = childObjects(w.ToolBar1);
    QVERIFY(tools.contains(w.Edit1) && tools.contains(w.chk_tousmots));
    for (QObject* o : tools) {
        QVERIFY2(o->objectName() != u"ToolButton1"_s, "the separator line is decoration");
        QVERIFY2(!static_cast<QWidget*>(o)->isHidden(), o->metaObject()->className());
    }
    const QList<QObject*> sections = childObjects(w.StatusBar1);
    QCOMPARE(sections, (QList<QObject*>{w.StatusPanel}));
    QVERIFY(!description(w.StatusPanel).isEmpty());
    QVERIFY(!w.StatusBar1->findChildren<QSizeGrip*>().isEmpty());
    QCOMPARE(childObjects(w.FicheBand), (QList<QObject*>{w.Fiche}));
    QVERIFY(!iface(w.FicheBand)->text(QAccessible::Name).isEmpty());
}

void TestAccessibility::noUnnamedFocusable() {
    WindowBench b;
    QVERIFY(startOnSamples(b, {u"FICHE=1"_s, u"RESULTATS=1"_s}));
    searchFor(*b.window, u"JKHD001"_s);
    CompareWindow* report = reporttest::openReport(b);
    QVERIFY(report);
    QStringList found;
    unnamedFocusable(iface(b.window.get()), u"main"_s, found);
    unnamedFocusable(iface(report), u"report"_s, found);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u", "_s)));
}

// Each step's counter becomes the focused control's description; « Aucune occurrence » and the
// end of the text likewise; the control's own description comes back when the focus leaves it.
// (The change events need an active accessibility bridge, which offscreen has not: the AT-SPI
// walk of the real program, atspi_walk.py, checks them, the repeated text's too.)
void TestAccessibility::searchStepsAnnounced() {
    WindowBench b;
    QVERIFY(startOnSamples(b));
    TForm1& w = *b.window;
    QWidget* pane = w.RichEdit1->widget();
    searchFor(w, u"JKHD001"_s);
    QTRY_VERIFY(pane->hasFocus());
    QTRY_VERIFY(!w.StatusCounter->text().contains(u'…'));
    QCOMPARE(description(pane), w.StatusCounter->text());
    QVERIFY2(description(pane).startsWith(u"Occurrence 1 sur "_s), qPrintable(description(pane)));

    QString said;
    for (int i = 0; i < 10 && !said.startsWith(u"Fin du texte"_s); ++i) {
        QTest::keyClick(pane, Qt::Key_Return);
        QTRY_VERIFY(!w.StatusCounter->text().contains(u'…'));
        said = description(pane);
        QCOMPARE(said, w.StatusCounter->text());
    }
    QVERIFY2(said.startsWith(u"Fin du texte ("_s), qPrintable(said));

    const QString hint = w.Edit1->toolTip();
    QCOMPARE(description(w.Edit1), hint);
    QTest::keyClick(pane, Qt::Key_Escape);
    QTRY_VERIFY(w.Edit1->hasFocus());
    QCOMPARE(description(pane), QString());
    QTest::keyClicks(w.Edit1, u"zzqqyy"_s);
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    QTRY_COMPARE(description(w.Edit1), u"Aucune occurrence"_s);
    QCOMPARE(w.StatusCounter->text(), u"Aucune occurrence"_s);
    QVERIFY(WindowBench::giveFocus(w.chk_word));
    QCOMPARE(description(w.Edit1), hint);
}

// F8 in the old list reviews the line at its caret as a double-click does; the review's
// title is read out with the search's count.
void TestAccessibility::reviewAnnounced() {
    WindowBench b;
    QVERIFY(startOnSamples(b));
    TForm1& w = *b.window;
    const QString list = memoOf(w.Memo1)->rawText();
    const qsizetype at = list.indexOf(u"\nJKQJ001\t"_s) + 1;
    QVERIFY(at > 0);
    QVERIFY(WindowBench::giveFocus(memoOf(w.Memo1)));
    QTextCursor c(memoOf(w.Memo1)->document());
    c.setPosition(int(at + 2));
    memoOf(w.Memo1)->setTextCursor(c);
    QTest::keyClick(memoOf(w.Memo1), Qt::Key_F8);
    QCOMPARE(w.Edit1->text(), u"JKQJ001"_s);
    QVERIFY(w.windowTitle().startsWith(u"JKQJ001"_s));
    QVERIFY(!memoOf(w.Memo1)->rawText().contains(u"\nJKQJ001\t"_s));
    QTRY_VERIFY(w.RichEdit1->widget()->hasFocus());
    QTRY_VERIFY(!w.StatusCounter->text().contains(u'…'));
    const QString said = description(w.RichEdit1->widget());
    QVERIFY2(said.startsWith(u"JKQJ001 Hystérosonographie"_s) &&
                 said.endsWith(u", "_s + w.StatusCounter->text()),
             qPrintable(said));
    QTest::keyClick(w.RichEdit1->widget(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memoOf(w.Memo1)->rawText(), list);
}

// The card alone: its text as a reader gets it; a new card is read out only while the card has
// the focus.
void TestAccessibility::cardAsText() {
    QWidget window;
    auto* before = new QLineEdit(&window);
    auto* card = new ActCardView(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    actcard::Card shown;
    shown.lines.push_back({actcard::Style::Title, u"JKQX015 Examen cytopathologique"_s, {}});
    shown.lines.push_back({actcard::Style::Note,
                           u"À l'exclusion de : JKQX147, JKQX426"_s,
                           {{19, 7, u"JKQX147"_s}, {28, 7, u"JKQX426"_s}}});
    QVERIFY(WindowBench::giveFocus(before));
    card->showCard(shown);
    QCOMPARE(description(card), QString());
    QAccessibleTextInterface* text = iface(card)->textInterface();
    QVERIFY(text);
    QCOMPARE(text->text(0, text->characterCount()), shown.plainText().chopped(1));
    int start = 0;
    int end = 0;
    QCOMPARE(text->textAtOffset(3, QAccessible::WordBoundary, &start, &end), u"JKQX015"_s);
    QCOMPARE(text->textAfterOffset(3, QAccessible::LineBoundary, &start, &end),
             u"À l'exclusion de : JKQX147, JKQX426"_s);
    QCOMPARE(start, 32);

    QVERIFY(WindowBench::giveFocus(card));
    shown.lines.front().text = u"JKQX147 Examen"_s;
    card->showCard(shown);
    QCOMPARE(description(card), u"JKQX147 Examen"_s);
    QTest::keyClick(card, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(card->linkAtCaret(), u"JKQX147"_s);
    QCOMPARE(description(card), u"Lien JKQX147, 1 sur 2"_s);
    int s = 0;
    int e = 0;
    text->selection(0, &s, &e);
    QCOMPARE(text->text(s, e), u"JKQX147"_s);
    // The arrow keys onto a link read it out too; Ctrl+Tab on the one link again, again.
    QTest::keyClick(card, Qt::Key_End);
    QTest::keyClick(card, Qt::Key_Left);
    QCOMPARE(description(card), u"Lien JKQX426, 2 sur 2"_s);
    shown.lines.back() = {actcard::Style::Note, u"Avec JKQX147"_s, {{5, 7, u"JKQX147"_s}}};
    card->showCard(shown);
    QTest::keyClick(card, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(description(card), u"Lien JKQX147, 1 sur 1"_s);
    card->setAccessibleDescription(QString());
    QTest::keyClick(card, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(description(card), u"Lien JKQX147, 1 sur 1"_s);
    // Tab leaves the card, whatever its links.
    QVERIFY(WindowBench::giveFocus(card));
    QTest::keyClick(card, Qt::Key_Tab);
    QTRY_VERIFY(!card->hasFocus());
}

// In the window: Tab reaches the card, Ctrl+Tab and Ctrl+Shift+Tab go round its links, Enter
// searches the link's code in the nomenclature (not the search box's text), Tab leaves.
void TestAccessibility::cardLinksFromTheKeyboard() {
    WindowBench b;
    QVERIFY(startOnSamples(b, {u"FICHE=1"_s}));
    TForm1& w = *b.window;
    searchFor(w, u"JKQX015"_s);
    QTRY_VERIFY(w.RichEdit1->widget()->hasFocus());
    QTRY_VERIFY(!w.Fiche->card().isEmpty());
    QTest::keyClick(w.RichEdit1->widget(), Qt::Key_Tab);
    QTRY_VERIFY(w.Fiche->hasFocus());
    QTest::keyClick(w.Fiche, Qt::Key_Tab, Qt::ControlModifier);
    const QString first = w.Fiche->linkAtCaret();
    QVERIFY(!first.isEmpty());
    QVERIFY2(description(w.Fiche).startsWith(u"Lien "_s + first + u", 1 sur "_s),
             qPrintable(description(w.Fiche)));
    // Backwards from the first link: the last one, by going round.
    QTest::keyClick(w.Fiche, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    const QString count = description(w.Fiche).section(u" sur "_s, 1);
    QVERIFY2(description(w.Fiche).endsWith(count + u" sur "_s + count),
             qPrintable(description(w.Fiche)));
    QTest::keyClick(w.Fiche, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(w.Fiche->linkAtCaret(), first);
    QTest::keyClick(w.Fiche, Qt::Key_Return);
    QCOMPARE(w.Edit1->text(), first);
    QTRY_VERIFY(w.RichEdit1->widget()->hasFocus());
    QTRY_VERIFY(w.Fiche->card().plainText().startsWith(first + u' '));
    QVERIFY(WindowBench::giveFocus(w.Fiche));
    QTest::keyClick(w.Fiche, Qt::Key_Tab);
    QTRY_VERIFY(memoOf(w.Memo1)->hasFocus());
}

// Ctrl+R: the focus in the table, on its first line; Ctrl+T sorts by the current column as a
// click on its title does, and says so.
void TestAccessibility::reportFromTheKeyboard() {
    WindowBench b;
    QVERIFY(startOnSamples(b));
    CompareWindow* report = reporttest::openReport(b);
    QVERIFY(report);
    QTRY_VERIFY(report->table->hasFocus());
    QCOMPARE(report->table->currentIndex().row(), 0);
    QHeaderView* header = report->table->horizontalHeader();
    const QString firstCode = reporttest::cell(*report, 0, compare::Column(0));
    const QStringList expected = {u"Trié par Code, croissant"_s, u"Trié par Code, décroissant"_s,
                                  u"Ordre de la liste"_s};
    const QList<int> sections = {0, 0, -1};
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(report->table, Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(header->sortIndicatorSection(), sections[i]);
        QCOMPARE(description(report->table), expected[i]);
    }
    QCOMPARE(reporttest::cell(*report, 0, compare::Column(0)), firstCode);
}

// Ctrl+0 gives the old list its designed height back after a drag.
void TestAccessibility::panesDefaultSizes() {
    WindowBench b;
    QVERIFY(startOnSamples(b));
    TForm1& w = *b.window;
    const int designed = w.Splitter1->sizes().front();
    QCOMPARE(designed, PaneSplitter::kDefaultUpper);
    w.Splitter1->placeBar(PaneSplitter::kCollapsed);
    QCOMPARE(w.Splitter1->sizes().front(), PaneSplitter::kCollapsed);
    QVERIFY(WindowBench::giveFocus(w.Edit1));
    QTest::keyClick(w.Edit1, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(w.Splitter1->sizes().front(), designed);
}

VANTORI_WINDOW_TEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
