// The main window's side of the act's card: the band under the nomenclature pane, the act index
// made a part at a time between the window's events, and the card following the caret.

#include "Unit1.h"

#include "actcardview.h"
#include "ccam/actcard.h"
#include "ccam/actindex.h"
#include "controls.h"
#include "view/pane.h"

#include <QAction>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

namespace {

// The band's first height, in lines of the window's font: a card such as JKQX015's (title,
// tariffs, modifiers, notes) without a scroll in the window's design size.
constexpr int kCardLines = 12;
// One part of the index: the bytes read at a time, and the time a turn of reading may take
// before the window's events have their turn.
constexpr std::size_t kIndexPart = 64 * 1024;
constexpr qint64 kIndexTurnMs = 8;
// Between two turns, when the card does not wait for the index: a turn in twelve at most, so
// that the window stays idle while the rest of a large text is indexed (300 MB: about 2.5 s,
// against 0.2 s of turns in a row for a caret that waits for its act).
constexpr int kIndexPauseMs = 100;

} // namespace

void TForm1::buildCardBand() {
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
    setTabOrder(Fiche, Memo1);

    m_indexTimer = new QTimer(this);
    m_indexTimer->setSingleShot(true);
    connect(m_indexTimer, &QTimer::timeout, this, [this] { guard([this] { indexSomeMore(); }); });
}

void TForm1::FicheActeExecute(QObject*) {
    if (!FicheActe->isChecked()) {
        if (FicheBand)
            FicheBand->hide();
        forgetActIndex();
        m_oldIndex.reset();
        m_oldIndexed.clear();
        return;
    }
    if (!FicheBand)
        buildCardBand();
    FicheBand->show();
    // The band takes its height from the pane: the act the caret is on stays in view.
    if (layout())
        layout()->activate();
    RichEdit1->scrollToCaret();
    startActIndex();
}

void TForm1::forgetActIndex() {
    if (m_indexTimer)
        m_indexTimer->stop();
    m_actIndex.reset();
    m_cardUnit.reset();
    m_cardWaits = false;
}

void TForm1::startActIndex() {
    forgetActIndex();
    if (!FicheActe->isChecked() || !FicheBand)
        return;
    m_actIndex = std::make_unique<ccam::ActIndex>(RichEdit1->text().view());
    showCardOfCaret();
    m_indexTimer->start(0);
}

void TForm1::indexSomeMore() {
    if (!m_actIndex)
        return;
    QElapsedTimer turn;
    turn.start();
    bool done = false;
    do
        done = m_actIndex->advance(kIndexPart);
    while (!done && turn.elapsed() < kIndexTurnMs);
    // The modifiers' meanings come from the export's end: the card shown is made again once all
    // of it is read.
    if (done && !m_cardWaits)
        m_cardUnit.reset();
    if (m_cardWaits || done)
        showCardOfCaret();
    if (!done)
        m_indexTimer->start(m_cardWaits ? 0 : kIndexPauseMs);
}

const ccam::ActIndex* TForm1::oldListIndex() {
    if (loadedOldList.isEmpty())
        return nullptr;
    if (!m_oldIndex || m_oldIndexed.constData() != loadedOldList.constData()) {
        m_oldIndexed = loadedOldList;
        m_oldIndex = std::make_unique<ccam::ActIndex>(
            std::string_view(m_oldIndexed.constData(), std::size_t(m_oldIndexed.size())));
        m_oldIndex->complete();
    }
    return m_oldIndex.get();
}

void TForm1::showCardOfCaret() {
    if (!Fiche || !m_actIndex) {
        if (Fiche && !Fiche->card().isEmpty())
            Fiche->showCard({});
        return;
    }
    const ccam::ActIndex& index = *m_actIndex;
    // The start of the selection: a whole line found leaves the caret on the next line.
    const auto pos = std::size_t(RichEdit1->selectionStart());
    const std::optional<ccam::ActIndex::Unit> unit = index.unitAt(pos);
    // What holds the caret is known once a later act or heading, or the text's end, is read.
    m_cardWaits = !index.done() &&
                  (pos >= index.readUpTo() || (unit && unit->index + 1 == index.unitCount()));
    if (m_cardWaits) {
        // No card rather than the card of another act, for the few turns the index takes.
        m_cardUnit.reset();
        if (!Fiche->card().isEmpty())
            Fiche->showCard({});
        m_indexTimer->start(0);
        return;
    }
    // Before the first act or heading: a place of its own.
    const std::size_t shown = unit ? unit->block.start : std::size_t(-1);
    if (m_cardUnit == shown)
        return; // the same act: its card stands
    m_cardUnit = shown;
    const actcard::OldList old{
        std::string_view(loadedOldList.constData(), std::size_t(loadedOldList.size())),
        oldListIndex(), QFileInfo(oldListName).fileName()};
    Fiche->showCard(actcard::cardAt(RichEdit1->text().view(), index, pos, &old));
}

void TForm1::searchCitedCode(const QString& code) {
    Edit1->setText(code);
    std::optional<ccam::ActIndex::Unit> act;
    if (m_actIndex)
        act = m_actIndex->findAct(code.toStdString());
    // The search starts after the selection: select the line break before the act's own row,
    // so that the first step finds the act itself rather than a note citing it.
    if (act && act->block.start >= 2)
        RichEdit1->setSelection(qsizetype(act->block.start) - 2, 2);
    else
        RichEdit1->setSelection(0, 0);
    ChercherExecute(nullptr);
}
