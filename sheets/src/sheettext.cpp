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

qsizetype appendPaneCell(QByteArray& out, const char* text, qsizetype size) {
    if (!needsQuotes(text, size)) {
        out.append(text, size);
        return 0;
    }
    qsizetype breaks = 0;
    out.append('"');
    for (qsizetype i = 0; i < size; ++i) {
        const char c = text[i];
        if (c == '"') {
            out.append("\"\"");
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < size && text[i + 1] == '\n')
                ++i; // CR LF is one line break
            out.append("\r\n");
            ++breaks;
        } else {
            out.append(c);
        }
    }
    out.append('"');
    return breaks;
}

namespace {

// Past these gaps the tabs and line breaks written for empty cells would outweigh what a cell
// takes in the table of cells (16 bytes), where an empty cell takes nothing: a workbook of many
// far-apart cells must not grow tenfold before its export is bounded. The sheet goes there.
constexpr quint32 kMaxRowGap = 1024;
constexpr quint32 kMaxColumnGap = 16;
constexpr qint64 kMaxText = 0xFFFFFFFF;

// Room for `n` more bytes at the end of `bytes`, grown by doubling through reserve(), which
// reallocates in place (the system moves the pages of a large block without copying them):
// appending past the capacity would copy the whole into a new block beside the old one.
void makeRoom(QByteArray& bytes, qint64 n) {
    if (bytes.capacity() - bytes.size() >= n)
        return;
    bytes.reserve(qsizetype(std::max<qint64>(bytes.size() + n, 2 * qint64(bytes.capacity()))));
}

// Line breaks in a cell's text: CR LF, a lone CR and a lone LF count one each.
qsizetype lineBreaks(const char* text, qsizetype size) {
    qsizetype breaks = 0;
    for (qsizetype i = 0; i < size; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == size || text[i + 1] != '\n')))
            ++breaks;
    }
    return breaks;
}

// The end of the cell written from `at` in a row that ends at `end`: after its closing quote,
// else at the next tab.
qsizetype cellEnd(const char* text, qsizetype at, qsizetype end) {
    if (at < end && text[at] == '"') {
        for (qsizetype i = at + 1; i < end; ++i) {
            if (text[i] != '"')
                continue;
            if (i + 1 < end && text[i + 1] == '"')
                ++i;
            else
                return i + 1;
        }
        return end;
    }
    const void* tab = std::memchr(text + at, '\t', size_t(end - at));
    return tab ? static_cast<const char*>(tab) - text : end;
}

// A written cell's text with its quotes undone (its line breaks stay CR LF).
QByteArray unquoted(const char* text, qsizetype begin, qsizetype end) {
    if (begin == end || text[begin] != '"')
        return QByteArray(text + begin, end - begin);
    QByteArray out;
    out.reserve(end - begin);
    for (qsizetype i = begin + 1; i < end - 1; ++i) {
        out.append(text[i]);
        if (text[i] == '"')
            ++i; // the doubled quote
    }
    return out;
}

// Calls `f` with each cell of a written row that holds a text, its column and its bounds.
template <typename F> void eachWrittenCell(const char* text, qsizetype at, qsizetype end, F f) {
    for (quint32 column = 0; at < end; ++column) {
        const qsizetype next = cellEnd(text, at, end);
        if (next > at && !f(column, at, next))
            return;
        at = next + 1; // past the tab
    }
}

// Calls `f` with the cell each sorted setting shows: of several settings of one cell, the last.
template <typename It, typename F> void eachShownCell(It begin, It end, F f) {
    for (It it = begin; it != end; ++it) {
        const It next = it + 1;
        if (next == end || next->row != it->row || next->column != it->column)
            f(*it);
    }
}

} // namespace

void SheetText::reserve(qsizetype bytes) {
    if (m_ordered)
        m_text.reserve(std::min<qsizetype>(bytes, qsizetype(kMaxText)));
}

void SheetText::touch(quint32 row, quint32 column) {
    if (row >= kMaxRows || column >= kMaxColumns)
        return;
    m_rows = std::max(m_rows, row + 1);
    m_columns = std::max(m_columns, column + 1);
}

void SheetText::setCell(quint32 row, quint32 column, const QByteArray& text) {
    setCell(row, column, text.constData(), text.size());
}

void SheetText::setCell(quint32 row, quint32 column, const char* text, qsizetype size) {
    if (row >= kMaxRows || column >= kMaxColumns)
        return;
    touch(row, column);
    if (size <= 0)
        return;
    if (m_ordered) {
        if (appendInOrder(row, column, text, size))
            return;
        toCells();
    }
    if (!m_cells.empty()) {
        const Cell& last = m_cells.back();
        if (row < last.row || (row == last.row && column <= last.column))
            m_sorted = false;
    }
    if (qint64(m_pool.size()) + size > kMaxText)
        throw OutOfBudget();
    m_cells.push_back(
        {row, quint16(column), needsQuotes(text, size), quint32(m_pool.size()), quint32(size)});
    makeRoom(m_pool, size);
    m_pool.append(text, size);
}

// Writes the cell as the pane shows it after the rows written so far, when it comes after them
// without a gap too wide; false when it cannot.
bool SheetText::appendInOrder(quint32 row, quint32 column, const char* text, qsizetype size) {
    const quint32 rows = quint32(m_written.size());
    if (row + 1 < rows)
        return false;
    const quint32 newRows = row + 1 - std::min(rows, row + 1);
    const quint32 width = newRows > 0 ? 0 : m_written.back().width;
    if (newRows > kMaxRowGap || (width > 0 && column < width))
        return false;
    const quint32 tabs = width == 0 ? column : column - width + 1;
    if (tabs > kMaxColumnGap)
        return false;
    if (qint64(m_text.size()) + 2 * qint64(newRows) + tabs + 2 * qint64(size) + 2 > kMaxText)
        throw OutOfBudget();
    makeRoom(m_text, 2 * qint64(newRows) + tabs + 2 * qint64(size) + 2);
    for (quint32 r = 0; r < newRows; ++r)
        openRow();
    Row& current = m_written.back();
    m_text.append(qsizetype(tabs), '\t');
    m_cellBreaks += appendPaneCell(m_text, text, size);
    m_widths += qint64(column) + 1 - std::max<qint64>(current.width, 1);
    current.width = column + 1;
    return true;
}

// Ends the row written last and starts the next one, empty.
void SheetText::openRow() {
    if (!m_written.empty())
        m_text.append("\r\n");
    m_written.push_back({quint32(m_text.size()), 0});
    ++m_widths;
}

// Where the text of a written row ends, before its CR LF (the last row has none yet).
qsizetype SheetText::rowEnd(size_t row) const {
    return row + 1 < m_written.size() ? qsizetype(m_written[row + 1].offset) - 2 : m_text.size();
}

// The rows written in order become the table of cells.
void SheetText::toCells() {
    m_ordered = false;
    m_sorted = true;
    const char* text = m_text.constData();
    for (size_t r = 0; r < m_written.size(); ++r)
        eachWrittenCell(text, m_written[r].offset, rowEnd(r),
                        [&](quint32 column, qsizetype begin, qsizetype end) {
                            const QByteArray cell = unquoted(text, begin, end);
                            m_cells.push_back({quint32(r), quint16(column),
                                               needsQuotes(cell.constData(), cell.size()),
                                               quint32(m_pool.size()), quint32(cell.size())});
                            makeRoom(m_pool, cell.size());
                            m_pool.append(cell);
                            return true;
                        });
    m_text = QByteArray();
    std::vector<Row>().swap(m_written);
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
    if (m_ordered) {
        // Written in order, the sheet stays so unless the range hides a text.
        bool hides = false;
        for (quint32 row = firstRow; row <= lastRow && row < m_written.size() && !hides; ++row)
            eachWrittenCell(m_text.constData(), m_written[row].offset, rowEnd(row),
                            [&](quint32 column, qsizetype, qsizetype) {
                                hides = column >= firstColumn && column <= lastColumn &&
                                        (row != firstRow || column != firstColumn);
                                return !hides && column < lastColumn;
                            });
        if (!hides)
            return;
        toCells();
    }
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
    if (m_ordered) {
        QByteArray found;
        if (row < m_written.size() && column < m_written[row].width)
            eachWrittenCell(m_text.constData(), m_written[row].offset, rowEnd(row),
                            [&](quint32 c, qsizetype begin, qsizetype end) {
                                if (c == column)
                                    found = unquoted(m_text.constData(), begin, end);
                                return c < column;
                            });
        return found;
    }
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
    if (m_rows == 0)
        return 0;
    if (m_ordered) {
        // The rows written, the open one's CR LF, the tabs that widen them, the rows after
        // them; each line break inside a cell is a LF in the export.
        const qint64 written = qint64(m_written.size());
        return qint64(m_text.size()) + (written > 0 ? 2 : 0) + written * m_columns - m_widths +
               (qint64(m_rows) - written) * (qint64(m_columns) + 1) - m_cellBreaks;
    }
    // Each row: its tabs and CR LF; each quoted cell: its quotes, doubled quotes counted below.
    qint64 size = qint64(m_rows) * (qint64(m_columns) - 1 + 2) + m_pool.size();
    for (const Cell& c : m_cells)
        if (c.quoted)
            size += 2 + std::count(m_pool.constData() + c.offset,
                                   m_pool.constData() + c.offset + c.length, '"');
    return size;
}

qint64 SheetText::paneLineBreaks() const {
    if (m_ordered)
        return qint64(m_rows) + m_cellBreaks;
    sortCells();
    qint64 breaks = m_rows;
    eachShownCell(m_cells.begin(), m_cells.end(), [&](const Cell& c) {
        if (c.quoted)
            breaks += lineBreaks(m_pool.constData() + c.offset, c.length);
    });
    return breaks;
}

QByteArray SheetText::exportText(qint64 maxBytes) const {
    const qint64 size = exportSize();
    if (maxBytes >= 0 && size > maxBytes)
        throw OutOfBudget();
    QByteArray out;
    out.reserve(qsizetype(size));
    if (m_ordered) {
        for (size_t r = 0; r < m_written.size(); ++r) {
            // The rows' own CRs are outside them: a CR inside is a cell's CR LF, a LF here.
            const char* from = m_text.constData() + m_written[r].offset;
            const char* const end = m_text.constData() + rowEnd(r);
            while (const void* cr = std::memchr(from, '\r', size_t(end - from))) {
                out.append(from, static_cast<const char*>(cr) - from);
                from = static_cast<const char*>(cr) + 1;
            }
            out.append(from, end - from);
            out.append(qsizetype(m_columns - std::max<quint32>(m_written[r].width, 1)), '\t');
            out.append("\r\n");
        }
        for (quint32 r = quint32(m_written.size()); r < m_rows; ++r)
            out.append(qsizetype(m_columns - 1), '\t').append("\r\n");
        return out;
    }
    writeCells(out, appendCell);
    return out;
}

QByteArray SheetText::takePaneText() {
    QByteArray text;
    if (m_rows > 0)
        text = m_ordered ? paneInOrder() : paneFromCells();
    *this = SheetText();
    return text;
}

// The rows written, widened in place from the last one to the first: each row moves on by the
// tabs of the rows before it, which it never overtakes, so no byte is read after it is written.
QByteArray SheetText::paneInOrder() {
    const qsizetype written = m_text.size();
    const qsizetype size = qsizetype(exportSize() + m_cellBreaks);
    m_text.resize(size);
    char* const text = m_text.data();
    qsizetype to = size;
    const auto endRow = [&](qsizetype tabs) {
        to -= 2;
        text[to] = '\r';
        text[to + 1] = '\n';
        to -= tabs;
        std::memset(text + to, '\t', size_t(tabs));
    };
    for (quint32 r = m_rows; r-- > quint32(m_written.size());)
        endRow(qsizetype(m_columns) - 1);
    qsizetype end = written;
    for (size_t r = m_written.size(); r-- > 0;) {
        const qsizetype start = m_written[r].offset;
        endRow(qsizetype(m_columns) - std::max<qsizetype>(m_written[r].width, 1));
        to -= end - start;
        if (to == start)
            break; // the rows before are where they belong
        std::memmove(text + to, text + start, size_t(end - start));
        end = start - 2;
    }
    return std::move(m_text);
}

QByteArray SheetText::paneFromCells() {
    QByteArray out;
    out.reserve(qsizetype(exportSize() + paneLineBreaks() - m_rows));
    writeCells(out, appendPaneCell);
    return out;
}

template <typename Append> void SheetText::writeCells(QByteArray& out, Append append) const {
    sortCells();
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
                append(out, m_pool.constData() + shown->offset, shown->length);
        }
        out.append("\r\n");
    }
}

} // namespace sheets
