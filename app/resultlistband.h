#pragma once

#include "ccam/actindex.h"
#include "results/resultlist.h"
#include "search/search.h"

#include <QObject>

#include <memory>
#include <optional>

class Platform;
class QDockWidget;
class QLabel;
class QMainWindow;
class QMenu;
class QTableView;
class QTimer;
class QWidget;
class ResultListHost;
class ResultListModel;

/// The band of the result list under the nomenclature pane, and what it does: made when first
/// shown, beside the card's band; recomputed after a pause in the typing, a slice at a time
/// between the window's events; a row selected in the pane as a search step reaching it would
/// select it; its rows copied; and « Aller à l'acte ». Owned by the main window.
class ResultListBand : public QObject {
public:
    ResultListBand(QMainWindow& window, ResultListHost& host, Platform& platform);
    ~ResultListBand() override;

    /// Shows or hides the band (made at its first showing).
    void setShown(bool shown);
    bool isShown() const;
    /// Gives the list the focus, on its current row (the first when none).
    void focusList();
    /// The search box or an option changed: the list empties, and is made again after a pause.
    void searchChanged();
    /// The pane holds a new text: what was read of the old one is dropped.
    void textReplaced();
    /// The card's band was shown or hidden: the two bands share the space again.
    void cardChanged();
    /// « Aller à l'acte »: the pane goes to the own row of the act the box names.
    void goToAct();

    /// The band's widgets, once made.
    QDockWidget* band() const { return m_band; }
    QTableView* view() const { return m_view; }
    QLabel* summary() const { return m_summary; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void buildView(QWidget* parent);
    void placeBands();
    ccam::ActIndex& index();
    void start();
    void slice();
    void showSummary();
    void markFirstRow();
    void openRow(int row, bool focusPane);
    /// The selection a search step for `searched` gives on `line`, if it finds anything there.
    std::optional<Selection> stepOnLine(qsizetype line, const QString& searched) const;
    void copyRows();
    bool guard(const std::function<void()>& body);

    QMainWindow& m_window;
    ResultListHost& m_host;
    Platform& m_platform;
    QDockWidget* m_band = nullptr;
    QLabel* m_summary = nullptr;
    QTableView* m_view = nullptr;
    ResultListModel* m_model = nullptr;
    QMenu* m_menu = nullptr;
    QTimer* m_quiet = nullptr;               // the pause after a change
    QTimer* m_slices = nullptr;              // the list's slices, until it is done
    std::unique_ptr<ccam::ActIndex> m_index; // of the pane's text, once needed
    std::unique_ptr<results::ResultList> m_list;
    QString m_searched; // what the list was made for
    SearchOptions m_options;
};
