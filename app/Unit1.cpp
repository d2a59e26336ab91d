#include "Unit1.h"

#include "accessibility.h"
#include "actcardview.h"
#include "comparewindow.h"
#include "errorguard.h"
#include "filedrop.h"

#include "actcardcontroller.h"
#include "constants.h"
#include "controls.h"
#include "paneread.h"
#include "panesplitter.h"
#include "readnotice.h"
#include "reportlink.h"
#include "resultlistband.h"
#include "review/review.h"
#include "search/caretreadout.h"
#include "search/counter.h"
#include "search/search.h"
#include "search/searchstep.h"
#include "settings/FonctionsINI.h"
#include "system/os.h"
#include "text/inputrules.h"
#include "text/textload.h"
#include "text/usererror.h"
#include "view/nomenclatureview.h"
#include "view/pane.h"
#include "windowplacement.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

namespace {

// How long the occurrence counter counts with a step, and in each slice afterwards.
constexpr int kCountAtOnceMs = 20;
constexpr int kCountSliceMs = 15;

// "Exists" for the start-up steps: an existing regular file (an empty name never is).
bool fileExists(const QString& name) {
    return !name.isEmpty() && QFileInfo(name).isFile();
}

bool isShiftEnter(const QKeyEvent* event) {
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
           (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
}

} // namespace

TForm1::TForm1(Platform& platform, QString ini, QWidget* parent)
    : QMainWindow(parent), m_platform(platform), m_ini(std::move(ini)) {
    buildCommands();
    buildDesign();
    m_report = std::make_unique<ReportLink>(*this, m_platform, m_files, *Memo1, *RichEdit1);
    m_card = new ActCardController(*RichEdit1, m_files, m_platform, *this);
    m_results = new ResultListBand(*this, *this, m_platform);
    m_readNotice = std::make_unique<ReadNotice>(StatusPanel);
    const auto guarded = [this](const std::function<void()>& body) { return guard(body); };
    m_nomenclatureRead = std::make_unique<PaneRead>(*m_readNotice, guarded);
    m_oldListRead = std::make_unique<PaneRead>(*m_readNotice, guarded);
    connectEvents();
    // The timer counts from the moment the window is built.
    Timer1->start();
    guard([this] { FormCreate(this); });
}

TForm1::~TForm1() {
    m_nomenclatureRead.reset();
    m_oldListRead.reset();
    for (QWidget* w : std::as_const(m_controls))
        w->removeEventFilter(this);
}

bool TForm1::isReading() const {
    return m_nomenclatureRead->isReading() || m_oldListRead->isReading();
}

CompareWindow* TForm1::compareReport() const {
    return m_report->window();
}

void TForm1::selectAct(const QString& code, std::optional<compare::RowSpan> row) {
    Edit1->setText(code);
    raise();
    activateWindow();
    RichEdit1->giveFocus();
    if (row)
        RichEdit1->setSelection(qsizetype(row->start), qsizetype(row->end - row->start));
}

void TForm1::ComparerExecute(QObject*) {
    m_report->open(iniFile());
}

QString TForm1::iniFile() const {
    return m_ini.isEmpty() ? FonctionsINI::FichierINI() : m_ini;
}

void TForm1::connectEvents() {
    connect(Timer1, &QTimer::timeout, this, [this] { guard([this] { Timer1Timer(Timer1); }); });
    m_countSlices = new QTimer(this);
    m_countSlices->setInterval(0);
    connect(m_countSlices, &QTimer::timeout, this, [this] { guard([this] { countSlice(); }); });
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            [this] { m_clipboardSpent = false; });
    RichEdit1->setSelectionChangedHandler(
        [this] { guard([this] { RichEdit1SelectionChange(nullptr); }); });
    Memo1->setDoubleClickHandler([this] { guard([this] { Memo1DblClick(Memo1->listWidget()); }); });
    // A file dropped on the old list opens there, anywhere else in the nomenclature pane.
    new FileDrop(this, static_cast<OldListMemo*>(Memo1->listWidget())->viewport(),
                 [this](const QString& file, bool oldList) {
                     guard([&] { oldList ? openOldList(file) : openNomenclature(file); });
                 });
    // A box set to a state other than the action's counts as a click on it.
    for (const auto& [box, action] :
         {std::pair{chk_ligne, LigneMot}, std::pair{chk_accents, SansAccents},
          std::pair{chk_tousmots, TousLesMots}})
        connect(box, &QCheckBox::toggled, this, [action](bool checked) {
            if (checked != action->isChecked())
                action->trigger();
        });

    // A new search text or option makes the counter and the marks stale.
    connect(Edit1, &QLineEdit::textChanged, this, [this] { forgetOccurrences(); });
    for (QCheckBox* c : {chk_word, chk_match, chk_ligne, chk_accents, chk_tousmots})
        connect(c, &QCheckBox::toggled, this, [this] { forgetOccurrences(); });
    // After the card's own handler: the two bands share the space again.
    connect(FicheActe, &QAction::triggered, this, [this] { m_results->cardChanged(); });

    m_controls = {Edit1,       chk_word,     chk_match,           chk_ligne,          chk_clip,
                  chk_accents, chk_tousmots, RichEdit1->widget(), Memo1->listWidget()};
    for (QWidget* w : std::as_const(m_controls))
        w->installEventFilter(this);
}

bool TForm1::isMenuShortcut(const QKeyEvent* event) const {
    const QKeySequence keys(event->keyCombination());
    const QList<QMenu*> menus = menuBar()->findChildren<QMenu*>();
    for (const QMenu* menu : menus)
        for (const QAction* a : menu->actions())
            if (!a->shortcut().isEmpty() && a->shortcut() == keys)
                return true;
    return false;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (!m_controls.contains(static_cast<QWidget*>(watched)))
        return QMainWindow::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // The menus' keys belong to the menus, also in the fields that would take them.
        auto* ke = static_cast<QKeyEvent*>(event);
        if (isMenuShortcut(ke)) {
            ke->ignore();
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        // Key preview: the window sees each typed character before the control does.
        auto* ke = static_cast<QKeyEvent*>(event);
        // The card's own keys (Enter on a link, Ctrl+Tab between links) are not the window's.
        if (watched == Fiche && Fiche->takesKey(ke))
            return QMainWindow::eventFilter(watched, event);
        // Shift+Enter (the keypad's too) steps back wherever Enter steps forward, instead of
        // the Enter of the key preview; in the old list it stays a line break.
        if (watched != Memo1->listWidget() && isShiftEnter(ke)) {
            guard([this] { OccurrencePrecedenteExecute(nullptr); });
            return true;
        }
        if (!ke->text().isEmpty()) {
            QChar key = ke->text().front();
            guard([&] { FormKeyPress(watched, key); });
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TForm1::guard(const std::function<void()>& body) {
    return runGuarded(m_platform, this, body);
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    m_shown = true;
}

void TForm1::closeEvent(QCloseEvent* event) {
    bool done = false;
    guard([&] { done = FormClose(this); });
    if (!done) {
        event->ignore();
        return;
    }
    event->accept();
    // The reads under way are wanted no more; their threads end at their next piece of input.
    m_nomenclatureRead->cancel();
    m_oldListRead->cancel();
    m_platform.quit();
}

// ---------------------------------------------------------------------------------------------
// Start-up, files and shutdown

void TForm1::FormCreate(QObject*) {
    using namespace FonctionsINI;
    const QString ini = iniFile();
    LirePosition(*m_position, ini);
    chk_word->setChecked(
        LireBoolINI(QStringLiteral("OPTIONS"), QStringLiteral("WORD"), false, ini));
    chk_match->setChecked(
        LireBoolINI(QStringLiteral("OPTIONS"), QStringLiteral("MATCH"), false, ini));
    chk_ligne->setChecked(
        LireBoolINI(QStringLiteral("OPTIONS"), QStringLiteral("LIGNE"), true, ini));
    chk_clip->setChecked(
        LireBoolINI(QStringLiteral("OPTIONS"), QStringLiteral("AUTOCLIP"), true, ini));
    chk_accents->setChecked(
        LireBoolINI(QStringLiteral("OPTIONS"), QStringLiteral("ACCENTS"), false, ini));
    chk_tousmots->setChecked(
        LireBoolINI(QStringLiteral("OPTIONS"), QStringLiteral("TOUSMOTS"), false, ini));
    FicheActe->setChecked(
        LireBoolINI(QStringLiteral("OPTIONS"), QStringLiteral("FICHE"), false, ini));
    RevueParActe->setChecked(
        LireBoolINI(QStringLiteral("OPTIONS"), QStringLiteral("REVUEACTE"), false, ini));
    if (FicheActe->isChecked())
        FicheActeExecute(nullptr);
    ListeResultats->setChecked(
        LireBoolINI(QStringLiteral("OPTIONS"), QStringLiteral("RESULTATS"), false, ini));
    if (ListeResultats->isChecked())
        ListeResultatsExecute(nullptr);

    if (m_ini.isEmpty())
        showSettingsPlace(QCoreApplication::applicationFilePath(), ini);

    const QString nomenclature = LireINI(QStringLiteral("FICHIER"), QStringLiteral("OUVRIR"),
                                         constants::kDefaultNomenclature, ini);
    if (fileExists(nomenclature)) {
        loadNomenclature(nomenclature, {});
    } else {
        m_platform.notice(this, nomenclature + QStringLiteral(" non trouvé!"));
        FileOpenExecute(nullptr);
    }

    const QString oldList =
        LireINI(QStringLiteral("LISTE"), QStringLiteral("OUVRIR"), constants::kDefaultOldList, ini);
    if (fileExists(oldList)) {
        // Read once: a workbook's list is decoded once, and the pane and its undo snapshot
        // hold the same text even if the file changes meanwhile.
        loadOldList(oldList, [this](const QString& list) { Memo2 = review::linesOf(list); });
    } else {
        m_platform.notice(this, oldList + QStringLiteral(" non trouvé!"));
        FileOPEN_oldExecute(nullptr);
    }
}

bool TForm1::FormClose(QObject*) {
    using namespace FonctionsINI;
    const QString ini = iniFile();
    SauverPosition(*m_position, ini);
    EcrireBoolINI(QStringLiteral("OPTIONS"), QStringLiteral("WORD"), chk_word->isChecked(), ini);
    EcrireBoolINI(QStringLiteral("OPTIONS"), QStringLiteral("MATCH"), chk_match->isChecked(), ini);
    EcrireBoolINI(QStringLiteral("OPTIONS"), QStringLiteral("LIGNE"), chk_ligne->isChecked(), ini);
    EcrireBoolINI(QStringLiteral("OPTIONS"), QStringLiteral("AUTOCLIP"), chk_clip->isChecked(),
                  ini);
    EcrireBoolINI(QStringLiteral("OPTIONS"), QStringLiteral("ACCENTS"), chk_accents->isChecked(),
                  ini);
    EcrireBoolINI(QStringLiteral("OPTIONS"), QStringLiteral("TOUSMOTS"), chk_tousmots->isChecked(),
                  ini);
    EcrireBoolINI(QStringLiteral("OPTIONS"), QStringLiteral("FICHE"), FicheActe->isChecked(), ini);
    EcrireBoolINI(QStringLiteral("OPTIONS"), QStringLiteral("REVUEACTE"), RevueParActe->isChecked(),
                  ini);
    EcrireBoolINI(QStringLiteral("OPTIONS"), QStringLiteral("RESULTATS"),
                  ListeResultats->isChecked(), ini);
    m_report->storeSettings(ini);
    return true;
}

void TForm1::loadNomenclature(const QString& name, const std::function<void()>& then) {
    m_nomenclatureRead->read(name, {}, [this, name, then](TextBuffer text) {
        installNomenclature(std::move(text), name);
        if (then)
            then();
    });
}

void TForm1::installNomenclature(TextBuffer text, const QString& name) {
    forgetOccurrences();   // they point into the text being replaced
    m_card->forgetIndex(); // so does the act index
    RichEdit1->setText(std::move(text));
    m_results->textReplaced();
    m_files.nomenclature = name;
    m_card->textReplaced();
}

void TForm1::loadOldList(const QString& name, const std::function<void(const QString&)>& then) {
    // The file's size and its lines are checked while it is read, before the pane takes
    // anything: the pane lays out every line, and a few million lines take gigabytes.
    m_oldListRead->read(name, review::listCapacity(), [this, name, then](TextBuffer loaded) {
        const QString list = review::listText(loaded);
        Memo1->replaceText(list);
        keepLoadedOldList(name);
        then(list);
    });
}

void TForm1::keepLoadedOldList(const QString& name) {
    m_files.oldList = name;
    m_files.oldListAsLoaded = cp1252::encodeLossy(Memo1->text());
    // The card's old tariffs come from this list.
    m_card->oldListChanged();
}

void TForm1::FileOpenExecute(QObject*) {
    OpenDialog1.title = QStringLiteral("Ouvrir un fichier CCAM");
    if (!m_platform.openFile(this, OpenDialog1))
        return;
    openNomenclature(OpenDialog1.fileName);
}

void TForm1::FileOPEN_oldExecute(QObject*) {
    OpenDialog1.title = QStringLiteral("Ouvrir l'ancien fichier CCAM à comparer");
    if (!m_platform.openFile(this, OpenDialog1))
        return;
    openOldList(OpenDialog1.fileName);
}

// The path is stored once the file is read, never for a read that failed or was cancelled.
void TForm1::openNomenclature(const QString& name) {
    loadNomenclature(name, [this, name] { rememberFile(QStringLiteral("FICHIER"), name); });
}

void TForm1::openOldList(const QString& name) {
    loadOldList(name,
                [this, name](const QString&) { rememberFile(QStringLiteral("LISTE"), name); });
}

void TForm1::rememberFile(const QString& section, const QString& name) {
    // Stored as the system writes paths (C:\Users\...\CCAM.TXT on Windows), in a form the
    // settings file's text holds: a name it would store mangled is never stored.
    const QString shown = QDir::toNativeSeparators(name);
    const QString stored = os::storablePath(shown);
    if (stored.isEmpty()) {
        m_platform.notice(this, QStringLiteral("Le nom « %1 » a des caractères que le fichier de "
                                               "réglages ne peut pas enregistrer : il ne sera pas "
                                               "rouvert au prochain démarrage. Renommez le fichier "
                                               "ou son dossier pour qu'il le soit.")
                                    .arg(shown));
        return;
    }
    FonctionsINI::EcrireINI(section, QStringLiteral("OUVRIR"), stored, iniFile());
}

// ---------------------------------------------------------------------------------------------
// Search, search keys, clipboard watch and caret readout

void TForm1::ChercherExecute(QObject*) {
    searchStepFrom(false);
}

void TForm1::OccurrencePrecedenteExecute(QObject*) {
    searchStepFrom(true);
}

void TForm1::TousLesMotsExecute(QObject*) {
    // The action has inverted its own check state; the box shows it without running it again.
    const QSignalBlocker blocker(chk_tousmots);
    chk_tousmots->setChecked(TousLesMots->isChecked());
    forgetOccurrences();
}

void TForm1::SansAccentsExecute(QObject*) {
    const QSignalBlocker blocker(chk_accents);
    chk_accents->setChecked(SansAccents->isChecked());
    forgetOccurrences();
}

SearchOptions TForm1::searchOptions() const {
    return {chk_word->isChecked(), chk_match->isChecked(), chk_ligne->isChecked(),
            chk_accents->isChecked(), chk_tousmots->isChecked()};
}

void TForm1::searchStepFrom(bool backwards) {
    const QString text = Edit1->text();
    const SearchOptions options = searchOptions();
    if (const QString refusal = searchstep::refusal(text, options); !refusal.isEmpty()) {
        m_reviewTitle.clear(); // no step to read it out with
        m_platform.notice(this, refusal);
        if (text.isEmpty())
            Edit1->setFocus();
        return;
    }
    const TextBuffer& pane = RichEdit1->text();
    auto session = std::make_shared<SearchSession>(pane, text, options);
    OccurrenceCounter& counter = currentCounter(text, options);
    const std::optional<Selection> found = searchstep::step(
        *session, counter, {RichEdit1->selectionStart(), RichEdit1->selectionLength()}, backwards);
    m_lastStep = found;
    m_lastStepBackwards = backwards;
    m_stepToAnnounce = true;
    if (!counter.advance(QDeadlineTimer(kCountAtOnceMs)))
        m_countSlices->start();
    if (!found) {
        showStepCount();
        m_platform.beep();
        return;
    }
    RichEdit1->giveFocus();
    RichEdit1->setSelection(found->start, found->length);
    showStepCount();
    markOccurrences(session);
}

OccurrenceCounter& TForm1::currentCounter(const QString& text, SearchOptions options) {
    // The counter's one pass over the text, once per search text and options: what a moment
    // counts is shown with the step, the rest as the pass goes on between the window's events.
    searchstep::keepCounter(m_counter, RichEdit1->text(), text, options);
    return *m_counter;
}

// A step reached from the result list: as a search step that found it.
void TForm1::showStep(const Selection& found, bool focusPane) {
    const QString text = Edit1->text();
    const SearchOptions options = searchOptions();
    OccurrenceCounter& counter = currentCounter(text, options);
    m_lastStep = found;
    m_lastStepBackwards = false;
    if (!counter.advance(QDeadlineTimer(kCountAtOnceMs)))
        m_countSlices->start();
    if (focusPane)
        RichEdit1->giveFocus();
    RichEdit1->setSelection(found.start, found.length);
    showStepCount();
    markOccurrences(std::make_shared<SearchSession>(RichEdit1->text(), text, options));
}

void TForm1::markOccurrences(const std::shared_ptr<SearchSession>& session) {
    if (m_marks)
        return; // the same search text and options: the marks stay
    m_marks = session;
    RichEdit1->setMarkFinder([session](qsizetype from, qsizetype to, NomenclaturePane::Marks& out) {
        std::vector<Selection> found;
        session->occurrencesIn(from, to, found);
        for (const Selection& s : found)
            out.emplace_back(s.start, s.start + s.length);
    });
}

void TForm1::showStepCount() {
    if (!m_counter)
        return;
    const QString text = searchstep::countText(*m_counter, m_lastStep, m_lastStepBackwards);
    showCounter(text);
    // The step is read out once its count is known (the count of a long text may take a few
    // of the window's turns), with the title of the review that started it.
    if (m_stepToAnnounce && !text.contains(u'…')) {
        m_stepToAnnounce = false;
        accessibility::announceInWindow(
            this, RichEdit1->widget(),
            m_reviewTitle.isEmpty() ? text : m_reviewTitle + QStringLiteral(", ") + text);
        m_reviewTitle.clear();
    }
}

void TForm1::countSlice() {
    if (!m_counter || m_counter->advance(QDeadlineTimer(kCountSliceMs)))
        m_countSlices->stop();
    showStepCount();
}

void TForm1::showCounter(const QString& text) {
    StatusCounter->setText(text);
    StatusCounter->setVisible(!text.isEmpty());
}

void TForm1::forgetOccurrences() {
    if (m_results)
        m_results->searchChanged();
    showCounter({});
    m_stepToAnnounce = false;
    m_countSlices->stop();
    m_counter.reset();
    if (m_marks) {
        m_marks.reset();
        RichEdit1->setMarkFinder({});
    }
}

void TForm1::FormKeyPress(QObject*, QChar& Key) {
    if (Key == QChar(13)) {
        ChercherExecute(nullptr);
    } else if (Key == QChar(27)) {
        forgetOccurrences();
        m_clipboardSpent = false;
        Edit1->setFocus();
        Edit1->clear();
        RichEdit1->setSelection(0, 0);
        RichEdit1->scrollToCaret();
    }
}

void TForm1::Timer1Timer(QObject*) {
    // Before the window is first shown nothing can take the focus: the watch waits.
    if (!m_shown || !chk_clip->isChecked() || !Edit1->text().isEmpty())
        return;
    // A clipboard already found to hold nothing to search is not fetched again (it may be
    // large) until it changes or Escape asks for it.
    if (m_clipboardSpent)
        return;
    Edit1->paste();
    Edit1->setText(trimControls(Edit1->text()));
    // A clipboard with no text to search does nothing, so notices never pile up.
    if (Edit1->text().isEmpty()) {
        m_clipboardSpent = true;
        return;
    }
    ChercherExecute(nullptr);
}

void TForm1::RichEdit1SelectionChange(QObject*) {
    StatusPanel->setText(
        caretReadout(RichEdit1->text(), RichEdit1->selectionStart(), RichEdit1->selectionLength()));
    m_card->showCardOfCaret();
}

// ---------------------------------------------------------------------------------------------
// The act's card

void TForm1::FicheActeExecute(QObject*) {
    if (!FicheActe->isChecked()) {
        if (FicheBand)
            FicheBand->hide();
        m_card->hide();
        return;
    }
    if (!FicheBand)
        buildCardBand();
    FicheBand->show();
    // The band takes its height from the pane: the act the caret is on stays in view.
    if (layout())
        layout()->activate();
    RichEdit1->scrollToCaret();
    m_card->show(*Fiche);
}

void TForm1::searchCitedCode(const QString& code) {
    Edit1->setText(code);
    const auto [start, length] = m_card->searchStartFor(code);
    RichEdit1->setSelection(start, length);
    ChercherExecute(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Old-list review and undo

void TForm1::Memo1DblClick(QObject*) {
    OldListPane& list = *Memo1;
    const review::ReviewStep r =
        RevueParActe->isChecked()
            ? review::reviewAct(list.text(), list.selectionStart(), list.selectedText())
            : review::reviewLine(list.text(), list.selectionStart(), list.selectedText());
    Edit1->setText(r.searchText);
    RichEdit1->setSelection(qMin<qsizetype>(1, RichEdit1->length()), 0);
    setWindowTitle(review::windowTitleOf(r.title));
    // The reader is told of the new title: Qt 6.4 sends no event for a window's title.
    QAccessibleEvent titleChange(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&titleChange);
    m_reviewTitle = r.title.simplified();
    Memo2 = r.snapshot;
    list.removeRange(r.removeStart, r.removeLength, r.caret);
    btnChercher->click();
}

void TForm1::RevoirLigneExecute(QObject*) {
    // What a double-click does where the caret is: the word there selected, then reviewed.
    Memo1->selectWordAtCaret();
    Memo1DblClick(Memo1->listWidget());
}

void TForm1::PanesParDefautExecute(QObject*) {
    Splitter1->setSizes({PaneSplitter::kDefaultUpper, 10000});
}

void TForm1::Annuler1Click(QObject*) {
    Memo1->replaceText(review::undoText(Memo2));
}

// ---------------------------------------------------------------------------------------------
// Auxiliary commands

void TForm1::CopierExecute(QObject*) {
    const QString text = RichEdit1->selectedText();
    if (text.isEmpty()) {
        m_platform.notice(this,
                          QStringLiteral("Aucun texte séléctionné à copier dans le presse-papier"));
        return;
    }
    m_platform.setClipboardText(text);
}

void TForm1::QuitterExecute(QObject*) {
    m_platform.quit();
}

void TForm1::CasseExacteExecute(QObject*) {
    chk_match->setChecked(m_matchCaseMark);
}

void TForm1::MotExact1Click(QObject*) {
    chk_word->setChecked(!m_wholeWordMark);
}

void TForm1::LigneMotExecute(QObject*) {
    // The action has inverted its own check state; the box shows it without running it again.
    const QSignalBlocker blocker(chk_ligne);
    chk_ligne->setChecked(LigneMot->isChecked());
}

void TForm1::EnAvantExecute(QObject*) {
    // Changing the flag recreates the native window: keep its exact frame across it.
    const QByteArray geometry = saveGeometry();
    // The report stays open across the hide that comes with it, and follows the flag.
    m_report->ownerRestacking(true);
    setWindowFlag(Qt::WindowStaysOnTopHint, EnAvant->isChecked());
    restoreGeometry(geometry);
    show();
    m_report->ownerRestacking(false);
    m_report->followStaysOnTop(EnAvant->isChecked());
}

void TForm1::AideExecute(QObject*) {
    const QStringList lines = {
        QStringLiteral("Ce programme permet de retrouver rapidement"),
        QStringLiteral("Une occurence (CODE, LIBELLE, TARIF) "),
        QStringLiteral("Dans l'édition CCAM disponible sur le site AMELI"),
        QStringLiteral("Prendre Version pour Excel XLS"),
        QStringLiteral("Et exporter les données au format TEXTE sépéré par des Tabulations"),
        QStringLiteral("Sous le nom CCAM.TXT"),
        QStringLiteral("Qui doit être placé à côté du programme VANTORI.EXE"),
    };
    m_platform.information(this, QStringLiteral("Aide Vantori von Pelmiro 2008 v1"),
                           lines.join(QStringLiteral("\n\n")));
}

void TForm1::AproposExecute(QObject*) {
    m_platform.notice(this,
                      QStringLiteral("Vantori ") + constants::kVersion + QStringLiteral("\n\n") +
                          QStringLiteral("Recherche rapide d'un code, d'un libellé ou d'un tarif "
                                         "dans la CCAM, et revue d'une ancienne liste."));
}

void TForm1::DownloadExecute(QObject*) {
    m_platform.openUrl(constants::downloadAddress());
}
