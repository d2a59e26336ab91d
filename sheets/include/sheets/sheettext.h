#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <vector>

namespace sheets {

/// One sheet's cells, gathered in any order, written as a French spreadsheet's tab-separated
/// export « as displayed »: as many cells a row as the sheet's used width, tabs between them,
/// CR LF after each row, LF inside a cell, a cell holding a tab, a quote or a line break quoted
/// with its quotes doubled. The cells' texts are Windows-1252 bytes.
class SheetText {
public:
    /// The largest row and column a sheet may have (Excel's own: 1,048,576 × 16,384).
    static constexpr quint32 kMaxRows = 1u << 20;
    static constexpr quint32 kMaxColumns = 1u << 14;

    /// Sets a cell's text (a later setting of the same cell wins); an empty text only widens
    /// the used range, as a formatted blank cell does. Cells beyond the limits are ignored;
    /// OutOfBudget past 4 GiB of texts.
    void setCell(quint32 row, quint32 column, const QByteArray& text);
    /// Widens the used range to the cell, as a formatted blank cell.
    void touch(quint32 row, quint32 column);
    /// A merged range shows its top-left cell alone: the others' texts are dropped.
    void keepTopLeft(quint32 firstRow, quint32 lastRow, quint32 firstColumn, quint32 lastColumn);
    /// Rows and columns of the used range (0 when the sheet is empty).
    quint32 rowCount() const { return m_rows; }
    quint32 columnCount() const { return m_columns; }
    /// Bytes of the cells' texts held.
    qsizetype textBytes() const { return m_pool.size(); }
    /// The cell's text as set last, or an empty text.
    QByteArray cell(quint32 row, quint32 column) const;
    /// True when one of the first rows holds the CCAM's header (« Code » and « Texte »).
    bool hasCcamHeader() const;
    /// The size the export takes, computed without making it.
    qint64 exportSize() const;
    /// The export; raises OutOfBudget when it would take more than `maxBytes` (< 0: no limit).
    QByteArray exportText(qint64 maxBytes = -1) const;

private:
    // 16 bytes a cell: a sheet holds hundreds of thousands. The texts' pool stays under 4 GiB
    // (beyond, setCell raises OutOfBudget: no pane could take such a text).
    struct Cell {
        quint32 row;
        quint16 column;
        bool quoted;
        quint32 offset;
        quint32 length;
    };
    void sortCells() const;

    QByteArray m_pool;
    mutable std::vector<Cell> m_cells;
    mutable bool m_sorted = true;
    quint32 m_rows = 0;
    quint32 m_columns = 0;
};

/// True when the export quotes this cell text (a tab, a quote or a line break in it).
bool needsQuotes(const char* text, qsizetype size);
/// Appends one cell as the export writes it.
void appendCell(QByteArray& out, const char* text, qsizetype size);

} // namespace sheets
