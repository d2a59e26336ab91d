#pragma once

#include "comparison.h"
#include "reporttable.h"

#include <QByteArray>
#include <QSize>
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
class Platform;
class TForm1;
class ReportModel;
class ReportFilter;

/// The report of the old list against the new nomenclature: a window of its own, owned by the
/// main window and never modal. It owns the texts it compared, the report and its table; the
/// main window stays usable while it is open.
class CompareWindow : public QWidget {
    Q_OBJECT
public:
    /// The filter by state, in the order of its box.
    enum Filter { AllActs, ChangedActs, RemovedActs, UnchangedActs };

    CompareWindow(TForm1& form, Platform& platform);
    ~CompareWindow() override;

    /// Compares the main window's two panes as they stand now and shows the result.
    void refresh();
    /// Writes the lines the table shows to `path`: a PDF for ".pdf", else CSV. Raises UserError.
    void exportTo(const QString& path);
    /// The export command: the save dialog, then the export; a failure shows the error box.
    void exportReport();
    /// Puts the selected lines on the clipboard as tab-separated text, in the table's order.
    void copySelection();
    /// Selects the act of a table line in the main window (double-click on the line).
    void openLine(int viewRow);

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
    /// Closes with the main window (a close hides it; a minimize leaves it to the desktop).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildDesign();
    void buildTable();
    void buildCommands();
    void setColumnWidths();
    /// Runs a command; an error ends it and is shown in the error box.
    void guarded(const std::function<void()>& body);

    TForm1& m_form;
    Platform& m_platform;
    // The compared texts stay here: the report points into them.
    QByteArray m_loaded;
    QByteArray m_current;
    QByteArray m_fresh;
    std::unique_ptr<compare::Report> m_report;
    ReportModel* m_model = nullptr;
    ReportFilter* m_filter = nullptr;
    QString m_lastExport;
    bool m_widthsSet = false;
};
