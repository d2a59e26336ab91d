#pragma once

#include "comparesource.h"
#include "loadedfiles.h"
#include "platform.h"
#include "resultlisthost.h"
#include "search/search.h"

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QDockWidget;
class ActCardView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QStatusBar;
class QTimer;
class QToolBar;
class QToolButton;
class CompareWindow;
class ReportLink;
class ActCardController;
class OldListPane;
class NomenclaturePane;
class WindowPlacement;
class PaneSplitter;
class ResultListBand;
class OccurrenceCounter;
class SearchSession;
class PaneRead;
class ReadNotice;
class TextBuffer;
struct SearchOptions;

/// The one window: builds the design, owns every control and binds events to handlers.
/// The handlers keep the names of their source and event; each ignores its sender.
class TForm1 : public QMainWindow, public ResultListHost {
    Q_OBJECT
    /// Whether a pane's file is being read off the window's thread.
    Q_PROPERTY(bool reading READ isReading)
public:
    /// Builds the window and runs the start-up steps; `ini` names the settings file
    /// (empty: the one beside the executable).
    explicit TForm1(Platform& platform, QString ini = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    // The design's controls, actions and components are public, as the design publishes them
    // (the tests drive them); the window's own state is private.

    // Controls of the design.
    QToolBar* ToolBar1 = nullptr;
    QLabel* Panel1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QToolButton* btnChercher = nullptr;
    QCheckBox* chk_word = nullptr;
    QCheckBox* chk_match = nullptr;
    QCheckBox* chk_ligne = nullptr;
    QCheckBox* chk_clip = nullptr;
    /// "Sans accents": letters match whatever their accents.
    QCheckBox* chk_accents = nullptr;
    /// "Tous les mots": the box of the action TousLesMots.
    QCheckBox* chk_tousmots = nullptr;
    /// The old list, reached through its interface; its widget is Memo1->listWidget().
    OldListPane* Memo1 = nullptr;
    PaneSplitter* Splitter1 = nullptr;
    NomenclaturePane* RichEdit1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanel = nullptr;
    /// The status bar's second section, at the right: the occurrence counter.
    QLabel* StatusCounter = nullptr;
    QTimer* Timer1 = nullptr;
    /// The band of the act's card under the nomenclature pane, and the card (made when the card
    /// is first shown).
    QDockWidget* FicheBand = nullptr;
    ActCardView* Fiche = nullptr;
    QMenu* PopupMenu1 = nullptr;
    /// The hidden undo snapshot: a plain list of lines.
    QStringList Memo2;
    /// The one file dialog's state, kept across both open commands.
    OpenDialogState OpenDialog1;

    // Actions, and the menu items that are not an action's own.
    QAction* Copier = nullptr;
    QAction* Chercher = nullptr;
    QAction* CasseExacte = nullptr;
    QAction* Quitter = nullptr;
    QAction* EnAvant = nullptr;
    QAction* Aide = nullptr;
    QAction* Apropos = nullptr;
    QAction* LigneMot = nullptr;
    QAction* Download = nullptr;
    QAction* FileOpen = nullptr;
    QAction* FileOPEN_old = nullptr;
    QAction* Ouvrir1 = nullptr;
    QAction* Annuler1 = nullptr;
    QAction* MotExact1 = nullptr;
    QAction* Comparer = nullptr;
    QAction* OccurrencePrecedente = nullptr;
    /// "Tous les mots": a line holding every word of the search text is found.
    QAction* TousLesMots = nullptr;
    /// "Sans accents" in the Edition menu, in step with its box.
    QAction* SansAccents = nullptr;
    /// "Fiche de l'acte": the band under the nomenclature pane showing the caret's act.
    QAction* FicheActe = nullptr;
    /// "Revue par acte": a double-click on an act's code line reviews the act's whole block.
    QAction* RevueParActe = nullptr;
    /// "Revoir la ligne": the review a double-click makes, at the old list's caret.
    QAction* RevoirLigne = nullptr;
    /// "Tailles des volets par défaut": the old list and the nomenclature as designed.
    QAction* PanesParDefaut = nullptr;
    /// "Liste des résultats": the band listing every line the search box's text is on.
    QAction* ListeResultats = nullptr;
    /// "Aller à la liste des résultats": the focus to the list, shown if hidden.
    QAction* AllerListe = nullptr;
    /// "Aller à l'acte": the pane to the own row of the act the search box names.
    QAction* AllerActe = nullptr;

    // Handlers.
    void FormCreate(QObject* Sender);
    /// Stores placement and options; false when a write failed and the window must stay open.
    bool FormClose(QObject* Sender);
    void FormKeyPress(QObject* Sender, QChar& Key);
    void Timer1Timer(QObject* Sender);
    void RichEdit1SelectionChange(QObject* Sender);
    void Memo1DblClick(QObject* Sender);
    void Annuler1Click(QObject* Sender);
    void RevoirLigneExecute(QObject* Sender);
    void PanesParDefautExecute(QObject* Sender);
    void MotExact1Click(QObject* Sender);
    void ChercherExecute(QObject* Sender);
    void OccurrencePrecedenteExecute(QObject* Sender);
    void TousLesMotsExecute(QObject* Sender);
    void SansAccentsExecute(QObject* Sender);
    /// Shows or hides the act's card as the action's check state says.
    void FicheActeExecute(QObject* Sender);
    /// The result list's commands (the band is resultlistband.cpp's).
    void ListeResultatsExecute(QObject* Sender);
    void AllerListeExecute(QObject* Sender);
    void AllerActeExecute(QObject* Sender);
    void CopierExecute(QObject* Sender);
    void CasseExacteExecute(QObject* Sender);
    void QuitterExecute(QObject* Sender);
    void EnAvantExecute(QObject* Sender);
    void AideExecute(QObject* Sender);
    void AproposExecute(QObject* Sender);
    void LigneMotExecute(QObject* Sender);
    void DownloadExecute(QObject* Sender);
    void FileOpenExecute(QObject* Sender);
    void FileOPEN_oldExecute(QObject* Sender);
    /// Opens the comparison report, or raises it and compares again.
    void ComparerExecute(QObject* Sender);

    /// The settings file this window reads and writes.
    QString iniFile() const;
    /// What the panes were last loaded from.
    const LoadedFiles& loadedFiles() const { return m_files; }
    /// The comparison report, once opened (owned by this window), else nullptr.
    CompareWindow* compareReport() const;
    /// Comes forward with `code` in the search box and the pane focused, the act's row `row` of
    /// the pane's text selected: what the report asks for a line.
    void selectAct(const QString& code, std::optional<compare::RowSpan> row);

    // What the result list reads and asks of the window.
    const TextBuffer& listedText() const override;
    QString listedSearch() const override;
    SearchOptions listedOptions() const override;
    void showStep(const Selection& found, bool focusPane) override;
    void showListStatus(const QString& text) override;
    void previewKeysOf(QWidget* list) override;
    void placeInTabOrder(QWidget* list) override;
    QDockWidget* cardBand() const override { return FicheBand; }
    /// The result list's band and its controller.
    ResultListBand* resultList() const { return m_results; }
    /// The reads of the nomenclature and of the old list (a large workbook is read off the
    /// window's thread).
    PaneRead& nomenclatureRead() const { return *m_nomenclatureRead; }
    PaneRead& oldListRead() const { return *m_oldListRead; }
    bool isReading() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend struct CommandTable;
    void buildDesign();
    void buildToolBar();
    void buildOptionBoxes();
    void buildPanes();
    void buildStatusBar();
    void showSettingsPlace(const QString& executable, const QString& ini);
    void rememberFile(const QString& section, const QString& name);
    void buildCommands();
    void connectEvents();
    /// Runs a handler's body; an error ends it and is shown in the error box.
    bool guard(const std::function<void()>& body);
    /// Reads the file into the nomenclature pane, then runs `then`: at once, or once read when
    /// the read is expected to be slow (an error then shown in the error box).
    void loadNomenclature(const QString& name, const std::function<void()>& then);
    void installNomenclature(TextBuffer text, const QString& name);
    /// Opens a file in the pane and stores its path: the open commands and a dropped file.
    void openNomenclature(const QString& name);
    void openOldList(const QString& name);
    /// As loadNomenclature, for the old list; `then` is given the list's text.
    void loadOldList(const QString& name, const std::function<void(const QString&)>& then);
    /// Keeps the old list just loaded for the comparison report and the card.
    void keepLoadedOldList(const QString& name);
    bool isMenuShortcut(const QKeyEvent* event) const;
    SearchOptions searchOptions() const;
    /// One step forwards or backwards, with the counter and the marks of the occurrences.
    void searchStepFrom(bool backwards);
    /// The counter made for the search box's text and options, made anew when they changed.
    OccurrenceCounter& currentCounter(const QString& text, SearchOptions options);
    /// The pane's marks of the occurrences of `session`, unless they stand already.
    void markOccurrences(const std::shared_ptr<SearchSession>& session);
    /// The counter's text for the last step, with what the count knows so far.
    void showStepCount();
    /// Counts on for a moment between the window's events.
    void countSlice();
    void showCounter(const QString& text);
    /// Empties the counter and takes the marks away.
    void forgetOccurrences();

    // The act's card: its band (design.cpp), a click on a code in it (that code searched in the
    // pane, from its own act).
    void buildCardBand();
    void searchCitedCode(const QString& code);

    Platform& m_platform;
    QString m_ini;
    LoadedFiles m_files;
    std::unique_ptr<ReportLink> m_report; // the report's side of this window
    WindowPlacement* m_position = nullptr;
    QList<QWidget*> m_controls;                   // the controls whose keys the window previews
    bool m_shown = false;                         // the window has been shown once
    std::unique_ptr<OccurrenceCounter> m_counter; // of the last search text and options
    std::shared_ptr<SearchSession> m_marks;       // finds the occurrences on screen
    QTimer* m_countSlices = nullptr;              // the counter's slices, until it is done
    std::optional<Selection> m_lastStep;          // what the last step selected, if anything
    bool m_lastStepBackwards = false;
    bool m_stepToAnnounce = false; // the last step's count is still to be read out
    QString m_reviewTitle;         // the title of the review whose search is under way
    // The clipboard watch's last paste left the search box empty, and neither the clipboard
    // nor Escape has come since: pasting the same text again would change nothing.
    bool m_clipboardSpent = false;
    ActCardController* m_card = nullptr; // the card's logic, owned by this window
    ResultListBand* m_results = nullptr; // the result list, owned as a child
    // Check marks of the two menu items that no command ever sets.
    const bool m_matchCaseMark = false;
    const bool m_wholeWordMark = false;
    // Last: their threads are ended and joined first, while everything they install into lives.
    std::unique_ptr<ReadNotice> m_readNotice;
    std::unique_ptr<PaneRead> m_nomenclatureRead;
    std::unique_ptr<PaneRead> m_oldListRead;
};
