#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <vector>

namespace sheets {

/// One sheet's cells, gathered in any order, written as a French spreadsheet's tab-separated
/// export « as displayed »: as many cells a row as the sheet's used width, tabs between them,
/// CR LF after each row, LF inside a cell, a cell holding a tab, a quote or a line break quoted
/// with its quotes doubled. The cells' texts are Windows-1252 bytes.
///
/// Cells that come row by row, left to right (as every workbook writes them) are written at once
/// as the pane holds them, the rows' missing tabs added when the text is taken: the sheet then
/// holds little more than its text. A cell that comes out of that order, a merged range that
/// hides a text, or a gap of many empty rows or columns turns the sheet into a table of cells
/// (16 bytes a cell beside their texts), written out in order at the end.
class SheetText {
public:
    /// The largest row and column a sheet may have (Excel's own: 1,048,576 × 16,384).
    static constexpr quint32 kMaxRows = 1u << 20;
    static constexpr quint32 kMaxColumns = 1u << 14;

    /// Sets a cell's text (a later setting of the same cell wins); an empty text only widens
    /// the used range, as a formatted blank cell does. Cells beyond the limits are ignored;
    /// OutOfBudget past 4 GiB of texts.
    void setCell(quint32 row, quint32 column, const QByteArray& text);
    void setCell(quint32 row, quint32 column, const char* text, qsizetype size);
    /// Room for a text of about `bytes` (the records it is read from), asked for at once rather
    /// than grown into piece by piece: only what is written of it takes memory.
    void reserve(qsizetype bytes);
    /// Widens the used range to the cell, as a formatted blank cell.
    void touch(quint32 row, quint32 column);
    /// A merged range shows its top-left cell alone: the others' texts are dropped.
    void keepTopLeft(quint32 firstRow, quint32 lastRow, quint32 firstColumn, quint32 lastColumn);
    /// Rows and columns of the used range (0 when the sheet is empty).
    quint32 rowCount() const { return m_rows; }
    quint32 columnCount() const { return m_columns; }
    /// Bytes held for the cells' texts (with the tabs and line breaks written so far): never
    /// more than the export's size.
    qsizetype textBytes() const { return m_ordered ? m_text.size() : m_pool.size(); }
    /// The cell's text as set last, or an empty text (a line break in it may read back as
    /// CR LF, as the pane shows it).
    QByteArray cell(quint32 row, quint32 column) const;
    /// True when one of the first rows holds the CCAM's header (« Code » and « Texte »).
    bool hasCcamHeader() const;
    /// The size the export takes, computed without making it (at least its size).
    qint64 exportSize() const;
    /// The export; raises OutOfBudget when it would take more than `maxBytes` (< 0: no limit).
    QByteArray exportText(qint64 maxBytes = -1) const;
    /// Line breaks of the text as the pane holds it: one a row, one for each inside a cell.
    qint64 paneLineBreaks() const;
    /// The export as a pane holds it: every line break CR LF, a cell's own too. Made in the
    /// bytes the sheet already holds when its cells came in order; the sheet is left empty.
    QByteArray takePaneText();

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
    // A row written in order: where it starts in m_text, and the columns it holds up to its
    // last text (0: none).
    struct Row {
        quint32 offset;
        quint32 width;
    };
    void sortCells() const;
    bool appendInOrder(quint32 row, quint32 column, const char* text, qsizetype size);
    void openRow();
    qsizetype rowEnd(size_t row) const;
    void toCells();
    QByteArray paneInOrder();
    QByteArray paneFromCells();
    /// The table of cells written row by row into `out`, each cell through `append`.
    template <typename Append> void writeCells(QByteArray& out, Append append) const;

    // While the cells come in order: the rows written so far as the pane holds them (the last
    // one without its CR LF yet), without the tabs that widen them to the used width.
    bool m_ordered = true;
    QByteArray m_text;
    std::vector<Row> m_written;
    qint64 m_widths = 0;     // the rows' widths, an empty row counted as 1
    qint64 m_cellBreaks = 0; // line breaks written inside cells
    // Once they do not: the cells and their texts.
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
/// Appends one cell as the pane shows it: as the export writes it, its line breaks CR LF.
/// Returns the line breaks it holds.
qsizetype appendPaneCell(QByteArray& out, const char* text, qsizetype size);

} // namespace sheets
