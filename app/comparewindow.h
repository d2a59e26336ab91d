#pragma once

#include "compare/comparison.h"
#include "compare/reporttable.h"
#include "compare/reportview.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class CompareSource;
class Platform;
class ReportModel;
class ReportFilter;

/// The report of the old list against the new nomenclature: a window of its own, owned by the
/// main window, stacked above it and never modal. It reads the main window through
/// CompareSource only, and owns the texts it compared, the report and its table.
class CompareWindow : public QWidget {
    Q_OBJECT
public:
    /// `owner` is the main window: the report closes when it is hidden, and stacks above it.
    CompareWindow(CompareSource& source, Platform& platform, QWidget& owner);
    ~CompareWindow() override;

    /// Compares the main window's two panes as they stand now and shows the result.
    void refresh();
    /// Writes the lines the table shows to `path`: a PDF for ".pdf", else CSV. Raises UserError.
    /// A PDF of many lines shows a progress box; stopped there, it writes nothing.
    void exportTo(const QString& path);
    /// Lines from which a PDF export shows its progress box (about a third of a second).
    static constexpr std::size_t kProgressLines = 2000;
    /// The export command: the save dialog, then the export; a failure shows the error box.
    void exportReport();
    /// Gives the table the focus, on its current line (the first when none): where the reader
    /// starts when the report opens.
    void focusTable();
    /// Sorts by the current cell's column as a click on its title does: ascending, then
    /// descending, then the list's order; the order is read out.
    void sortByCurrentColumn();
    /// Puts the selected lines on the clipboard as tab-separated text, in the table's order.
    void copySelection();
    /// Selects the act of a table line in the main window (double-click or Enter on the line).
    void openLine(int viewRow);
    /// Keeps above the others while the main window does (its « Toujours en Avant »); the
    /// report stays open and where it is.
    void followStaysOnTop(bool onTop);
    /// While on, a hide of the main window is the change of its flags, not its close.
    void ownerRestacking(bool on) { m_restacking = on; }
    /// Places the report beside `frame` (the main window's) where the screen has room, else
    /// against the screen's edge, narrowed (unless its size was stored) so that a third of the
    /// main window stays bare.
    void placeBeside(const QRect& frame, const QRect& screen);

    /// The settings [COMPARAISON] TAILLE and FILTRE as they are to be stored.
    QString sizeSetting() const;
    QString filterSetting() const;
    /// Applies stored settings; values that cannot be read leave the defaults.
    void applySettings(const QString& size, const QString& filter);

    const compare::Report& report() const;
    /// The report's lines in the table's order, after the filters.
    std::vector<compare::TableLine> shownLines() const;

    // Controls, named like the main window's for the tests.
    QLabel* editionsLabel = nullptr;
    QLabel* summaryLabel = nullptr;
    QComboBox* stateFilter = nullptr;
    QLineEdit* textFilter = nullptr;
    QTableView* table = nullptr;
    QPushButton* refreshButton = nullptr;
    QPushButton* exportButton = nullptr;

protected:
    /// Closes with the main window (a close hides it; a minimize leaves it to the desktop);
    /// Enter on a line of the table opens it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildDesign();
    void buildTable();
    void buildCommands();
    void setColumnWidths();
    void showSummary();
    /// The PDF of `lines`, with the progress box when they are many; empty when stopped.
    QByteArray pdfBytes(const std::vector<compare::TableLine>& lines);
    /// Escape: empties the text filter when it has the focus and holds text, else closes.
    void escape();
    /// Runs a command; an error ends it and is shown in the error box.
    void guarded(const std::function<void()>& body);

    CompareSource& m_source;
    Platform& m_platform;
    QWidget& m_owner;
    // The compared texts stay here: the report points into them.
    QByteArray m_loaded;
    QByteArray m_current;
    QByteArray m_fresh;
    std::unique_ptr<compare::Report> m_report;
    ReportModel* m_model = nullptr;
    ReportFilter* m_filter = nullptr;
    QString m_lastExport;
    bool m_restacking = false; // the main window's flags change: its hide is no close
    bool m_sizeStored = false; // applySettings() gave the size: placeBeside() keeps it
};
