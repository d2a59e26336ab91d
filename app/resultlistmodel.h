#pragma once

#include "results/resultlist.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include <memory>
#include <unordered_map>

/// The result list's table: one row per line found (Ligne, Code, Texte, Tarif), over a
/// ResultList it does not own; the cells are read from the text and the act index when shown.
class ResultListModel : public QAbstractTableModel {
public:
    enum Column { Line, Code, Text, Tariff, ColumnCount };
    enum Role {
        /// The stretches of the Texte cell that hold what is searched: start, length, ...
        HitsRole = Qt::UserRole + 1,
        /// The counter's occurrences on the row's line.
        HitCountRole,
        /// True on an act's own code row.
        OwnRowRole,
    };

    using QAbstractTableModel::QAbstractTableModel;

    /// Shows `list` (nothing: an empty table) with `session` finding the hits on its lines.
    void setList(const results::ResultList* list, std::shared_ptr<SearchSession> session);
    /// Shows the rows the list has found since the last call.
    void update();
    const results::ResultList* list() const { return m_list; }

    /// The rows as the copy writes them: a header line `Ligne	Code	Texte Tarif`, then one line
    /// per row, cells between tabs, the texts as in the file.
    QString copiedText(const QList<int>& rows) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct UnitCells {
        QString code;
        QString tariff;
        QString label; // an act's label, quotes undone
    };
    const UnitCells& cellsOf(std::uint32_t unit) const;
    QString plainCell(int row, int column) const;
    QString shownText(const results::Row& row, QList<int>* hits) const;

    const results::ResultList* m_list = nullptr;
    std::shared_ptr<SearchSession> m_session;
    int m_front = 0; // rows of each part the view has been told of
    int m_rest = 0;
    mutable std::unordered_map<std::uint32_t, UnitCells> m_cells;
};

/// Paints the Texte cells with what is searched in bold, and an act's own code in bold.
class ResultTextDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
