#pragma once

#include "compare/comparison.h"
#include "compare/reportview.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

#include <vector>

/// The report's lines for the table view: one line per tariff row, texts as the screen shows.
class ReportModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setReport(const compare::Report* report);
    const compare::Report* report() const { return m_report; }
    const compare::TableLine& line(int row) const { return m_lines[size_t(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const compare::Report* m_report = nullptr;
    std::vector<compare::TableLine> m_lines;
};

/// The filters (state, code or label text) and the sort of the report's rules; the folded
/// codes and labels are kept per act so that typing in the filter refolds nothing.
class ReportFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setStateFilter(compare::StateFilter filter);
    void setText(const QString& text);
    /// Forgets the folded texts of the report before (call when the model changes report).
    void forgetReport();

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    const ReportModel& model() const;

    compare::StateFilter m_state = compare::StateFilter::All;
    QString m_folded;
    mutable std::vector<QString> m_foldedActs; // "code label" folded, per act
};
