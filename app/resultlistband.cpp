/*
 * Runs the result list docked at the bottom of the window, from a change in the search to the
 * selection of a result in the pane. A change empties the list and starts the quiet timer; start
 * then makes a new list, and slice advances it a few milliseconds at a time, telling the model
 * after each slice. The model holds a bare pointer to the list, so it is detached before the list
 * is destroyed. The act index depends on the text alone: it outlives searches and goes when the
 * text is replaced. Opening a row and going to an act both search the line again and hand the
 * selection to the host.
 */
#include "resultlistband.h"

#include "errorguard.h"
#include "platform.h"
#include "resultlisthost.h"
#include "resultlistmodel.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDockWidget>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The pause after a change of the box or an option before the list is made again.
constexpr int kQuietMs = 150;
// How long one slice of the list runs before the window's events have their turn: a key
// pressed meanwhile waits at most about this long, well within a frame.
constexpr int kSliceMs = 4;
// The band's first height in lines of the window's font, as the card's band.
constexpr int kBandLines = 12;

// Compares the whole combination, so Ctrl+Shift+C is not taken for a copy.
bool isCopyKey(const QKeyEvent* event) {
    return event->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_C);
}

// The keypad's Enter carries KeypadModifier, which is masked out; with Shift, Ctrl or Alt held the
// key is left to others.
bool isEnter(const QKeyEvent* event) {
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

ResultListBand::ResultListBand(QMainWindow& window, ResultListHost& host, Platform& platform)
    : QObject(&window), m_window(window), m_host(host), m_platform(platform) {
    m_quiet = new QTimer(this);
    m_quiet->setSingleShot(true);
    m_quiet->setTimerType(Qt::PreciseTimer); // a pause the user feels: never 5 % early or late
    m_quiet->setInterval(kQuietMs);
    connect(m_quiet, &QTimer::timeout, this, [this] { guard([this] { start(); }); });
    m_slices = new QTimer(this);
    // With an interval of 0 the timer fires whenever the event loop has dealt with its pending
    // events, which lets typing and painting in between slices.
    m_slices->setInterval(0);
    connect(m_slices, &QTimer::timeout, this, [this] { guard([this] { slice(); }); });
}

ResultListBand::~ResultListBand() {
    // The model points into the list: it goes first.
    if (m_model)
        m_model->setList(nullptr, nullptr);
}

// Timer slots, row clicks, the copy action and the handled key presses run their work through
// here.
bool ResultListBand::guard(const std::function<void()>& body) {
    return runGuarded(m_platform, &m_window, body);
}

void ResultListBand::build() {
    m_band = new QDockWidget(&m_window);
    m_band->setObjectName(QStringLiteral("ListeBand"));
    m_band->setFeatures(QDockWidget::NoDockWidgetFeatures);
    m_band->setAllowedAreas(Qt::BottomDockWidgetArea);
    // An empty widget as title bar leaves the dock without a visible one.
    m_band->setTitleBarWidget(new QWidget(m_band));
    m_band->setAccessibleName(QStringLiteral("Bande de la liste des résultats"));
    auto* inside = new QWidget(m_band);
    auto* layout = new QVBoxLayout(inside);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    m_summary = new QLabel(inside);
    m_summary->setObjectName(QStringLiteral("ListeResume"));
    m_summary->setContentsMargins(3, 1, 3, 1);
    layout->addWidget(m_summary);
    // Sets m_view and m_model, which the rest of build connects to.
    buildView(inside);
    layout->addWidget(m_view, 1);
    m_band->setWidget(inside);

    m_menu = new QMenu(m_view);
    m_menu->setFont(m_window.font());
    QAction* copy = m_menu->addAction(QStringLiteral("Copier la liste"));
    copy->setObjectName(QStringLiteral("CopierListe"));
    connect(copy, &QAction::triggered, this, [this] { guard([this] { copyRows(); }); });
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_menu->popup(m_view->viewport()->mapToGlobal(at)); });
    // A click shows the result and leaves the focus in the list, so the arrow keys still move
    // there; a double click also moves the focus to the pane.
    connect(m_view, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& i) { guard([&] { openRow(i.row(), false); }); });
    connect(m_view, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { guard([&] { openRow(i.row(), true); }); });

    // The window's key preview and menu shortcuts first, then this band's own keys, which an
    // event filter installed later sees before them.
    m_host.previewKeysOf(m_view);
    m_view->installEventFilter(this);
    m_window.addDockWidget(Qt::BottomDockWidgetArea, m_band);
    m_window.resizeDocks({m_band}, {kBandLines * m_window.fontMetrics().lineSpacing() + 12},
                         Qt::Vertical);
    placeBands();
}

void ResultListBand::buildView(QWidget* parent) {
    m_view = new QTableView(parent);
    m_view->setObjectName(QStringLiteral("ListeResultats"));
    m_view->setAccessibleName(QStringLiteral("Liste des résultats"));
    m_model = new ResultListModel(m_view);
    m_view->setModel(m_model);
    m_view->setItemDelegate(new ResultTextDelegate(m_view));
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setTabKeyNavigation(false); // Tab leaves the list, as it leaves every control
    m_view->setWordWrap(false);
    m_view->setShowGrid(false);
    m_view->setCornerButtonEnabled(false);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One fixed height for the rows spares the view from measuring their contents, which matters
    // for long lists.
    m_view->verticalHeader()->setDefaultSectionSize(m_window.fontMetrics().lineSpacing() + 4);
    QHeaderView* header = m_view->horizontalHeader();
    header->setHighlightSections(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(ResultListModel::Text, QHeaderView::Stretch);
    const int digit = m_window.fontMetrics().horizontalAdvance(QLatin1Char('0'));
    header->resizeSection(ResultListModel::Line, 7 * digit);
    header->resizeSection(ResultListModel::Code, 11 * digit);
    header->resizeSection(ResultListModel::Tariff, 9 * digit);
}

// Called when the band is built or shown and when the card changes. Before the band is built it
// does nothing; without a card it sets the Tab order and leaves the layout as it is.
void ResultListBand::placeBands() {
    if (!m_band)
        return;
    m_host.placeInTabOrder(m_view);
    QDockWidget* card = m_host.cardBand();
    if (!card)
        return;
    // The card on the left, the list on the right, in the height the card had alone.
    if (m_window.dockWidgetArea(card) == Qt::BottomDockWidgetArea)
        m_window.splitDockWidget(card, m_band, Qt::Horizontal);
    // Half the width each, once the window has laid the bands out (it may not be shown yet).
    QTimer::singleShot(0, this, [this, card] {
        if (!card->isVisible() || !m_band->isVisible())
            return;
        // The second width is the remainder, so an odd width loses no pixel: 1001 gives 500 and
        // 501.
        const int half = m_window.width() / 2;
        m_window.resizeDocks({card, m_band}, {half, m_window.width() - half}, Qt::Horizontal);
    });
}

void ResultListBand::setShown(bool shown) {
    if (!shown) {
        if (m_band)
            m_band->hide();
        // Both timers stop before the list goes, so no pending tick rebuilds or advances it while
        // hidden. The index is kept for the next showing.
        m_quiet->stop();
        m_slices->stop();
        if (m_model)
            m_model->setList(nullptr, nullptr);
        m_list.reset();
        return;
    }
    if (!m_band)
        build();
    m_band->show();
    placeBands();
    // Showing the band starts the list at once, without the typing pause, and picks up a search
    // changed while it was hidden.
    start();
}

bool ResultListBand::isShown() const {
    return m_band && m_band->isVisible();
}

void ResultListBand::focusList() {
    if (!m_view)
        return;
    m_view->setFocus(Qt::ShortcutFocusReason);
    markFirstRow();
}

// Does nothing once a row is current, so the call after each slice does not pull the user back to
// the top.
void ResultListBand::markFirstRow() {
    // The first row current, not selected: Enter opens it, Ctrl+C still copies every row.
    if (m_view->hasFocus() && !m_view->currentIndex().isValid() && m_model->rowCount() > 0)
        m_view->selectionModel()->setCurrentIndex(m_model->index(0, 0),
                                                  QItemSelectionModel::NoUpdate);
}

// Old rows vanish at once instead of lingering through the pause. Stopping and restarting the
// timer counts the pause from the last change: with keys at 0 and 100 ms, the list starts at about
// 250 ms. A hidden band just drops its list.
void ResultListBand::searchChanged() {
    m_quiet->stop();
    m_slices->stop();
    if (m_model)
        m_model->setList(nullptr, nullptr);
    m_list.reset();
    if (!isShown())
        return;
    if (m_host.listedSearch().isEmpty()) {
        showSummary();
        return;
    }
    m_summary->setText(QStringLiteral("…"));
    m_quiet->start();
}

void ResultListBand::textReplaced() {
    // The list was made from the index, so it is dropped first.
    searchChanged();
    m_index.reset();
}

void ResultListBand::cardChanged() {
    placeBands();
}

// Made at first use from the host's current text, then shared by the list and goToAct.
ccam::ActIndex& ResultListBand::index() {
    if (!m_index)
        m_index = std::make_unique<ccam::ActIndex>(m_host.listedText().view());
    return *m_index;
}

// Repeats the teardown of searchChanged because setShown also comes straight here, possibly with a
// list still present.
void ResultListBand::start() {
    m_quiet->stop();
    m_slices->stop();
    if (m_model)
        m_model->setList(nullptr, nullptr);
    m_list.reset();
    if (!isShown())
        return;
    // The searched text is kept so that openRow looks for what the rows were made from.
    m_searched = m_host.listedSearch();
    m_options = m_host.listedOptions();
    if (m_searched.isEmpty()) {
        showSummary();
        return;
    }
    // With too many words the notice takes the place of the summary and no list is made.
    if (m_options.allWords) {
        if (const QString notice = tooManyWordsNotice(m_searched); !notice.isEmpty()) {
            m_summary->setText(notice);
            return;
        }
    }
    const TextBuffer& text = m_host.listedText();
    m_list = std::make_unique<results::ResultList>(text, index(), m_searched, m_options);
    // The model gets its own search session, used to find the hits inside the cells it draws.
    m_model->setList(m_list.get(), std::make_shared<SearchSession>(text, m_searched, m_options));
    // The first slice runs directly, so a short list is complete without waiting for a timer tick.
    slice();
}

void ResultListBand::slice() {
    if (!m_list) {
        m_slices->stop();
        return;
    }
    // advance returns true when the list is done. Otherwise the timer is started once and keeps
    // ticking until a later slice finishes.
    if (m_list->advance(QDeadlineTimer(kSliceMs)))
        m_slices->stop();
    else if (!m_slices->isActive())
        m_slices->start();
    // The model announces the new rows first; markFirstRow needs them to exist.
    m_model->update();
    markFirstRow(); // the list has the focus before its rows came
    showSummary();
}

void ResultListBand::showSummary() {
    const QString text = m_list ? m_list->summary() : QString();
    m_summary->setText(text);
    m_view->setAccessibleDescription(text);
}

// Searches from the line's start and returns the first hit that starts on the line, or nothing.
// The session takes the host's current options.
std::optional<Selection> ResultListBand::stepOnLine(qsizetype line, const QString& searched) const {
    const TextBuffer& text = m_host.listedText();
    SearchSession session(text, searched, m_host.listedOptions());
    const qsizetype start = text.lineStart(line);
    const qsizetype end = text.lineEnd(line);
    // The steps from the text's start reach the line at its first occurrence: the one before
    // ends on an earlier line.
    for (qsizetype from = start; from >= 0 && from <= end;) {
        // The limit is one past the line's end, capped at the text's size. For a line from 100 to
        // 120 in a longer text it is 121: a hit starting at 120 counts, one starting later gives
        // nothing. Without a hit the search goes on from resume, until that is negative or past
        // the end.
        const SearchSession::Partial r = session.nextWithin(from, std::min(text.size(), end + 1));
        if (r.found)
            return r.found->start <= end ? r.found : std::nullopt;
        from = r.resume;
    }
    return std::nullopt;
}

void ResultListBand::openRow(int row, bool focusPane) {
    // Enter with no current row arrives here as row -1 and is ignored.
    if (!m_list || row < 0 || row >= m_model->rowCount())
        return;
    if (const std::optional<Selection> found = stepOnLine(m_list->row(row).line, m_searched))
        m_host.showStep(*found, focusPane);
}

// Needs no visible band, since it uses the index and the text rather than the list. A box that
// names no act and a code absent from the text end in the same status message.
void ResultListBand::goToAct() {
    const QString searched = m_host.listedSearch();
    const std::optional<QString> code = results::actCodeOf(searched);
    std::optional<ccam::ActIndex::Unit> act;
    if (code) {
        ccam::ActIndex& acts = index();
        // Runs before the lookup, whether the index was just made here or is already in use by the
        // list.
        acts.complete();
        act = acts.findAct(code->toStdString());
    }
    if (!act) {
        m_host.showListStatus(results::noActText(searched));
        return;
    }
    const TextBuffer& text = m_host.listedText();
    const qsizetype line = text.lineOf(qsizetype(act->block.codeOffset));
    std::optional<Selection> found = stepOnLine(line, searched);
    if (!found) {
        // The options find nothing there (Casse Exacte with the code in small letters): the
        // code itself, or its line.
        const qsizetype start = text.lineStart(line);
        // The last line has no following line, so the text's size closes it. For whole-line and
        // all-words searches the selection runs up to the next line's start, line break included;
        // otherwise it is seven characters from the code's offset.
        const qsizetype next = line + 1 < text.lineCount() ? text.lineStart(line + 1) : text.size();
        found = m_host.listedOptions().wholeLine || m_host.listedOptions().allWords
                    ? Selection{start, next - start}
                    : Selection{qsizetype(act->block.codeOffset), 7};
    }
    m_host.showStep(*found, true);
}

void ResultListBand::copyRows() {
    QList<int> rows;
    for (const QModelIndex& i : m_view->selectionModel()->selectedRows())
        rows << i.row();
    // Qt promises no order for selected rows; sorting copies them as they stand on screen.
    std::sort(rows.begin(), rows.end());
    // With nothing selected the rows listed so far are copied, which may be part of the result
    // while slices are still running.
    if (rows.isEmpty())
        for (int r = 0; r < m_model->rowCount(); ++r)
            rows << r;
    m_platform.setClipboardText(m_model->copiedText(rows));
}

bool ResultListBand::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_view)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Ctrl+C copies the list's rows here, not the pane's selection.
        auto* ke = static_cast<QKeyEvent*>(event);
        if (isCopyKey(ke)) {
            // Accepting the override tells Qt not to fire a shortcut for this key; it then comes
            // back as the KeyPress below, which does the copying.
            ke->accept();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (isCopyKey(ke)) {
            guard([this] { copyRows(); });
            return true;
        }
        if (isEnter(ke)) {
            guard([this] { openRow(m_view->currentIndex().row(), true); });
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
