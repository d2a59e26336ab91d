#include "reportmodel.h"

#include "text/cp1252.h"

#include <QColor>

namespace {

QString decoded(std::string_view s) {
    return cp1252::decode(s.data(), qsizetype(s.size()));
}

bool isNumberColumn(int column) {
    return column >= compare::OldSector1Column && column <= compare::PercentOtherSectorColumn;
}

QColor stateColour(unsigned state) {
    if (state & compare::Removed)
        return QColor(0xB0, 0x00, 0x20);
    if (state & compare::NewAct)
        return QColor(0x00, 0x70, 0x30);
    if (state & compare::TariffChanged)
        return QColor(0xA0, 0x50, 0x00);
    if (state & (compare::ConditionsChanged | compare::LabelChanged | compare::NotesChanged))
        return QColor(0x10, 0x40, 0xA0);
    return QColor(0x50, 0x60, 0x50);
}

} // namespace

void ReportModel::setReport(const compare::Report* report) {
    beginResetModel();
    m_report = report;
    m_lines = report ? compare::tableLines(*report) : std::vector<compare::TableLine>();
    endResetModel();
}

int ReportModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_lines.size());
}

int ReportModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : compare::ColumnCount;
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    const QString title = compare::columnTitle(compare::Column(section));
    if (role == Qt::ToolTipRole)
        return title;
    if (role != Qt::DisplayRole)
        return {};
    return compare::columnShortTitle(compare::Column(section));
}

QVariant ReportModel::data(const QModelIndex& index, int role) const {
    if (!m_report || !index.isValid())
        return {};
    const compare::TableLine& l = line(index.row());
    const auto column = compare::Column(index.column());
    const compare::ActComparison& act = m_report->acts[l.act];
    switch (role) {
    case Qt::DisplayRole:
        return compare::cellText(*m_report, l, column, compare::CellStyle::Display);
    case Qt::ToolTipRole:
        if (column == compare::LabelColumn && (act.state & compare::LabelChanged))
            return QStringLiteral("Nouveau : %1\nAncien : %2")
                .arg(decoded(act.label), decoded(act.oldLabel));
        if (column == compare::LabelColumn || column == compare::OtherChangesColumn ||
            column == compare::StateColumn || isNumberColumn(column))
            return compare::cellText(*m_report, l, column, compare::CellStyle::Display);
        return {};
    case Qt::TextAlignmentRole:
        if (isNumberColumn(column))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (column == compare::ActivityColumn || column == compare::PhaseColumn)
            return QVariant(Qt::AlignCenter);
        return {};
    case Qt::ForegroundRole:
        return column == compare::StateColumn ? QVariant(stateColour(act.state)) : QVariant();
    default:
        return {};
    }
}

const ReportModel& ReportFilter::model() const {
    return *static_cast<const ReportModel*>(sourceModel());
}

void ReportFilter::setStateFilter(compare::StateFilter filter) {
    m_state = filter;
    invalidateFilter();
}

void ReportFilter::setText(const QString& text) {
    m_folded = compare::foldedForFilter(text);
    invalidateFilter();
}

void ReportFilter::forgetReport() {
    m_foldedActs.clear();
}

bool ReportFilter::filterAcceptsRow(int row, const QModelIndex&) const {
    const compare::Report& report = *model().report();
    const std::size_t a = model().line(row).act;
    const compare::ActComparison& act = report.acts[a];
    if (!compare::stateMatches(act.state, m_state))
        return false;
    if (m_folded.isEmpty())
        return true;
    if (m_foldedActs.size() != report.acts.size())
        m_foldedActs.assign(report.acts.size(), QString());
    QString& folded = m_foldedActs[a];
    if (folded.isEmpty())
        folded = compare::foldedActText(act);
    return compare::textMatches(folded, m_folded);
}

bool ReportFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    return compare::sortsBefore(*model().report(), model().line(left.row()), size_t(left.row()),
                                model().line(right.row()), size_t(right.row()),
                                compare::Column(left.column()), sortOrder() == Qt::AscendingOrder);
}
