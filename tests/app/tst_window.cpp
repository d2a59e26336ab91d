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
QString asShown(const QAction* a, bool contextuel) {
    if (a->isSeparator())
        return QStringLiteral("-");
    QString s = a->text();
    // A context menu shows shortcuts only when the action asks for it.
    if (!a->shortcut().isEmpty() && (!contextuel || a->isShortcutVisibleInContextMenu()))
        s += QLatin1Char('\t') + a->shortcut().toString(QKeySequence::NativeText);
    if (a->isCheckable())
        s += QStringLiteral(" [coche]");
    return s;
}

// The text a control shows; the nomenclature pane is read through its own interface.
QString textOf(TForm1& f, QWidget* w) {
    if (w == f.RichEdit1->widget())
        return paneText(*f.RichEdit1);
    if (w == f.Edit1)
        return f.Edit1->text();
    if (w == f.Memo1)
        return f.Memo1->toPlainText();
    if (auto* c = qobject_cast<QCheckBox*>(w))
        return c->text();
    return {};
}

// Selects all of the search box or the old list, where the field's own copy would act.
void selectAllText(TForm1& f, QWidget* w) {
    if (w == f.Edit1)
        f.Edit1->selectAll();
    else if (w == f.Memo1)
        f.Memo1->selectAll();
}

// The point of a check box that a click toggles (its indicator and label).
QPoint clickPoint(QCheckBox* c) {
    QStyleOptionButton opt;
    opt.initFrom(c);
    opt.text = c->text();
    return c->style()->subElementRect(QStyle::SE_CheckBoxClickRect, &opt, c).center();
}

void sendMouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButtons boutons) {
    QMouseEvent e(type, local, w->mapToGlobal(local), Qt::LeftButton, boutons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The window of a test, or the end of the test when it could not be shown.
#define OUVRIR(f, ...)                                                                             \
    TForm1& f = ouvrir(__VA_ARGS__);                                                               \
    if (QTest::currentTestFailed())                                                                \
    return

enum class Effet { Copie, Annulation, Recherche, CasseExacte, MotExact, Ouverture, Fin, Aide };

} // namespace

Q_DECLARE_METATYPE(Effet)

class TestWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowBench> m_bench;

    // The window on two short files, shown and active; the clipboard watch off unless the
    // settings say otherwise, so that it never types into the search box behind a test.
    TForm1& ouvrir(const QStringList& ini = {QStringLiteral("[OPTIONS]"),
                                             QStringLiteral("AUTOCLIP=0")}) {
        if (!m_bench->writeShortFiles() || !m_bench->writeIni(ini))
            QTest::qFail("the test's files could not be written", __FILE__, __LINE__);
        TForm1& f = m_bench->build();
        if (!m_bench->show())
            QTest::qFail("the window was not shown and activated", __FILE__, __LINE__);
        return f;
    }

private slots:
    void init() {
        QGuiApplication::clipboard()->clear();
        m_bench = std::make_unique<WindowBench>();
    }
    void cleanup() { m_bench.reset(); }

    void menus_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("titre"); // empty for the pop-up
        QTest::addColumn<QStringList>("entrees");

        QTest::newRow("Fichier: the two open commands, then Quitter")
            << "Menu1"
            << "&Fichier"
            << QStringList{"Ouvrir l'ancien fichier CCAM", "Ouvrir le nouveau fichier CCAM\tCtrl+O",
                           "-", "&Quitter\tCtrl+Q"};
        // Shift is written as the platform writes it (Maj with the French translations).
        const QString previous =
            QStringLiteral("Occurrence précédente\t") +
            QKeySequence(QStringLiteral("Shift+Ctrl+F")).toString(QKeySequence::NativeText);
        QTest::newRow("Edition: undo and the review by act, search, options, copy, the comparison; "
                      "Ligne/Mot, Tous les mots and Revue par acte marked")
            << "Edition1"
            << "&Edition"
            << QStringList{"Annuler\tCtrl+Z",
                           "Revue par acte [coche]",
                           "-",
                           "&Chercher\tCtrl+F",
                           previous,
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
        QTest::newRow("Afficher: stay on top and the act's card, with their marks")
            << "Afficher1"
            << "&Afficher"
            << QStringList{"Toujours en Avant [coche]", "Fiche de l'acte\tF6 [coche]"};
        QTest::newRow("Aide: help on F1, about, then the download from AMELI.FR")
            << "Aide1"
            << "&Aide"
            << QStringList{"&Aide\tF1", "A propos", "-",
                           "Télécharger le fichier CCAM Excel sur le site AMELI.FR"};
        QTest::newRow("pop-up of the nomenclature pane: Copier with Ctrl+C")
            << "PopupMenu1"
            << "" << QStringList{"&Copier\tCtrl+C"};
    }
    void menus() {
        QFETCH(QString, menu);
        QFETCH(QString, titre);
        QFETCH(QStringList, entrees);
        OUVRIR(f);

        auto* m = f.findChild<QMenu*>(menu);
        QVERIFY(m);
        const bool contextuel = titre.isEmpty();
        if (!contextuel) {
            QCOMPARE(m->title(), titre);
            QVERIFY(m->menuAction()->shortcut().isEmpty());
        }
        QStringList vues;
        for (const QAction* a : m->actions()) {
            vues << asShown(a, contextuel);
            QVERIFY2(a->icon().isNull() || !a->isIconVisibleInMenu(), qPrintable(a->text()));
            QVERIFY(a->isEnabled() && a->isVisible());
        }
        QCOMPARE(vues, entrees);
    }

    void menuBarInOrder() {
        OUVRIR(f);
        QStringList titres;
        for (const QAction* a : f.menuBar()->actions())
            titres << a->text();
        QCOMPARE(titres, (QStringList{"&Fichier", "&Edition", "&Afficher", "&Aide"}));
    }

    void searchButtonShowsItsImage() {
        OUVRIR(f);
        QVERIFY(!f.btnChercher->icon().pixmap(16, 16).isNull());
        QCOMPARE(f.btnChercher->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QCOMPARE(f.btnChercher->defaultAction(), f.Chercher);
    }

    void rightClickInPaneShowsPopup() {
        OUVRIR(f);
        QWidget* vue = f.RichEdit1->widget();
        QStringList vu;
        QTimer guet;
        connect(&guet, &QTimer::timeout, this, [&] {
            if (!f.PopupMenu1->isVisible())
                return;
            for (const QAction* a : f.PopupMenu1->actions())
                vu << asShown(a, true);
            f.PopupMenu1->close();
        });
        guet.start(10);
        const QPoint centre = vue->mapTo(&f, vue->rect().center());
        QTest::mouseClick(f.windowHandle(), Qt::RightButton, {}, centre);
        QTRY_VERIFY(!vu.isEmpty());
        QCOMPARE(vu, QStringList{"&Copier\tCtrl+C"});
    }

    void firstActivationInSearchBox() {
        OUVRIR(f);
        QTRY_COMPARE(QApplication::focusWidget(), f.Edit1);
    }

    void tabOrder_data() {
        QTest::addColumn<bool>("enAvant");
        QTest::addColumn<QStringList>("visites");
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
        QFETCH(bool, enAvant);
        QFETCH(QStringList, visites);
        OUVRIR(f);
        QTRY_COMPARE(QApplication::focusWidget(), f.Edit1);
        QStringList vues;
        for (qsizetype i = 0; i < visites.size(); ++i) {
            QWidget* w = QApplication::focusWidget();
            QVERIFY(w);
            if (enAvant)
                QTest::keyClick(w, Qt::Key_Tab);
            else
                QTest::keyClick(w, Qt::Key_Backtab, Qt::ShiftModifier);
            vues << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                 : QString());
        }
        QCOMPARE(vues, visites);
        // Tab moved the focus only: no field took a tab character.
        QCOMPARE(f.Edit1->text(), QString());
        QCOMPARE(f.Memo1->toPlainText(),
                 QStringLiteral("JKQJ001 Hystéroscopie\nJKHD001 Colposcopie\n"));
    }

    void shortcuts_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("touche");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<Effet>("effet");
        QTest::addColumn<QStringList>("boites");

        const QString nom = QStringLiteral("Ouvrir un fichier CCAM");
        const struct {
            const char* nom;
            int touche;
            bool ctrl;
            Effet effet;
            QStringList boites;
        } touches[] = {
            {"Ctrl+C copies the pane's (empty) selection",
             Qt::Key_C,
             true,
             Effet::Copie,
             {"notice:Aucun texte séléctionné à copier dans le presse-papier"}},
            {"Ctrl+Z restores the old list", Qt::Key_Z, true, Effet::Annulation, {}},
            {"Ctrl+F searches",
             Qt::Key_F,
             true,
             Effet::Recherche,
             {"notice:Entrer un texte avant de lancer la recherche"}},
            {"Ctrl+K clears match case", Qt::Key_K, true, Effet::CasseExacte, {}},
            {"Ctrl+M sets whole word", Qt::Key_M, true, Effet::MotExact, {}},
            {"Ctrl+O opens a nomenclature", Qt::Key_O, true, Effet::Ouverture, {"openFile:" + nom}},
            {"Ctrl+Q quits", Qt::Key_Q, true, Effet::Fin, {}},
            {"F1 shows the help box",
             Qt::Key_F1,
             false,
             Effet::Aide,
             {"information:Aide Vantori von Pelmiro 2008 v1"}},
        };
        for (const char* focus : {"Edit1", "Memo1", "RichEdit1", "chk_word"})
            for (const auto& t : touches)
                QTest::addRow("in %s, %s", focus, t.nom)
                    << QString::fromLatin1(focus) << t.touche << t.ctrl << t.effet << t.boites;
    }
    void shortcuts() {
        QFETCH(QString, focus);
        QFETCH(int, touche);
        QFETCH(bool, ctrl);
        QFETCH(Effet, effet);
        QFETCH(QStringList, boites);
        OUVRIR(f);
        FakePlatform& p = m_bench->platform;
        auto* cible = f.findChild<QWidget*>(focus);
        QVERIFY(cible);
        cible->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), cible);

        // Each field holds something its own copy or undo would act on.
        QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
        f.Memo1->setPlainText(QStringLiteral("liste modifiée"));
        if (cible == f.Memo1 || cible == f.Edit1)
            QTest::keyClicks(cible, QStringLiteral("xy"));
        const QString texteAvant = textOf(f, cible);
        selectAllText(f, cible);
        if (effet == Effet::CasseExacte)
            f.chk_match->setChecked(true);
        if (effet == Effet::Recherche)
            f.Edit1->clear();
        f.RichEdit1->setSelection(0, 0);

        QTest::keyClick(cible, Qt::Key(touche), ctrl ? Qt::ControlModifier : Qt::NoModifier);

        QStringList vues;
        for (const FakePlatform::Call& a : std::as_const(p.calls))
            vues << a.kind + QLatin1Char(':') + (a.kind == "information" ? a.caption : a.text);
        QCOMPARE(vues, boites);
        QCOMPARE(p.quits, effet == Effet::Fin ? 1 : 0);
        QVERIFY(f.isVisible());
        // No field ran its own command on the key.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("avant"));
        if (cible != f.Memo1 && effet != Effet::Recherche)
            QCOMPARE(textOf(f, cible), texteAvant);
        switch (effet) {
        case Effet::Annulation:
            QCOMPARE(f.Memo1->toPlainText(),
                     QStringLiteral("JKQJ001 Hystéroscopie\nJKHD001 Colposcopie\n"));
            break;
        case Effet::CasseExacte:
            QVERIFY(!f.chk_match->isChecked());
            break;
        case Effet::MotExact:
            QVERIFY(f.chk_word->isChecked());
            break;
        default:
            if (cible == f.Memo1)
                QCOMPARE(textOf(f, cible), texteAvant);
            QVERIFY(!f.chk_word->isChecked());
        }
    }

    void fieldKeys_data() {
        QTest::addColumn<QString>("champ");
        QTest::addColumn<int>("touche");
        QTest::addColumn<QString>("texte");
        QTest::addColumn<QString>("presse");
        QTest::addColumn<QString>("texteApres");
        QTest::addColumn<QString>("presseApres");
        QTest::newRow("Ctrl+V pastes in the search box") << "Edit1" << int(Qt::Key_V) << ""
                                                         << "JKHD001"
                                                         << "JKHD001"
                                                         << "JKHD001";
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
        QFETCH(QString, champ);
        QFETCH(int, touche);
        QFETCH(QString, texte);
        QFETCH(QString, presse);
        QFETCH(QString, texteApres);
        QFETCH(QString, presseApres);
        OUVRIR(f);
        auto* cible = f.findChild<QWidget*>(champ);
        QVERIFY(cible);
        if (cible == f.Edit1)
            f.Edit1->setText(texte);
        else
            f.Memo1->setPlainText(texte);
        selectAllText(f, cible);
        QGuiApplication::clipboard()->setText(presse);
        cible->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), cible);

        QTest::keyClick(cible, Qt::Key(touche), Qt::ControlModifier);

        QCOMPARE(textOf(f, cible), texteApres);
        QCOMPARE(QGuiApplication::clipboard()->text(), presseApres);
        QVERIFY(m_bench->platform.calls.isEmpty());
    }

    void wholeLineBoundToAction_data() {
        QTest::addColumn<QStringList>("ini");
        QTest::addColumn<bool>("attendu");
        QTest::newRow("LIGNE=0: off") << QStringList{"[OPTIONS]", "AUTOCLIP=0", "LIGNE=0"} << false;
        QTest::newRow("LIGNE=1: on") << QStringList{"[OPTIONS]", "AUTOCLIP=0", "LIGNE=1"} << true;
        QTest::newRow("no LIGNE: on by default") << QStringList{"[OPTIONS]", "AUTOCLIP=0"} << true;
    }
    void wholeLineBoundToAction() {
        QFETCH(QStringList, ini);
        QFETCH(bool, attendu);
        OUVRIR(f, ini);
        QCOMPARE(f.chk_ligne->isChecked(), attendu);
        QCOMPARE(f.LigneMot->isChecked(), attendu);

        QSignalSpy lancements(f.LigneMot, &QAction::triggered);
        const auto etape = [&](const char* quoi, const std::function<void()>& agir) {
            attendu = !attendu;
            agir();
            QVERIFY2(f.chk_ligne->isChecked() == attendu, quoi);
            QVERIFY2(f.LigneMot->isChecked() == attendu, quoi);
        };
        etape("click on the box",
              [&] { QTest::mouseClick(f.chk_ligne, Qt::LeftButton, {}, clickPoint(f.chk_ligne)); });
        QCOMPARE(lancements.size(), 1);
        etape("Space on the box", [&] {
            f.chk_ligne->setFocus();
            QTest::keyClick(f.chk_ligne, Qt::Key_Space);
        });
        QCOMPARE(lancements.size(), 2);
        auto* edition = f.findChild<QMenu*>(QStringLiteral("Edition1"));
        etape("menu item", [&] { QVERIFY(chooseFromMenu(f.menuBar(), edition, f.LigneMot)); });
        QCOMPARE(lancements.size(), 3);
        etape("menu item again",
              [&] { QVERIFY(chooseFromMenu(f.menuBar(), edition, f.LigneMot)); });
        QCOMPARE(lancements.size(), 4);
    }

    void splitter_data() {
        QTest::addColumn<int>("vers");    // the old list's height the pointer asks for
        QTest::addColumn<int>("hauteur"); // what it has after the release; -1: as low as allowed
        QTest::newRow("drag to 100 leaves 100") << 100 << 100;
        QTest::newRow("drag to 31 leaves 31") << 31 << 31;
        QTest::newRow("drag to 30 collapses") << 30 << PaneSplitter::kCollapsed;
        QTest::newRow("drag to 20 collapses") << 20 << PaneSplitter::kCollapsed;
        QTest::newRow("drag above the top collapses") << -80 << PaneSplitter::kCollapsed;
        QTest::newRow("drag past the bottom keeps the nomenclature visible") << 5000 << -1;
    }
    void splitter() {
        QFETCH(int, vers);
        QFETCH(int, hauteur);
        OUVRIR(f);
        QWidget* vue = f.RichEdit1->widget();
        QSplitterHandle* poignee = f.Splitter1->handle(1);
        QVERIFY(poignee && poignee->isVisible());
        QCOMPARE(poignee->height(), PaneSplitter::kBarHeight);
        QCOMPARE(f.Memo1->height(), 176);
        QCOMPARE(poignee->cursor().shape(), Qt::SizeVerCursor);
        const int prise = 4; // where the pointer grabs the bar
        const QPoint depart(poignee->width() / 2, prise);
        const QPoint arrivee(depart.x(), vers + prise - poignee->y());

        sendMouse(poignee, QEvent::MouseButtonPress, depart, Qt::LeftButton);
        sendMouse(poignee, QEvent::MouseMove, arrivee, Qt::LeftButton);
        // While dragging only the line moves.
        QCOMPARE(f.Memo1->height(), 176);
        QCOMPARE(poignee->y(), 176);
        const auto ligneMontree = [&] {
            const QList<QRubberBand*> lignes = f.Splitter1->findChildren<QRubberBand*>();
            return std::any_of(lignes.begin(), lignes.end(),
                               [](QRubberBand* r) { return r->isVisible(); });
        };
        QVERIFY(ligneMontree());
        sendMouse(poignee, QEvent::MouseButtonRelease, arrivee, Qt::NoButton);

        QTRY_VERIFY(!ligneMontree());
        if (hauteur >= 0)
            QCOMPARE(f.Memo1->height(), hauteur);
        QVERIFY(vue->height() >= PaneSplitter::kMinLower);
        QCOMPARE(f.Memo1->height() + poignee->height() + vue->height(), f.Splitter1->height());
    }

    void splitterReopensCollapsedList() {
        OUVRIR(f);
        QSplitterHandle* poignee = f.Splitter1->handle(1);
        for (const int vers : {20, 120}) {
            const QPoint depart(poignee->width() / 2, 2);
            const QPoint arrivee(depart.x(), vers + 2 - poignee->y());
            sendMouse(poignee, QEvent::MouseButtonPress, depart, Qt::LeftButton);
            sendMouse(poignee, QEvent::MouseMove, arrivee, Qt::LeftButton);
            sendMouse(poignee, QEvent::MouseButtonRelease, arrivee, Qt::NoButton);
        }
        QCOMPARE(f.Memo1->height(), 120);
    }

    void bands_data() {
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
        OUVRIR(f);
        const QList<QWidget*> bandes = {
            f.menuBar(),           f.ToolBar1,  f.Memo1, f.Splitter1->handle(1),
            f.RichEdit1->widget(), f.StatusBar1};
        const auto tailles = [&] {
            QList<QSize> s;
            for (QWidget* w : bandes)
                s << w->size();
            return s;
        };
        QList<QSize> attendues = tailles();
        for (qsizetype i = 0; i < attendues.size(); ++i)
            attendues[i] += QSize(dl, bandes[i] == f.RichEdit1->widget() ? dh : 0);
        f.resize(f.size() + QSize(dl, dh));
        QTRY_COMPARE(tailles(), attendues);
    }

    void statusBar_data() {
        QTest::addColumn<int>("dl");
        QTest::newRow("at the design width") << 0;
        QTest::newRow("narrower") << -300;
        QTest::newRow("wider") << 200;
    }
    void statusBar() {
        QFETCH(int, dl);
        OUVRIR(f);
        const QSize taille = f.size() + QSize(dl, 0);
        f.resize(taille);
        QTRY_COMPARE(f.size(), taille);
        auto* poignee = f.StatusBar1->findChild<QSizeGrip*>();
        QVERIFY(poignee && poignee->isVisible());
        const auto etendue = [&] {
            const QRect r = f.StatusPanel->geometry();
            // From the left edge to the size grip: only the layout's margins stay outside it.
            const int marge = poignee->width();
            return f.StatusPanel->isVisible() && r.left() < marge &&
                   poignee->x() - r.right() < marge;
        };
        QTRY_VERIFY(etendue());

        f.RichEdit1->setSelection(1, 2);
        const QString lecture = f.StatusPanel->text();
        f.StatusBar1->showMessage(QStringLiteral("message passager"));
        QStatusTipEvent astuce(QStringLiteral("astuce d'un menu"));
        QApplication::sendEvent(&f, &astuce);
        QCOMPARE(f.StatusBar1->currentMessage(), QStringLiteral("astuce d'un menu"));
        QVERIFY(etendue());
        QCOMPARE(f.StatusPanel->text(), lecture);
    }
};

VANTORI_WINDOW_TEST_MAIN(TestWindow)
#include "tst_window.moc"
