#include "sheets/csvtext.h"

#include "sheets/sheettext.h"

#include <algorithm>
#include <array>

namespace {

// Reads CSV records one cell at a time. A quoted cell runs to its closing quote ("" inside is
// one quote); what follows that quote up to the separator is kept as written, as is a quote
// inside an unquoted cell.
class CsvCursor {
public:
    CsvCursor(const QByteArray& text, char separator, qsizetype end)
        : m_text(text.constData()), m_end(end), m_separator(separator) {}

    // A separator at the very end opens one more, empty, cell.
    bool atEnd() const { return m_pos >= m_end && !m_afterSeparator; }

    // Reads the next cell into `cell`; true when it ends its record.
    bool nextCell(QByteArray& cell) {
        cell.clear();
        m_afterSeparator = false;
        if (m_pos < m_end && m_text[m_pos] == '"')
            readQuoted(cell);
        while (m_pos < m_end) {
            const char c = m_text[m_pos];
            if (c == m_separator) {
                ++m_pos;
                m_afterSeparator = true;
                return false;
            }
            if (c == '\r' || c == '\n') {
                m_pos += c == '\r' && m_pos + 1 < m_end && m_text[m_pos + 1] == '\n' ? 2 : 1;
                return true;
            }
            cell.append(c);
            ++m_pos;
        }
        return true;
    }

private:
    void readQuoted(QByteArray& cell) {
        ++m_pos;
        while (m_pos < m_end) {
            const char c = m_text[m_pos++];
            if (c != '"') {
                cell.append(c);
                continue;
            }
            if (m_pos < m_end && m_text[m_pos] == '"') {
                cell.append('"');
                ++m_pos;
                continue;
            }
            return;
        }
    }

    const char* m_text;
    qsizetype m_end;
    qsizetype m_pos = 0;
    char m_separator;
    bool m_afterSeparator = false;
};

// How many of the CCAM's header names one of the first records holds, cut at `separator`.
int headerNames(const QByteArray& text, char separator) {
    static const std::array<QByteArray, 4> names = {"Code", "Texte", "Activit\xE9", "Phase"};
    // The header is among the first rows: only the start of the text is read.
    CsvCursor cursor(text, separator, std::min<qsizetype>(text.size(), 64 * 1024));
    int best = 0;
    QByteArray cell;
    for (int record = 0; record < 4 && !cursor.atEnd(); ++record) {
        int found = 0;
        for (int cells = 0; cells < 64; ++cells) {
            const bool last = cursor.nextCell(cell);
            const QByteArray name = cell.trimmed();
            found += int(std::count(names.begin(), names.end(), name));
            if (last)
                break;
        }
        best = std::max(best, found);
    }
    return best;
}

// The separator of an edition line: the first record, cut at it, holds « CCAM version » in
// one cell and nothing in the others, as a spreadsheet writes the title row of the export.
std::optional<char> editionSeparator(const QByteArray& text) {
    for (const char separator : {';', ','}) {
        CsvCursor cursor(text, separator, std::min<qsizetype>(text.size(), 4096));
        QByteArray cell;
        int titles = 0;
        int others = 0;
        int cells = 0;
        for (bool last = false; !last && !cursor.atEnd() && cells < 1024; ++cells) {
            last = cursor.nextCell(cell);
            if (cell.contains("CCAM version"))
                ++titles;
            else if (!cell.trimmed().isEmpty())
                ++others;
        }
        if (titles == 1 && others == 0 && cells >= 2)
            return separator;
    }
    return std::nullopt;
}

} // namespace

namespace csvtext {

std::optional<char> ccamSeparator(const QByteArray& text) {
    const int tabs = headerNames(text, '\t');
    const int semicolons = headerNames(text, ';');
    const int commas = headerNames(text, ',');
    const int best = std::max({tabs, semicolons, commas});
    if (best >= 2 && tabs < best)
        return semicolons >= commas ? ';' : ',';
    if (best >= 2)
        return std::nullopt;
    return editionSeparator(text);
}

QByteArray toTabSeparated(const QByteArray& text, char separator) {
    // First pass: the widest record, so that every row is written as wide.
    qsizetype width = 0;
    QByteArray cell;
    {
        CsvCursor cursor(text, separator, text.size());
        qsizetype cells = 0;
        while (!cursor.atEnd()) {
            ++cells;
            if (cursor.nextCell(cell)) {
                width = std::max(width, cells);
                cells = 0;
            }
        }
    }
    QByteArray out;
    out.reserve(text.size() + text.size() / 16);
    CsvCursor cursor(text, separator, text.size());
    qsizetype cells = 0;
    while (!cursor.atEnd()) {
        if (cells > 0)
            out.append('\t');
        ++cells;
        const bool last = cursor.nextCell(cell);
        sheets::appendCell(out, cell.constData(), cell.size());
        if (last) {
            for (; cells < width; ++cells)
                out.append('\t');
            out.append("\r\n");
            cells = 0;
        }
    }
    return out;
}

} // namespace csvtext
