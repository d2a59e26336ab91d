// The main window's design on the real, shown window: menus and pop-up, tab order, the menu
// shortcuts wherever the focus is, the bound "Ligne/Mot" option, the splitter and the bands.

#include "windowbench.h"

#include "controls.h"
#include "panesplitter.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRubberBand>
#include <QSignalSpy>
#include <QSizeGrip>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyleOptionButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace windowtest;

namespace {

// How a menu shows an entry: its caption, the shortcut after a tab, and whether it can carry
// a check mark; "-" for a separator.
QString asShown(const QAction* a, bool contextMenu) {
    // A separator gives the bare "-" whatever text it holds, so the expected lists can mark where
    // one group of entries ends.
    if (a->isSeparator())
        return QStringLiteral("-");
    // The text keeps its "&" mnemonic, so the expected captions must carry it too, as in
    // "&Copier\tCtrl+C".
    QString s = a->text();
    // A context menu shows shortcuts only when the action asks for it.
    if (!a->shortcut().isEmpty() && (!contextMenu || a->isShortcutVisibleInContextMenu()))
        s += QLatin1Char('\t') + a->shortcut().toString(QKeySequence::NativeText);
    // The mark tells that the entry can be ticked, not that it is ticked now, so the expected
    // lists do not depend on the settings in force. It comes after the shortcut: "Sans
    // accents\tCtrl+E [coche]".
    if (a->isCheckable())
        s += QStringLiteral(" [coche]");
    return s;
}

// The text a control shows; the nomenclature pane is read through its own interface.
QString textOf(TForm1& f, QWidget* w) {
    // RichEdit1 and Memo1 are not compared directly: the widget that takes the focus is reached
    // through widget() for one and memoOf() for the other.
    if (w == f.RichEdit1->widget())
        return paneText(*f.RichEdit1);
    if (w == f.Edit1)
        return f.Edit1->text();
    if (w == memoOf(f.Memo1))
        return memoOf(f.Memo1)->toPlainText();
    // For a check box the caption counts as its text, which lets shortcuts() check that a key left
    // it alone.
    if (auto* c = qobject_cast<QCheckBox*>(w))
        return c->text();
    // Any other widget gives a null string, so a before-and-after comparison on it would hold
    // whatever happened. A test that brings in a new kind of field needs a branch here.
    return {};
}

// Selects all of the search box or the old list, where the field's own copy would act.
void selectAllText(TForm1& f, QWidget* w) {
    // Does nothing for the nomenclature pane or a check box, so callers can pass whichever widget
    // has the focus.
    if (w == f.Edit1)
        f.Edit1->selectAll();
    else if (w == memoOf(f.Memo1))
        memoOf(f.Memo1)->selectAll();
}

// The point of a check box that a click toggles (its indicator and label).
QPoint clickPoint(QCheckBox* c) {
    // initFrom() fills in only what every widget has, such as its rectangle, state and font
    // metrics. The label has to be added by hand, because the style works out the clickable area
    // from its width. The centre of the widget itself could fall outside that area when the box is
    // wider than its label.
    QStyleOptionButton opt;
    opt.initFrom(c);
    opt.text = c->text();
    return c->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &opt, c).center();
}

// Delivers the event straight to the widget, before returning. The buttons argument is the state
// once the event has happened: LeftButton for a press or a move during a drag, NoButton for the
// release. The global position is worked out from the widget's place at the moment of sending.
void sendMouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
    QMouseEvent e(type, local, w->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The window of a test, or the end of the test when it could not be shown.
#define OPEN_WINDOW(f, ...)                                                                        \
    TForm1& f = open(__VA_ARGS__);                                                                 \
    if (QTest::currentTestFailed())                                                                \
    return

// What a shortcut is expected to do. shortcuts() uses it both to prepare the fields before the key
// and to choose the checks after it.
enum class Effect { Copy, Undo, Search, MatchCaseOff, WholeWordOn, Open, Quit, Help };

} // namespace

// Lets the enum be the type of a test data column. The macro has to stand at global scope, hence
// after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Effect)

class TestWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowBench> m_bench;

    // The window on two short files, shown and active; the clipboard watch off unless the
    // settings say otherwise, so that it never types into the search box behind a test.
    TForm1& open(const QStringList& ini = {QStringLiteral("[OPTIONS]"),
                                           QStringLiteral("AUTOCLIP=0")}) {
        // qFail() records the failure but does not leave this function, which still has to return
        // a reference. OPEN_WINDOW then sees the failed state and leaves the test, so a test
        // should open its window through that macro.
        if (!m_bench->writeShortFiles() || !m_bench->writeIni(ini))
            QTest::qFail("the test's files could not be written", __FILE__, __LINE__);
        // The reference is good only until the end of the test, since cleanup() destroys the bench
        // that built the window.
        TForm1& f = m_bench->build();
        if (!m_bench->show())
            QTest::qFail("the window was not shown and activated", __FILE__, __LINE__);
        return f;
    }

private slots:
    // Runs before each data row, not just once per test. The clipboard outlives the window, so
    // text left by one row would otherwise be found by the next.
    void init() {
        QGuiApplication::clipboard()->clear();
        m_bench = std::make_unique<WindowBench>();
    }
    // Runs after each row, even a failed one, so the old bench is gone before init() makes
    // another.
    void cleanup() { m_bench.reset(); }

    void menus_data() {
        // The object name by which menus() finds the menu, not its caption.
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("title"); // empty for the pop-up
        QTest::addColumn<QStringList>("entries");

        QTest::newRow("Fichier: the two open commands, then Quitter")
            << "Menu1"
            << "&Fichier"
            << QStringList{"Ouvrir l'ancien fichier CCAM", "Ouvrir le nouveau fichier CCAM\tCtrl+O",
                           "-", "&Quitter\tCtrl+Q"};
        // Shift is written as the platform writes it (Maj with the French translations).
        const QString previous =
            QStringLiteral("Occurrence précédente\t") +
            QKeySequence(QStringLiteral("Shift+Ctrl+F")).toString(QKeySequence::NativeText);
        QTest::newRow("Edition: undo, the line's review and the review by act, search, going to "
                      "an act, options, copy, the comparison; Ligne/Mot, Tous les mots and "
                      "Revue par acte marked")
            << "Edition1"
            << "&Edition"
            << QStringList{"Annuler\tCtrl+Z",
                           "Revoir la ligne\tF8",
                           "Revue par acte [coche]",
                           "-",
                           "&Chercher\tCtrl+F",
                           previous,
                           "Aller à l'acte\tCtrl+G",
                           "-",
                           "Casse Exacte\tCtrl+K",
                           "Mot Exact\tCtrl+M",
                           "Ligne/Mot [coche]",
                           "Sans accents\tCtrl+E [coche]",
                           "Tous les mots\tCtrl+T [coche]",
                           "-",
                           "&Copier\tCtrl+C",
                           "-",
                           "Comparer l'ancienne liste\tCtrl+R"};
        QTest::newRow("Afficher: stay on top, the act's card and the result list, with their "
                      "marks; the panes' sizes")
            << "Afficher1"
            << "&Afficher"
            << QStringList{"Toujours en Avant [coche]", "Fiche de l'acte\tF6 [coche]",
                           "Liste des résultats\tF7 [coche]",
                           "Aller à la liste des résultats\tCtrl+L",
                           "Tailles des volets par défaut\tCtrl+0"};
        QTest::newRow("Aide: help on F1, about, then the download from AMELI.FR")
            << "Aide1"
            << "&Aide"
            << QStringList{"&Aide\tF1", "A propos", "-",
                           "Télécharger le fichier CCAM Excel sur le site AMELI.FR"};
        // The empty title makes menus() treat this one as a context menu. Ctrl+C then appears in
        // the result only if the action asks for its shortcut to be visible there.
        QTest::newRow("pop-up of the nomenclature pane: Copier with Ctrl+C")
            << "PopupMenu1"
            << "" << QStringList{"&Copier\tCtrl+C"};
    }
    void menus() {
        QFETCH(QString, menu);
        QFETCH(QString, title);
        QFETCH(QStringList, entries);
        OPEN_WINDOW(f);

        auto* m = f.findChild<QMenu*>(menu);
        QVERIFY(m);
        const bool contextMenu = title.isEmpty();
        if (!contextMenu) {
            QCOMPARE(m->title(), title);
            QVERIFY(m->menuAction()->shortcut().isEmpty());
        }
        QStringList seenViews;
        for (const QAction* a : m->actions()) {
            seenViews << asShown(a, contextMenu);
            // An action may have an icon, as Chercher does for its tool button, provided that the
            // menu does not show it.
            QVERIFY2(a->icon().isNull() || !a->isIconVisibleInMenu(), qPrintable(a->text()));
            QVERIFY(a->isEnabled() && a->isVisible());
        }
        // Comparing the whole list at once catches a missing, added or moved entry as well as a
        // changed caption.
        QCOMPARE(seenViews, entries);
    }

    void menuBarInOrder() {
        OPEN_WINDOW(f);
        QStringList titles;
        for (const QAction* a : f.menuBar()->actions())
            titles << a->text();
        QCOMPARE(titles, (QStringList{"&Fichier", "&Edition", "&Afficher", "&Aide"}));
    }

    void searchButtonShowsItsImage() {
        OPEN_WINDOW(f);
        // An icon can be non-null although its image cannot be loaded; asking for a 16 by 16
        // pixmap shows that there is something to draw.
        QVERIFY(!f.btnChercher->icon().pixmap(16, 16).isNull());
        QCOMPARE(f.btnChercher->toolButtonStyle(), Qt::ToolButtonIconOnly);
        // Being the button's default action, Chercher is what a click on it triggers, the same
        // action object as elsewhere in the window.
        QCOMPARE(f.btnChercher->defaultAction(), f.Chercher);
    }

    void rightClickInPaneShowsPopup() {
        OPEN_WINDOW(f);
        QWidget* view = f.RichEdit1->widget();
        QStringList seen;
        QTimer watch;
        // The menu is read from a timer because a pop-up that runs its own event loop would hold
        // up the click below until it is closed, and timers still fire inside such a loop.
        connect(&watch, &QTimer::timeout, this, [&] {
            if (!f.PopupMenu1->isVisible())
                return;
            for (const QAction* a : f.PopupMenu1->actions())
                seen << asShown(a, true);
            // Closing comes after the entries are read. It lets a waiting click return, and the
            // next ticks then find the menu hidden, so the entries are collected once.
            f.PopupMenu1->close();
        });
        // Has to be running before the click, or nothing would close a pop-up that blocks.
        watch.start(10);
        // The click goes to the window handle, in the form's coordinates, and not to the pane's
        // widget. Qt makes a context menu event from a right click only when the click arrives
        // through the window.
        const QPoint centre = view->mapTo(&f, view->rect().center());
        QTest::mouseClick(f.windowHandle(), Qt::RightButton, {}, centre);
        QTRY_VERIFY(!seen.isEmpty());
        QCOMPARE(seen, QStringList{"&Copier\tCtrl+C"});
    }

    void firstActivationInSearchBox() {
        OPEN_WINDOW(f);
        // The focus may settle a few events after the activation, hence the retry.
        QTRY_COMPARE(QApplication::focusWidget(), f.Edit1);
    }

    void tabOrder_data() {
        // True presses Tab, false presses Shift+Tab.
        QTest::addColumn<bool>("onTopAction");
        QTest::addColumn<QStringList>("visits");
        // The list starts with the first stop after the search box and ends with the search box
        // itself, so nine key presses go once round the whole loop.
        QTest::newRow("Tab: boxes, nomenclature, old list, back to the search box")
            << true
            << QStringList{"chk_word",     "chk_match", "chk_ligne", "chk_clip", "chk_accents",
                           "chk_tousmots", "RichEdit1", "Memo1",     "Edit1"};
        QTest::newRow("Shift+Tab: the same way backwards")
            << false
            << QStringList{"Memo1",     "RichEdit1", "chk_tousmots", "chk_accents", "chk_clip",
                           "chk_ligne", "chk_match", "chk_word",     "Edit1"};
    }
    void tabOrder() {
        QFETCH(bool, onTopAction);
        QFETCH(QStringList, visits);
        OPEN_WINDOW(f);
        QTRY_COMPARE(QApplication::focusWidget(), f.Edit1);
        QStringList seenViews;
        for (qsizetype i = 0; i < visits.size(); ++i) {
            // Asked for again at each step, because the key has to go to the widget that the
            // previous key reached.
            QWidget* w = QApplication::focusWidget();
            QVERIFY(w);
            // Qt reports Shift+Tab as its own key, Key_Backtab, with Shift still held.
            if (onTopAction)
                QTest::keyClick(w, Qt::Key_Tab);
            else
                QTest::keyClick(w, Qt::Key_Backtab, Qt::ShiftModifier);
            // With no focus at all an empty name is noted, so the final comparison shows at which
            // step it was lost.
            seenViews << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                      : QString());
        }
        QCOMPARE(seenViews, visits);
        // Tab moved the focus only: no field took a tab character.
        QCOMPARE(f.Edit1->text(), QString());
        QCOMPARE(memoOf(f.Memo1)->toPlainText(),
                 QStringLiteral("JKQJ001 Hystéroscopie\nJKHD001 Colposcopie\n"));
    }

    void shortcuts_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<Effect>("effect");
        // The dialogs expected, each written as "kind:text", in the order in which the fake
        // platform records them. An empty list means that none may open.
        QTest::addColumn<QStringList>("boxes");

        const QString name = QStringLiteral("Ouvrir un fichier CCAM");
        const struct {
            const char* name;
            int key;
            bool ctrl;
            Effect effect;
            QStringList boxes;
        } keys[] = {
            {"Ctrl+C copies the pane's (empty) selection",
             Qt::Key_C,
             true,
             Effect::Copy,
             {"notice:Aucun texte séléctionné à copier dans le presse-papier"}},
            {"Ctrl+Z restores the old list", Qt::Key_Z, true, Effect::Undo, {}},
            {"Ctrl+F searches",
             Qt::Key_F,
             true,
             Effect::Search,
             {"notice:Entrer un texte avant de lancer la recherche"}},
            {"Ctrl+K clears match case", Qt::Key_K, true, Effect::MatchCaseOff, {}},
            {"Ctrl+M sets whole word", Qt::Key_M, true, Effect::WholeWordOn, {}},
            {"Ctrl+O opens a nomenclature", Qt::Key_O, true, Effect::Open, {"openFile:" + name}},
            {"Ctrl+Q quits", Qt::Key_Q, true, Effect::Quit, {}},
            {"F1 shows the help box",
             Qt::Key_F1,
             false,
             Effect::Help,
             {"information:Aide Vantori von Pelmiro 2008 v1"}},
        };
        // Each of the eight keys is tried from each of the four widgets, which makes 32 rows.
        for (const char* focus : {"Edit1", "Memo1", "RichEdit1", "chk_word"})
            for (const auto& t : keys)
                QTest::addRow("in %s, %s", focus, t.name)
                    << QString::fromLatin1(focus) << t.key << t.ctrl << t.effect << t.boxes;
    }
    void shortcuts() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(bool, ctrl);
        QFETCH(Effect, effect);
        QFETCH(QStringList, boxes);
        OPEN_WINDOW(f);
        FakePlatform& p = m_bench->platform;
        auto* target = f.findChild<QWidget*>(focus);
        QVERIFY(target);
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);

        // Each field holds something its own copy or undo would act on.
        QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
        memoOf(f.Memo1)->setPlainText(QStringLiteral("liste modifiée"));
        // setPlainText() clears the editor's undo history, so this typing is what gives the
        // focused field a step that its own Ctrl+Z could take back.
        if (target == memoOf(f.Memo1) || target == f.Edit1)
            QTest::keyClicks(target, QStringLiteral("xy"));
        // Read after the typing and before the key, so that any later difference comes from the
        // key.
        const QString textBefore = textOf(f, target);
        selectAllText(f, target);
        // Ticked first, so that finding it clear afterwards proves that the key acted.
        if (effect == Effect::MatchCaseOff)
            f.chk_match->setChecked(true);
        // The notice is expected for an empty search box, and the typing above may have left "xy"
        // in it.
        if (effect == Effect::Search)
            f.Edit1->clear();
        // With nothing selected in the pane, the window's copy gives its notice and leaves "avant"
        // on the clipboard. A copy run by the focused field would put that field's selected text
        // there instead.
        f.RichEdit1->setSelection(0, 0);

        QTest::keyClick(target, Qt::Key(key), ctrl ? Qt::ControlModifier : Qt::NoModifier);

        QStringList seenViews;
        // An information box is identified by its caption, the others by their text.
        for (const FakePlatform::Call& a : std::as_const(p.calls))
            seenViews << a.kind + QLatin1Char(':') + (a.kind == "information" ? a.caption : a.text);
        QCOMPARE(seenViews, boxes);
        // Quitting is counted by the fake platform, so the window is expected to be still visible
        // even after Ctrl+Q.
        QCOMPARE(p.quits, effect == Effect::Quit ? 1 : 0);
        QVERIFY(f.isVisible());
        // No field ran its own command on the key.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("avant"));
        // A search is left out because the search box was emptied after textBefore was read. The
        // old list is left to the switch below, since undo is meant to change it.
        if (target != memoOf(f.Memo1) && effect != Effect::Search)
            QCOMPARE(textOf(f, target), textBefore);
        switch (effect) {
        case Effect::Undo:
            // The file's own two lines must be back in place of "liste modifiée", whichever widget
            // had the focus.
            QCOMPARE(memoOf(f.Memo1)->toPlainText(),
                     QStringLiteral("JKQJ001 Hystéroscopie\nJKHD001 Colposcopie\n"));
            break;
        case Effect::MatchCaseOff:
            QVERIFY(!f.chk_match->isChecked());
            break;
        case Effect::WholeWordOn:
            QVERIFY(f.chk_word->isChecked());
            break;
        // Copy, search, open, quit and help come here: they must change neither the old list nor
        // the whole-word box.
        default:
            if (target == memoOf(f.Memo1))
                QCOMPARE(textOf(f, target), textBefore);
            QVERIFY(!f.chk_word->isChecked());
        }
    }

    void fieldKeys_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        // The clipboard's text before the key; pressedAfter is its text afterwards.
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<QString>("textAfter");
        QTest::addColumn<QString>("pressedAfter");
        QTest::newRow("Ctrl+V pastes in the search box") << "Edit1" << int(Qt::Key_V) << ""
                                                         << "JKHD001"
                                                         << "JKHD001"
                                                         << "JKHD001";
        // The whole field is selected first, so the cut leaves it empty and "JKQJ001" takes the
        // place of "autre" on the clipboard.
        QTest::newRow("Ctrl+X cuts from the search box") << "Edit1" << int(Qt::Key_X) << "JKQJ001"
                                                         << "autre"
                                                         << ""
                                                         << "JKQJ001";
        QTest::newRow("Ctrl+V pastes in the old list") << "Memo1" << int(Qt::Key_V) << ""
                                                       << "JKHD001 Colposcopie"
                                                       << "JKHD001 Colposcopie"
                                                       << "JKHD001 Colposcopie";
        QTest::newRow("Ctrl+X cuts from the old list")
            << "Memo1" << int(Qt::Key_X) << "JKQJ001 Hystéroscopie"
            << "autre"
            << ""
            << "JKQJ001 Hystéroscopie";
    }
    void fieldKeys() {
        QFETCH(QString, field);
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(QString, pressed);
        QFETCH(QString, textAfter);
        QFETCH(QString, pressedAfter);
        OPEN_WINDOW(f);
        auto* target = f.findChild<QWidget*>(field);
        QVERIFY(target);
        if (target == f.Edit1)
            f.Edit1->setText(text);
        else
            memoOf(f.Memo1)->setPlainText(text);
        selectAllText(f, target);
        QGuiApplication::clipboard()->setText(pressed);
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);

        QTest::keyClick(target, Qt::Key(key), Qt::ControlModifier);

        QCOMPARE(textOf(f, target), textAfter);
        QCOMPARE(QGuiApplication::clipboard()->text(), pressedAfter);
        // These keys belong to the field alone, so no dialog may have opened.
        QVERIFY(m_bench->platform.calls.isEmpty());
    }

    void wholeLineBoundToAction_data() {
        QTest::addColumn<QStringList>("ini");
        QTest::addColumn<bool>("expected");
        QTest::newRow("LIGNE=0: off") << QStringList{"[OPTIONS]", "AUTOCLIP=0", "LIGNE=0"} << false;
        QTest::newRow("LIGNE=1: on") << QStringList{"[OPTIONS]", "AUTOCLIP=0", "LIGNE=1"} << true;
        QTest::newRow("no LIGNE: on by default") << QStringList{"[OPTIONS]", "AUTOCLIP=0"} << true;
    }
    void wholeLineBoundToAction() {
        QFETCH(QStringList, ini);
        QFETCH(bool, expected);
        OPEN_WINDOW(f, ini);
        // The box and the menu action must agree from the start, before any gesture.
        QCOMPARE(f.chk_ligne->isChecked(), expected);
        QCOMPARE(f.LigneMot->isChecked(), expected);

        // triggered() is sent when the user activates an action, not when setChecked() changes it.
        // One more signal per gesture therefore shows that box and action follow each other
        // without setting each other off again.
        QSignalSpy launches(f.LigneMot, &QAction::triggered);
        // Flips the expected state before acting, then checks both sides. Starting from LIGNE=0,
        // the four steps expect on, off, on, off. A failed check leaves only the lambda, not the
        // whole test.
        const auto step = [&](const char* what, const std::function<void()>& act) {
            expected = !expected;
            act();
            QVERIFY2(f.chk_ligne->isChecked() == expected, what);
            QVERIFY2(f.LigneMot->isChecked() == expected, what);
        };
        // The click aims at the indicator and label, since the rest of the widget need not
        // respond.
        step("click on the box",
             [&] { QTest::mouseClick(f.chk_ligne, Qt::LeftButton, {}, clickPoint(f.chk_ligne)); });
        QCOMPARE(launches.size(), 1);
        step("Space on the box", [&] {
            f.chk_ligne->setFocus();
            QTest::keyClick(f.chk_ligne, Qt::Key_Space);
        });
        QCOMPARE(launches.size(), 2);
        auto* edition = f.findChild<QMenu*>(QStringLiteral("Edition1"));
        step("menu item", [&] { QVERIFY(chooseFromMenu(f.menuBar(), edition, f.LigneMot)); });
        QCOMPARE(launches.size(), 3);
        // The same item a second time must untick what it ticked, or the reverse, which brings the
        // option back to its starting state.
        step("menu item again", [&] { QVERIFY(chooseFromMenu(f.menuBar(), edition, f.LigneMot)); });
        QCOMPARE(launches.size(), 4);
    }

    void splitter_data() {
        QTest::addColumn<int>("to");     // the old list's height the pointer asks for
        QTest::addColumn<int>("height"); // what it has after the release; -1: as low as allowed
        QTest::newRow("drag to 100 leaves 100") << 100 << 100;
        // 31 and 30 are the two sides of the limit: 31 is the smallest height tried that is kept,
        // 30 already collapses the list.
        QTest::newRow("drag to 31 leaves 31") << 31 << 31;
        QTest::newRow("drag to 30 collapses") << 30 << PaneSplitter::kCollapsed;
        QTest::newRow("drag to 20 collapses") << 20 << PaneSplitter::kCollapsed;
        QTest::newRow("drag above the top collapses") << -80 << PaneSplitter::kCollapsed;
        // The -1 skips the exact height. What is checked instead is that the lower pane keeps at
        // least kMinLower.
        QTest::newRow("drag past the bottom keeps the nomenclature visible") << 5000 << -1;
    }
    void splitter() {
        QFETCH(int, to);
        QFETCH(int, height);
        OPEN_WINDOW(f);
        QWidget* view = f.RichEdit1->widget();
        QSplitterHandle* handle = f.Splitter1->handle(1);
        QVERIFY(handle && handle->isVisible());
        QCOMPARE(handle->height(), PaneSplitter::kBarHeight);
        QCOMPARE(memoOf(f.Memo1)->height(), 176);
        QCOMPARE(handle->cursor().shape(), Qt::SizeVerCursor);
        const int grip = 4; // where the pointer grabs the bar
        const QPoint startPoint(handle->width() / 2, grip);
        // Converts the wanted height into the handle's own coordinates, keeping the pointer 4
        // pixels below the top of the bar. With the bar at 176, a drag to 100 gives 100 + 4 - 176
        // = -72.
        const QPoint arrival(startPoint.x(), to + grip - handle->y());

        sendMouse(handle, QEvent::MouseButtonPress, startPoint, Qt::LeftButton);
        sendMouse(handle, QEvent::MouseMove, arrival, Qt::LeftButton);
        // While dragging only the line moves.
        QCOMPARE(memoOf(f.Memo1)->height(), 176);
        // The list starts at the top of the splitter, so the bar's position equals the list's
        // height.
        QCOMPARE(handle->y(), 176);
        // The moving line is a rubber band somewhere under the splitter. A hidden one may exist,
        // so only a visible one counts.
        const auto shownLine = [&] {
            const QList<QRubberBand*> lines = f.Splitter1->findChildren<QRubberBand*>();
            return std::any_of(lines.begin(), lines.end(),
                               [](QRubberBand* r) { return r->isVisible(); });
        };
        QVERIFY(shownLine());
        // The same local point can serve for the release only because the bar has not moved during
        // the drag.
        sendMouse(handle, QEvent::MouseButtonRelease, arrival, Qt::NoButton);

        QTRY_VERIFY(!shownLine());
        if (height >= 0)
            QCOMPARE(memoOf(f.Memo1)->height(), height);
        QVERIFY(view->height() >= PaneSplitter::kMinLower);
        // The list, the bar and the pane must fill the splitter exactly, with no gap or overlap
        // after the drop.
        QCOMPARE(memoOf(f.Memo1)->height() + handle->height() + view->height(),
                 f.Splitter1->height());
    }

    void splitterReopensCollapsedList() {
        OPEN_WINDOW(f);
        QSplitterHandle* handle = f.Splitter1->handle(1);
        // The first pass collapses the list, the second pulls it open again. The bar's position is
        // read anew in each pass, because the first drop has moved it.
        for (const int to : {20, 120}) {
            const QPoint startPoint(handle->width() / 2, 2);
            const QPoint arrival(startPoint.x(), to + 2 - handle->y());
            sendMouse(handle, QEvent::MouseButtonPress, startPoint, Qt::LeftButton);
            sendMouse(handle, QEvent::MouseMove, arrival, Qt::LeftButton);
            sendMouse(handle, QEvent::MouseButtonRelease, arrival, Qt::NoButton);
        }
        QCOMPARE(memoOf(f.Memo1)->height(), 120);
    }

    void bands_data() {
        // The changes in the window's width and height, in pixels.
        QTest::addColumn<int>("dl");
        QTest::addColumn<int>("dh");
        QTest::newRow("wider: every band wider") << 120 << 0;
        QTest::newRow("narrower: every band narrower") << -120 << 0;
        QTest::newRow("taller: only the nomenclature taller") << 0 << 90;
        QTest::newRow("shorter: only the nomenclature shorter") << 0 << -90;
    }
    void bands() {
        QFETCH(int, dl);
        QFETCH(int, dh);
        OPEN_WINDOW(f);
        const QList<QWidget*> bandWidgets = {f.menuBar(),           f.ToolBar1,
                                             memoOf(f.Memo1),       f.Splitter1->handle(1),
                                             f.RichEdit1->widget(), f.StatusBar1};
        const auto sizes = [&] {
            QList<QSize> s;
            for (QWidget* w : bandWidgets)
                s << w->size();
            return s;
        };
        QList<QSize> expectedLines = sizes();
        // Every band takes the change in width, but only the nomenclature pane takes the change in
        // height. For 0 and 90 the pane grows by 90 and the other five keep their size.
        for (qsizetype i = 0; i < expectedLines.size(); ++i)
            expectedLines[i] += QSize(dl, bandWidgets[i] == f.RichEdit1->widget() ? dh : 0);
        f.resize(f.size() + QSize(dl, dh));
        // The layout may settle only after further events, so the sizes are compared until they
        // match or time runs out.
        QTRY_COMPARE(sizes(), expectedLines);
    }

    void statusBar_data() {
        QTest::addColumn<int>("dl");
        QTest::newRow("at the design width") << 0;
        QTest::newRow("narrower") << -300;
        QTest::newRow("wider") << 200;
    }
    void statusBar() {
        QFETCH(int, dl);
        OPEN_WINDOW(f);
        const QSize size = f.size() + QSize(dl, 0);
        f.resize(size);
        // Waits for the new size, and also shows that no minimum width stops the window from
        // becoming 300 pixels narrower.
        QTRY_COMPARE(f.size(), size);
        auto* handle = f.StatusBar1->findChild<QSizeGrip*>();
        QVERIFY(handle && handle->isVisible());
        // The grip's width serves as the yardstick: the gap on the left, and the one between panel
        // and grip, must each be smaller than it. Called again later, while a message is showing.
        const auto extent = [&] {
            const QRect r = f.StatusPanel->geometry();
            // From the left edge to the size grip: only the layout's margins stay outside it.
            const int margin = handle->width();
            return f.StatusPanel->isVisible() && r.left() < margin &&
                   handle->x() - r.right() < margin;
        };
        QTRY_VERIFY(extent());

        f.RichEdit1->setSelection(1, 2);
        const QString reading = f.StatusPanel->text();
        // A status bar hides its ordinary widgets while a temporary message is shown, and keeps
        // only the permanent ones. This and the tip below check that the panel stays in place.
        f.StatusBar1->showMessage(QStringLiteral("message passager"));
        // A main window answers a status tip event by showing its text in the status bar, which is
        // what hovering over a menu entry sets off.
        QStatusTipEvent tip(QStringLiteral("astuce d'un menu"));
        QApplication::sendEvent(&f, &tip);
        QCOMPARE(f.StatusBar1->currentMessage(), QStringLiteral("astuce d'un menu"));
        QVERIFY(extent());
        // The message and the tip must not have replaced the panel's own text, read after the
        // selection was made.
        QCOMPARE(f.StatusPanel->text(), reading);
    }
};

VANTORI_WINDOW_TEST_MAIN(TestWindow)
#include "tst_window.moc"
