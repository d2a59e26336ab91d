// The command table: every action with its caption, shortcut, image and handler, and the
// menus built from it. One QAction is shared by every control bound to it.

#include "Unit1.h"
#include "actcardview.h"
#include "constants.h"
#include "controls.h"
#include "resultlistband.h"
#include "view/pane.h"

#include <QAction>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

namespace {

using Handler = void (TForm1::*)(QObject*);

struct ActionDef {
    QAction* TForm1::*member;
    const char* name;
    QString caption;
    const char* shortcut; // portable text of the shortcut, empty for none
    int image;            // index in the image list, -1 for none
    Handler handler;
    bool checkable;
};

// Menu items with a caption or a handler of their own, not an action's.
struct ItemDef {
    QAction* TForm1::*member;
    const char* name;
    const char* caption;
    const char* shortcut;
    Handler handler;
};

// A menu entry: an action or item (by member), or a separator (null).
using MenuEntry = QAction* TForm1::*;

struct MenuDef {
    const char* name;
    const char* caption;
    std::initializer_list<MenuEntry> entries;
};

QIcon image(int index) {
    return QIcon(QStringLiteral(":/icons/image%1.png").arg(index));
}

} // namespace

struct CommandTable {
    static void build(TForm1& f) {
        buildActions(f);
        buildItems(f);
        buildMenus(f);
        f.PopupMenu1 = new QMenu(&f);
        f.PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
        f.PopupMenu1->addAction(f.Copier);
    }

    // The actions: caption, shortcut, image, check state and handler of each.
    static void buildActions(TForm1& f) {
        const ActionDef actions[] = {
            {&TForm1::Copier, "Copier", QStringLiteral("&Copier"), "Ctrl+C", 1,
             &TForm1::CopierExecute, false},
            {&TForm1::Chercher, "Chercher", QStringLiteral("&Chercher"), "Ctrl+F", 0,
             &TForm1::ChercherExecute, false},
            {&TForm1::CasseExacte, "CasseExacte", QStringLiteral("Casse Exacte"), "Ctrl+K", -1,
             &TForm1::CasseExacteExecute, false},
            {&TForm1::Quitter, "Quitter", QStringLiteral("&Quitter"), "Ctrl+Q", 2,
             &TForm1::QuitterExecute, false},
            {&TForm1::EnAvant, "EnAvant", QStringLiteral("Toujours en Avant"), "", -1,
             &TForm1::EnAvantExecute, true},
            {&TForm1::Aide, "Aide", QStringLiteral("&Aide"), "F1", -1, &TForm1::AideExecute, false},
            {&TForm1::Apropos, "Apropos", QStringLiteral("A propos"), "", -1,
             &TForm1::AproposExecute, false},
            {&TForm1::LigneMot, "LigneMot", QStringLiteral("Ligne/Mot"), "", -1,
             &TForm1::LigneMotExecute, true},
            {&TForm1::Download, "Download",
             QStringLiteral("Télécharger le fichier CCAM Excel sur le site ") +
                 constants::kPublisherDomain,
             "", -1, &TForm1::DownloadExecute, false},
            // Ctrl+O belongs to the menu item Ouvrir1, which shows its own caption.
            {&TForm1::FileOpen, "FileOpen", QStringLiteral("Ouvrir"), "", -1,
             &TForm1::FileOpenExecute, false},
            {&TForm1::FileOPEN_old, "FileOPEN_old", QStringLiteral("Ouvrir l'ancien fichier CCAM"),
             "", -1, &TForm1::FileOPEN_oldExecute, false},
            {&TForm1::Comparer, "Comparer", QStringLiteral("Comparer l'ancienne liste"), "Ctrl+R",
             -1, &TForm1::ComparerExecute, false},
            {&TForm1::OccurrencePrecedente, "OccurrencePrecedente",
             QStringLiteral("Occurrence précédente"), "Shift+Ctrl+F", -1,
             &TForm1::OccurrencePrecedenteExecute, false},
            {&TForm1::TousLesMots, "TousLesMots", QStringLiteral("Tous les mots"), "Ctrl+T", -1,
             &TForm1::TousLesMotsExecute, true},
            {&TForm1::SansAccents, "SansAccents", QStringLiteral("Sans accents"), "Ctrl+E", -1,
             &TForm1::SansAccentsExecute, true},
            {&TForm1::FicheActe, "FicheActe", QStringLiteral("Fiche de l'acte"), "F6", -1,
             &TForm1::FicheActeExecute, true},
            {&TForm1::ListeResultats, "ListeResultats", QStringLiteral("Liste des résultats"), "F7",
             -1, &TForm1::ListeResultatsExecute, true},
            {&TForm1::AllerListe, "AllerListe", QStringLiteral("Aller à la liste des résultats"),
             "Ctrl+L", -1, &TForm1::AllerListeExecute, false},
            // Bound to Ctrl+G itself, never to the platform's « find next » (Ctrl+G on some).
            {&TForm1::AllerActe, "AllerActe", QStringLiteral("Aller à l'acte"), "Ctrl+G", -1,
             &TForm1::AllerActeExecute, false},
            // Read by the review when it runs: a change of its state does nothing by itself.
            {&TForm1::RevueParActe, "RevueParActe", QStringLiteral("Revue par acte"), "", -1,
             nullptr, true},
            // The keyboard's way to what a double-click in the old list does.
            {&TForm1::RevoirLigne, "RevoirLigne", QStringLiteral("Revoir la ligne"), "F8", -1,
             &TForm1::RevoirLigneExecute, false},
            {&TForm1::PanesParDefaut, "PanesParDefaut",
             QStringLiteral("Tailles des volets par défaut"), "Ctrl+0", -1,
             &TForm1::PanesParDefautExecute, false},
        };
        for (const ActionDef& d : actions) {
            auto* a = new QAction(d.caption, &f);
            a->setObjectName(QString::fromLatin1(d.name));
            if (*d.shortcut)
                a->setShortcut(
                    QKeySequence(QString::fromLatin1(d.shortcut), QKeySequence::PortableText));
            if (d.image >= 0)
                a->setIcon(image(d.image));
            a->setIconVisibleInMenu(false);
            a->setCheckable(d.checkable);
            // An error ends the handler in the error box; it never leaves the slot.
            if (const Handler g = d.handler)
                QObject::connect(a, &QAction::triggered, &f,
                                 [&f, g, a] { f.guard([&] { (f.*g)(a); }); });
            f.*d.member = a;
        }
    }

    // The menu items that are not an action's own.
    static void buildItems(TForm1& f) {
        const ItemDef items[] = {
            {&TForm1::Ouvrir1, "Ouvrir1", "Ouvrir le nouveau fichier CCAM", "Ctrl+O", nullptr},
            {&TForm1::Annuler1, "Annuler1", "Annuler", "Ctrl+Z", &TForm1::Annuler1Click},
            {&TForm1::MotExact1, "MotExact1", "Mot Exact", "Ctrl+M", &TForm1::MotExact1Click},
        };
        for (const ItemDef& d : items) {
            auto* a = new QAction(QString::fromUtf8(d.caption), &f);
            a->setObjectName(QString::fromLatin1(d.name));
            a->setShortcut(
                QKeySequence(QString::fromLatin1(d.shortcut), QKeySequence::PortableText));
            a->setIconVisibleInMenu(false);
            if (const Handler g = d.handler)
                QObject::connect(a, &QAction::triggered, &f,
                                 [&f, g, a] { f.guard([&] { (f.*g)(a); }); });
            f.*d.member = a;
        }
        QObject::connect(f.Ouvrir1, &QAction::triggered, f.FileOpen, &QAction::trigger);
    }

    // The main menu, built from the actions and items above.
    static void buildMenus(TForm1& f) {
        const MenuDef menus[] = {
            {"Menu1",
             "&Fichier",
             {&TForm1::FileOPEN_old, &TForm1::Ouvrir1, nullptr, &TForm1::Quitter}},
            {"Edition1",
             "&Edition",
             {&TForm1::Annuler1, &TForm1::RevoirLigne, &TForm1::RevueParActe, nullptr,
              &TForm1::Chercher, &TForm1::OccurrencePrecedente, &TForm1::AllerActe, nullptr,
              &TForm1::CasseExacte, &TForm1::MotExact1, &TForm1::LigneMot, &TForm1::SansAccents,
              &TForm1::TousLesMots, nullptr, &TForm1::Copier, nullptr, &TForm1::Comparer}},
            {"Afficher1",
             "&Afficher",
             {&TForm1::EnAvant, &TForm1::FicheActe, &TForm1::ListeResultats, &TForm1::AllerListe,
              &TForm1::PanesParDefaut}},
            {"Aide1", "&Aide", {&TForm1::Aide, &TForm1::Apropos, nullptr, &TForm1::Download}},
        };
        for (const MenuDef& d : menus) {
            QMenu* menu = f.menuBar()->addMenu(QString::fromUtf8(d.caption));
            menu->setObjectName(QString::fromLatin1(d.name));
            for (MenuEntry e : d.entries) {
                if (e)
                    menu->addAction(f.*e);
                else
                    menu->addSeparator();
            }
        }
    }
};

void TForm1::buildCommands() {
    CommandTable::build(*this);
}

// The result list's three commands and what the list reads and asks of the window
// (ResultListHost); the band itself is resultlistband.cpp's.

void TForm1::ListeResultatsExecute(QObject*) {
    m_results->setShown(ListeResultats->isChecked());
}

void TForm1::AllerListeExecute(QObject*) {
    if (!ListeResultats->isChecked()) {
        ListeResultats->setChecked(true);
        ListeResultatsExecute(nullptr);
    }
    m_results->focusList();
}

void TForm1::AllerActeExecute(QObject*) {
    m_results->goToAct();
}

const TextBuffer& TForm1::listedText() const {
    return RichEdit1->text();
}

QString TForm1::listedSearch() const {
    return Edit1->text();
}

SearchOptions TForm1::listedOptions() const {
    return searchOptions();
}

void TForm1::showListStatus(const QString& text) {
    showCounter(text);
}

void TForm1::previewKeysOf(QWidget* list) {
    m_controls.append(list);
    list->installEventFilter(this);
}

void TForm1::placeInTabOrder(QWidget* list) {
    setTabOrder(Fiche ? static_cast<QWidget*>(Fiche) : RichEdit1->widget(), list);
    setTabOrder(list, Memo1->listWidget());
}
