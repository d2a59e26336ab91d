#include "sheets/sheettext.h"

#include "sheets/sheeterror.h"

#include <algorithm>
#include <cstring>

namespace sheets {

bool needsQuotes(const char* text, qsizetype size) {
    for (qsizetype i = 0; i < size; ++i) {
        const char c = text[i];
        if (c == '\t' || c == '"' || c == '\r' || c == '\n')
            return true;
    }
    return false;
}

void appendCell(QByteArray& out, const char* text, qsizetype size) {
    if (!needsQuotes(text, size)) {
        out.append(text, size);
        return;
    }
    out.append('"');
    for (qsizetype i = 0; i < size; ++i) {
        const char c = text[i];
        if (c == '"')
            out.append("\"\"");
        else if (c == '\r' && i + 1 < size && text[i + 1] == '\n')
            continue; // a line break inside a cell is a bare LF
        else if (c == '\r')
            out.append('\n');
        else
            out.append(c);
    }
    out.append('"');
}

void SheetText::touch(quint32 row, quint32 column) {
    if (row >= kMaxRows || column >= kMaxColumns)
        return;
    m_rows = std::max(m_rows, row + 1);
    m_columns = std::max(m_columns, column + 1);
}

void SheetText::setCell(quint32 row, quint32 column, const QByteArray& text) {
    if (row >= kMaxRows || column >= kMaxColumns)
        return;
    touch(row, column);
    if (text.isEmpty())
        return;
    if (!m_cells.empty()) {
        const Cell& last = m_cells.back();
        if (row < last.row || (row == last.row && column <= last.column))
            m_sorted = false;
    }
    if (qint64(m_pool.size()) + text.size() > qint64(0xFFFFFFFFu))
        throw OutOfBudget();
    m_cells.push_back({row, quint16(column), needsQuotes(text.constData(), text.size()),
                       quint32(m_pool.size()), quint32(text.size())});
    m_pool.append(text);
}

void SheetText::sortCells() const {
    if (m_sorted)
        return;
    // Stable, so that of two settings of one cell the later stays last; the export keeps it.
    std::stable_sort(m_cells.begin(), m_cells.end(), [](const Cell& a, const Cell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    m_sorted = true;
}

void SheetText::keepTopLeft(quint32 firstRow, quint32 lastRow, quint32 firstColumn,
                            quint32 lastColumn) {
    // The range is used whole, whatever its other cells hold.
    touch(std::min(lastRow, kMaxRows - 1), std::min(lastColumn, kMaxColumns - 1));
    sortCells();
    lastRow = std::min(lastRow, m_rows == 0 ? 0 : m_rows - 1);
    for (quint32 row = firstRow; row <= lastRow && m_rows > 0; ++row) {
        auto it = std::lower_bound(m_cells.begin(), m_cells.end(), std::pair(row, firstColumn),
                                   [](const Cell& c, const std::pair<quint32, quint32>& key) {
                                       return c.row != key.first ? c.row < key.first
                                                                 : c.column < key.second;
                                   });
        for (; it != m_cells.end() && it->row == row && it->column <= lastColumn; ++it)
            if (row != firstRow || it->column != firstColumn)
                it->length = 0, it->quoted = false;
    }
}

QByteArray SheetText::cell(quint32 row, quint32 column) const {
    sortCells();
    auto it =
        std::upper_bound(m_cells.begin(), m_cells.end(), std::pair(row, column),
                         [](const std::pair<quint32, quint32>& key, const Cell& c) {
                             return key.first != c.row ? key.first < c.row : key.second < c.column;
                         });
    if (it == m_cells.begin())
        return {};
    --it;
    if (it->row != row || it->column != column)
        return {};
    return m_pool.mid(it->offset, it->length);
}

bool SheetText::hasCcamHeader() const {
    for (quint32 row = 0; row < std::min<quint32>(m_rows, 10); ++row) {
        bool code = false;
        bool label = false;
        for (quint32 column = 0; column < std::min<quint32>(m_columns, 20); ++column) {
            const QByteArray text = cell(row, column).trimmed();
            code = code || text == "Code";
            label = label || text == "Texte";
        }
        if (code && label)
            return true;
    }
    return false;
}

qint64 SheetText::exportSize() const {
    // Each row: its tabs and CR LF; each quoted cell: its quotes, doubled quotes counted below.
    qint64 size = qint64(m_rows) * (qint64(m_columns) - 1 + 2) + m_pool.size();
    for (const Cell& c : m_cells)
        if (c.quoted)
            size += 2 + std::count(m_pool.constData() + c.offset,
                                   m_pool.constData() + c.offset + c.length, '"');
    return m_rows == 0 ? 0 : size;
}

QByteArray SheetText::exportText(qint64 maxBytes) const {
    const qint64 size = exportSize();
    if (maxBytes >= 0 && size > maxBytes)
        throw OutOfBudget();
    sortCells();
    QByteArray out;
    out.reserve(qsizetype(size));
    auto next = m_cells.begin();
    for (quint32 row = 0; row < m_rows; ++row) {
        for (quint32 column = 0; column < m_columns; ++column) {
            if (column > 0)
                out.append('\t');
            // Of several settings of one cell the last one is shown.
            const Cell* shown = nullptr;
            while (next != m_cells.end() && next->row == row && next->column == column)
                shown = &*next++;
            if (shown)
                appendCell(out, m_pool.constData() + shown->offset, shown->length);
        }
        out.append("\r\n");
    }
    return out;
}

} // namespace sheets
