// The OpenDocument spreadsheet: content.xml, its first table holding the CCAM header (else its
// first table). A cell shows the text of its paragraphs, which is what the program that saved
// it displayed (numbers in its own format); repeated rows and cells are repeated, covered cells
// of a merged range are empty, and cells with no content do not widen the used range. The
// handler keeps where it is (outside a table, in a table, a row, a cell, a cell's comment) as
// Expat hands it the elements.
#include "text/cp1252.h"
#include "xmlparts.h"

#include <optional>

namespace sheets {

namespace {

using xmlparts::attribute;
using xmlparts::is;
using xmlparts::localName;

constexpr QByteArrayView kTableNamespace = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";

int repeatOf(const char** attributes, const char* name, quint32 limit) {
    const qint64 n = attribute(attributes, name).toLongLong();
    return int(std::clamp<qint64>(n, 1, limit));
}

class ContentReader final : public xmlparts::Handler {
public:
    explicit ContentReader(qint64 limit) : m_limit(limit) {}
    /// The table found with the CCAM header, else the first one.
    std::optional<SheetText> found;

    void startElement(const char* name, const char** attributes) override;
    void endElement(const char* name) override;
    void characters(const char* text, int size) override {
        if (m_cellDepth >= 2 && m_commentDepth == 0)
            cp1252::appendLossyUtf8(m_cellText, text, size);
    }

private:
    bool isTable(const char* name, const char** attributes);
    void startCell(const char* name, const char** attributes);
    void inCell(const char* name, const char** attributes);
    void endCell();
    void endRow();
    // Each text set counted against the bound at once: a cell repeated over the row's width
    // could otherwise take gigabytes before the row ends.
    void setCell(quint32 row, quint32 column, const QByteArray& text) {
        m_sheet.setCell(row, column, text);
        if (m_sheet.textBytes() > m_limit)
            throw OutOfBudget();
    }
    void endTable();

    qint64 m_limit;
    // The qualified names a table element goes by: those of the prefixes declared for the
    // table namespace outside the tables (with `xmlns` itself, the unprefixed name).
    std::vector<QByteArray> m_tableNames;
    // Depths of the elements open in the table, the row, the cell and a cell's comment, each
    // counting the element itself; 0 when outside it.
    int m_tableDepth = 0;
    int m_rowDepth = 0;
    int m_cellDepth = 0;
    int m_commentDepth = 0;
    SheetText m_sheet;
    quint32 m_row = 0;
    // The row being read: how many times it repeats, its cells with a text when it repeats,
    // past the last cell with content (empty paragraphs included), the next column.
    int m_rows = 1;
    std::vector<std::pair<quint32, QByteArray>> m_cells;
    quint32 m_used = 0;
    quint32 m_column = 0;
    // The cell being read: covered or not, the column past its repetitions, its paragraphs.
    bool m_covered = false;
    quint32 m_cellEnd = 0;
    int m_paragraphs = 0;
    bool m_hasText = false;
    QByteArray m_cellText;
};

bool ContentReader::isTable(const char* name, const char** attributes) {
    for (const char** a = attributes; *a; a += 2) {
        if (std::strncmp(a[0], "xmlns", 5) != 0 || QByteArrayView(a[1]) != kTableNamespace)
            continue;
        if (a[0][5] == '\0')
            m_tableNames.push_back("table");
        else if (a[0][5] == ':')
            m_tableNames.push_back(QByteArray(a[0] + 6) + ":table");
    }
    for (const QByteArray& tableName : m_tableNames)
        if (tableName == name)
            return true;
    return false;
}

void ContentReader::startElement(const char* name, const char** attributes) {
    if (m_cellDepth > 0) {
        inCell(name, attributes);
    } else if (m_rowDepth > 0) {
        const char* local = localName(name);
        if (is(local, "table-cell") || is(local, "covered-table-cell"))
            startCell(local, attributes);
        else
            ++m_rowDepth;
    } else if (m_tableDepth > 0) {
        if (is(localName(name), "table-row")) {
            m_rows = repeatOf(attributes, "table:number-rows-repeated", SheetText::kMaxRows);
            m_cells.clear();
            m_used = 0;
            m_column = 0;
            m_rowDepth = 1;
        } else {
            ++m_tableDepth;
        }
    } else if (isTable(name, attributes)) {
        m_sheet = SheetText();
        m_row = 0;
        m_tableDepth = 1;
    }
}

void ContentReader::endElement(const char*) {
    if (m_cellDepth > 0) {
        if (m_commentDepth > 0)
            --m_commentDepth;
        else if (--m_cellDepth == 0)
            endCell();
    } else if (m_rowDepth > 0) {
        if (--m_rowDepth == 0)
            endRow();
    } else if (m_tableDepth > 0) {
        if (--m_tableDepth == 0)
            endTable();
    }
}

void ContentReader::startCell(const char* local, const char** attributes) {
    m_covered = is(local, "covered-table-cell");
    const int repeat =
        repeatOf(attributes, "table:number-columns-repeated", SheetText::kMaxColumns);
    // Columns past the sheet's last one stay there: counting on could come round to 0.
    m_cellEnd =
        quint32(std::min<quint64>(quint64(m_column) + quint64(repeat), SheetText::kMaxColumns));
    m_paragraphs = 0;
    m_hasText = false;
    m_cellText.truncate(0);
    m_cellDepth = 1;
}

// The paragraphs of a cell, one line each; spaces (text:s), tabs and line breaks as written.
void ContentReader::inCell(const char* name, const char** attributes) {
    if (m_commentDepth > 0) {
        ++m_commentDepth;
        return;
    }
    const char* local = localName(name);
    if (is(local, "annotation")) {
        m_commentDepth = 1; // a comment is not shown in the cell
        return;
    }
    ++m_cellDepth;
    if (m_cellDepth == 2 && is(local, "p")) {
        if (m_paragraphs++ > 0)
            m_cellText += '\n';
        m_hasText = true;
    } else if (is(local, "s")) {
        const int n = std::clamp(attribute(attributes, "text:c").toInt(), 1, 1 << 16);
        m_cellText.append(n, ' ');
    } else if (is(local, "tab")) {
        m_cellText += '\t';
    } else if (is(local, "line-break")) {
        m_cellText += '\n';
    }
}

// A row written once (most are) has its cells set at once; a repeated one keeps them until
// its end.
void ContentReader::endCell() {
    if (m_hasText && !m_covered && m_cellEnd > m_column) {
        const bool once = m_rows == 1;
        for (quint32 c = m_column; c < m_cellEnd && !m_cellText.isEmpty(); ++c) {
            if (!once)
                m_cells.push_back({c, m_cellText});
            else if (m_row < SheetText::kMaxRows)
                setCell(m_row, c, m_cellText);
        }
        m_used = std::max(m_used, m_cellEnd);
    }
    m_column = m_cellEnd;
}

// A row repeated with texts is written as many times, each copy counted against the bound;
// one of empty paragraphs only widens the used range; an empty one only moves on.
void ContentReader::endRow() {
    const quint32 last =
        quint32(std::min<quint64>(quint64(m_row) + quint64(m_rows), SheetText::kMaxRows));
    if (m_used > 0 && last > m_row)
        m_sheet.touch(last - 1, m_used - 1);
    for (quint32 r = m_row; r < last && !m_cells.empty(); ++r)
        for (const auto& [c, text] : m_cells)
            setCell(r, c, text);
    m_row = last;
}

void ContentReader::endTable() {
    if (m_sheet.hasCcamHeader()) {
        found = std::move(m_sheet);
        done = true;
    } else if (!found) {
        found = std::move(m_sheet);
    }
    m_sheet = SheetText();
}

} // namespace

SheetText readOds(const ZipArchive& archive, const Limits& limits) {
    ContentReader content(limits.unpacked);
    xmlparts::readPart(archive, QStringLiteral("content.xml"), limits, content);
    if (!content.found)
        throw FormatError(QStringLiteral("le classeur ne contient aucune feuille"));
    return std::move(*content.found);
}

} // namespace sheets
