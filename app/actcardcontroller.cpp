#include "actcardcontroller.h"

#include "actcardview.h"
#include "ccam/actcard.h"
#include "ccam/actindex.h"
#include "errorguard.h"
#include "loadedfiles.h"
#include "view/pane.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

namespace {

// One part of the index: the bytes read at a time, and the time a turn of reading may take
// before the window's events have their turn.
constexpr std::size_t kIndexPart = 64 * 1024;
constexpr qint64 kIndexTurnMs = 8;
// Between two turns, when the card does not wait for the index: a turn in twelve at most, so
// that the window stays idle while the rest of a large text is indexed (300 MB: about 2.5 s,
// against 0.2 s of turns in a row for a caret that waits for its act).
constexpr int kIndexPauseMs = 100;

} // namespace

ActCardController::ActCardController(const NomenclaturePane& pane, const LoadedFiles& files,
                                     Platform& platform, QWidget& window)
    : QObject(&window), m_pane(pane), m_files(files), m_platform(platform), m_window(window) {
    m_indexTimer = new QTimer(this);
    m_indexTimer->setSingleShot(true);
    connect(m_indexTimer, &QTimer::timeout, this,
            [this] { runGuarded(m_platform, &m_window, [this] { indexSomeMore(); }); });
}

ActCardController::~ActCardController() = default;

void ActCardController::show(ActCardView& card) {
    m_card = &card;
    startIndex();
}

void ActCardController::hide() {
    forgetIndex();
    m_card = nullptr;
    m_oldIndex.reset();
    m_oldIndexed.clear();
}

void ActCardController::textReplaced() {
    startIndex();
}

void ActCardController::forgetIndex() {
    m_indexTimer->stop();
    m_actIndex.reset();
    m_cardUnit.reset();
    m_cardWaits = false;
}

void ActCardController::oldListChanged() {
    m_cardUnit.reset();
    showCardOfCaret();
}

void ActCardController::startIndex() {
    forgetIndex();
    if (!m_card)
        return;
    m_actIndex = std::make_unique<ccam::ActIndex>(m_pane.text().view());
    showCardOfCaret();
    m_indexTimer->start(0);
}

void ActCardController::indexSomeMore() {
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

const ccam::ActIndex* ActCardController::oldListIndex() {
    const QByteArray& loaded = m_files.oldListAsLoaded;
    if (loaded.isEmpty())
        return nullptr;
    if (!m_oldIndex || m_oldIndexed.constData() != loaded.constData()) {
        m_oldIndexed = loaded;
        m_oldIndex = std::make_unique<ccam::ActIndex>(
            std::string_view(m_oldIndexed.constData(), std::size_t(m_oldIndexed.size())));
        m_oldIndex->complete();
    }
    return m_oldIndex.get();
}

void ActCardController::showCardOfCaret() {
    if (!m_card || !m_actIndex) {
        if (m_card && !m_card->card().isEmpty())
            m_card->showCard({});
        return;
    }
    const ccam::ActIndex& index = *m_actIndex;
    // The start of the selection: a whole line found leaves the caret on the next line.
    const auto pos = std::size_t(m_pane.selectionStart());
    const std::optional<ccam::ActIndex::Unit> unit = index.unitAt(pos);
    // What holds the caret is known once a later act or heading, or the text's end, is read.
    m_cardWaits = !index.done() &&
                  (pos >= index.readUpTo() || (unit && unit->index + 1 == index.unitCount()));
    if (m_cardWaits) {
        // No card rather than the card of another act, for the few turns the index takes.
        m_cardUnit.reset();
        if (!m_card->card().isEmpty())
            m_card->showCard({});
        m_indexTimer->start(0);
        return;
    }
    // Before the first act or heading: a place of its own.
    const std::size_t shown = unit ? unit->block.start : std::size_t(-1);
    if (m_cardUnit == shown)
        return; // the same act: its card stands
    m_cardUnit = shown;
    const QByteArray& loaded = m_files.oldListAsLoaded;
    const actcard::OldList old{std::string_view(loaded.constData(), std::size_t(loaded.size())),
                               oldListIndex(), QFileInfo(m_files.oldList).fileName()};
    m_card->showCard(actcard::cardAt(m_pane.text().view(), index, pos, &old));
}

std::pair<qsizetype, qsizetype> ActCardController::searchStartFor(const QString& code) const {
    std::optional<ccam::ActIndex::Unit> act;
    if (m_actIndex)
        act = m_actIndex->findAct(code.toStdString());
    if (act && act->block.start >= 2)
        return {qsizetype(act->block.start) - 2, 2};
    return {0, 0};
}
