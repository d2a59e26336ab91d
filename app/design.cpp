// The window's design: its font, the tool bar with the search box and the option boxes, the
// two panes with their splitter, the status bar, the timer and the tab order.

#include "Unit1.h"

#include "accessibility.h"
#include "actcardview.h"
#include "constants.h"
#include "controls.h"
#include "panesplitter.h"
#include "review/review.h"
#include "settings/FonctionsINI.h"
#include "view/nomenclatureview.h"
#include "view/pane.h"
#include "windowplacement.h"

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

namespace {

const QRect kDesignBounds(303, 109, 783, 533);

QFont designFont(const QString& family) {
    QFont f;
    // Debian has neither design font: DejaVu Sans at the same size stands in.
    f.setFamilies({family, QStringLiteral("DejaVu Sans")});
    f.setPointSize(8);
    return f;
}

QCheckBox* checkBox(const QString& name, const QString& caption, const QString& hint, int width) {
    auto* c = new QCheckBox(caption);
    c->setObjectName(name);
    c->setToolTip(hint);
    c->setMinimumWidth(width);
    c->setFixedHeight(22);
    return c;
}

} // namespace

void TForm1::buildDesign() {
    accessibility::install();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(constants::kWindowTitle);
    setWindowIcon(QIcon(QStringLiteral(":/icons/vantori.png")));
    setFont(designFont(QStringLiteral("MS Sans Serif")));
    // Menus and tooltips are windows of their own, which take no font from the window.
    for (QMenu* menu : findChildren<QMenu*>())
        menu->setFont(font());
    QToolTip::setFont(font());
    setContentsMargins(2, 2, 2, 2);
    m_position = new WindowPlacement(this, kDesignBounds);

    buildToolBar();
    buildOptionBoxes();
    buildPanes();
    buildStatusBar();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);

    setTabOrder(Edit1, chk_word);
    setTabOrder(chk_word, chk_match);
    setTabOrder(chk_match, chk_ligne);
    setTabOrder(chk_ligne, chk_clip);
    setTabOrder(chk_clip, chk_accents);
    setTabOrder(chk_accents, chk_tousmots);
    setTabOrder(chk_tousmots, RichEdit1->widget());
    setTabOrder(RichEdit1->widget(), Memo1->listWidget());
    setTabOrder(Memo1->listWidget(), Edit1);
    Edit1->setFocus();
}

// The tool bar: the "Rechercher:" label, the search box, the search button and a separator.
void TForm1::buildToolBar() {
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    ToolBar1->toggleViewAction()->setVisible(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    addToolBar(ToolBar1);
    // 33 pixels high, its 22-pixel controls 2 pixels below its top: the main window sizes a
    // tool bar by its layout (the style's 4-pixel margins all round), not by a fixed height.
    // Qt 6.4's tool bar layout reads the margins across its orientation (left for the top):
    // 2 before and 9 after the controls on both axes is right whichever way it reads them.
    ToolBar1->setFixedHeight(33);
    ToolBar1->layout()->setContentsMargins(2, 2, 33 - 2 - 22, 33 - 2 - 22);

    Panel1 = new QLabel(QStringLiteral("Rechercher:"));
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(2);
    Panel1->setFixedSize(73, 22);
    ToolBar1->addWidget(Panel1);
    ToolBar1->setAccessibleName(QStringLiteral("Barre de recherche"));

    Edit1 = new QLineEdit;
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setToolTip(
        QStringLiteral("Entrez tout ou partie du code ou de l'acte ou du tarif à trouver"));
    Edit1->setFixedSize(160, 22);
    Edit1->setValidator(new OneLineValidator(Edit1));
    ToolBar1->addWidget(Edit1);
    // The label keeps its design text; the reader hears the field's own name, and the label
    // is the field's (labelled-by) caption.
    Edit1->setAccessibleName(QStringLiteral("Rechercher"));
    Panel1->setBuddy(Edit1);

    auto* button = new ActionButton;
    button->bindAction(Chercher);
    btnChercher = button;
    btnChercher->setObjectName(QStringLiteral("btnChercher"));
    btnChercher->setToolButtonStyle(Qt::ToolButtonIconOnly);
    btnChercher->setFixedSize(23, 22);
    btnChercher->setFocusPolicy(Qt::NoFocus);
    ToolBar1->addWidget(btnChercher);

    auto* ToolButton1 = new QFrame;
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    ToolButton1->setFixedSize(9, 22);
    ToolBar1->addWidget(ToolButton1);
    accessibility::markDecorative(ToolButton1);
}

// The option boxes at the end of the tool bar.
void TForm1::buildOptionBoxes() {
    chk_word = checkBox(
        QStringLiteral("chk_word"), QStringLiteral("Mot Exact"),
        QStringLiteral("Trouver uniquement les mots ENTIERS (pas des parties de mots)"), 72);
    chk_match = checkBox(QStringLiteral("chk_match"), QStringLiteral("Casse Exacte"),
                         QStringLiteral("Respècte la Casse des mots à la lettre prêt (Ex colpo "
                                        "dans une phrase et Colpo en tête de phrase)"),
                         87);
    chk_ligne =
        checkBox(QStringLiteral("chk_ligne"), LigneMot->text(),
                 QStringLiteral("Surligner uniquement le mot recherché, ou toute la ligne"), 74);
    chk_clip = checkBox(
        QStringLiteral("chk_clip"), QStringLiteral("AutoClip"),
        QStringLiteral("Lit automatiquement le code dans le presse papier et lance la recherche"),
        63);
    chk_accents = checkBox(
        QStringLiteral("chk_accents"), QStringLiteral("Sans accents"),
        QStringLiteral("Trouver aussi les mots écrits sans accents (e = é è ê ë, oe = œ)"), 88);
    chk_tousmots = checkBox(
        QStringLiteral("chk_tousmots"), TousLesMots->text(),
        QStringLiteral("Trouver une ligne qui contient tous les mots, dans n'importe quel ordre"),
        84);
    for (QCheckBox* c : {chk_word, chk_match, chk_ligne, chk_clip, chk_accents, chk_tousmots})
        ToolBar1->addWidget(c);
}

// The old list above the nomenclature pane, in the splitter that fills the window.
void TForm1::buildPanes() {
    auto* memo = new OldListMemo;
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setPlainText(constants::kMemo1DesignText);
    memo->setMinimumHeight(PaneSplitter::kCollapsed);
    memo->setAccessibleName(QStringLiteral("Ancienne liste"));
    Memo1 = memo;
    Memo2 = review::initialSnapshot();

    auto* pane = new NomenclatureView;
    pane->setContextMenu(PopupMenu1);
    RichEdit1 = pane;
    QWidget* view = RichEdit1->widget();
    view->setObjectName(QStringLiteral("RichEdit1"));
    view->setMinimumHeight(PaneSplitter::kMinLower);
    view->setAccessibleName(QStringLiteral("Nomenclature (nouveau fichier CCAM)"));
    RichEdit1->setText(TextBuffer(cp1252::encodeLossy(constants::kRichEdit1DesignText)));

    Splitter1 = new PaneSplitter;
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(memo);
    Splitter1->addWidget(view);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({PaneSplitter::kDefaultUpper, 10000});
    setCentralWidget(Splitter1);
}

// The status bar and its one permanent panel, the caret readout.
void TForm1::buildStatusBar() {
    StatusBar1 = new QStatusBar;
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(19);
    StatusBar1->setSizeGripEnabled(true);
    StatusBar1->setAccessibleName(QStringLiteral("Barre d'état"));
    // A permanent widget: status tips and hints never overwrite it.
    StatusPanel = new QLabel;
    StatusPanel->setObjectName(QStringLiteral("StatusPanel"));
    // A label's name is its text: what each part is goes in its description.
    StatusPanel->setAccessibleDescription(QStringLiteral("Position du curseur"));
    StatusBar1->addPermanentWidget(StatusPanel, 1);
    StatusCounter = new QLabel;
    StatusCounter->setObjectName(QStringLiteral("StatusCounter"));
    StatusCounter->setAccessibleDescription(QStringLiteral("Compteur des occurrences"));
    StatusCounter->hide(); // shown with a text only: the readout spans the bar until then
    StatusBar1->addPermanentWidget(StatusCounter);
    setStatusBar(StatusBar1);
}

void TForm1::buildCardBand() {
    // The band's first height, in lines of the window's font: a card such as JKQX015's (title,
    // tariffs, modifiers, notes) without a scroll in the window's design size.
    constexpr int kCardLines = 12;
    FicheBand = new QDockWidget(this);
    FicheBand->setObjectName(QStringLiteral("FicheBand"));
    FicheBand->setFeatures(QDockWidget::NoDockWidgetFeatures);
    FicheBand->setAllowedAreas(Qt::BottomDockWidgetArea);
    FicheBand->setTitleBarWidget(new QWidget(FicheBand));
    FicheBand->setAccessibleName(QStringLiteral("Bande de la fiche"));
    Fiche = new ActCardView(FicheBand);
    Fiche->cardMenu()->setFont(font());
    FicheBand->setWidget(Fiche);
    addDockWidget(Qt::BottomDockWidgetArea, FicheBand);
    resizeDocks({FicheBand}, {kCardLines * fontMetrics().lineSpacing() + 12}, Qt::Vertical);
    Fiche->setLinkHandler([this](const QString& code) { guard([&] { searchCitedCode(code); }); });
    Fiche->setCopyHandler([this](const QString& text) { m_platform.setClipboardText(text); });
    // Its keys pass the window's key preview, and the menus' shortcuts win over its own.
    m_controls.append(Fiche);
    Fiche->installEventFilter(this);
    setTabOrder(RichEdit1->widget(), Fiche);
    setTabOrder(Fiche, Memo1->listWidget());
}

// A copy that is not installed and keeps its settings away from its own folder says where, in
// a panel of the status bar left of the readout, for as long as it runs.
void TForm1::showSettingsPlace(const QString& executable, const QString& ini) {
    const QString notice = FonctionsINI::settingsPlaceNotice(executable, ini);
    if (notice.isEmpty())
        return;
    auto* place = new QLabel(notice);
    place->setObjectName(QStringLiteral("StatusSettings"));
    place->setToolTip(notice);
    place->setAccessibleDescription(QStringLiteral("Emplacement des réglages"));
    // The panel takes the room the bar has and never widens the window: the tooltip keeps the
    // whole text.
    place->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StatusBar1->addWidget(place, 1);
}
