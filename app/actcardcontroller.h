#pragma once

#include <QByteArray>
#include <QObject>
#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>

class ActCardView;
class NomenclaturePane;
class Platform;
class QTimer;
class QWidget;
struct LoadedFiles;
namespace ccam {
class ActIndex;
}

/// The logic of the main window's act card: the act index of the nomenclature pane's text made
/// a part at a time between the window's events while the card is shown, the card of the act
/// that holds the pane's caret, the old list's index for the card's old tariffs. The window
/// builds the band and the card widget and tells the controller what happened.
class ActCardController : public QObject {
public:
    /// `window` owns the controller and shows the errors of its turns.
    ActCardController(const NomenclaturePane& pane, const LoadedFiles& files, Platform& platform,
                      QWidget& window);
    ~ActCardController() override;

    /// Shows the cards in `card` from now on, and indexes the pane's text (anew).
    void show(ActCardView& card);
    /// No more cards: the indexes go.
    void hide();
    bool shown() const { return m_card != nullptr; }
    /// The pane holds a new text: the index starts again (nothing while the card is hidden).
    void textReplaced();
    /// The pane's text is about to be replaced: the index, which reads it, goes.
    void forgetIndex();
    /// The old list was loaded again: its tariffs change on the card.
    void oldListChanged();
    /// Shows the card of the act that holds the pane's caret.
    void showCardOfCaret();
    /// Where a search for `code`, cited in the card, starts so that its first step finds the act
    /// itself rather than a note citing it: the line break before the act's own row when the
    /// index knows the act, else the text's start (start and length of the selection).
    std::pair<qsizetype, qsizetype> searchStartFor(const QString& code) const;

private:
    void startIndex();
    void indexSomeMore();
    /// The old list's index, made again when the list loaded from its file changed.
    const ccam::ActIndex* oldListIndex();

    const NomenclaturePane& m_pane;
    const LoadedFiles& m_files;
    Platform& m_platform;
    QWidget& m_window;
    ActCardView* m_card = nullptr;              // while shown
    std::unique_ptr<ccam::ActIndex> m_actIndex; // of the pane's text, while the card is shown
    QTimer* m_indexTimer = nullptr;             // the index's next part
    bool m_cardWaits = false;                   // the caret's act lies beyond what is indexed
    std::optional<std::size_t> m_cardUnit;      // the start of what the card shows
    std::unique_ptr<ccam::ActIndex> m_oldIndex; // of m_oldIndexed
    QByteArray m_oldIndexed;                    // the loaded old list m_oldIndex reads
};
