// The OpenDocument spreadsheet: content.xml, its first table holding the CCAM header (else its
// first table). A cell shows the text of its paragraphs, which is what the program that saved
// it displayed (numbers in its own format); repeated rows and cells are repeated, covered cells
// of a merged range are empty, and cells with no content do not widen the used range.
#include "text/cp1252.h"
#include "xmlparts.h"

#include <optional>

namespace sheets {

namespace {

using xmlparts::next;
using xmlparts::PartReader;

// The paragraphs of a cell, one line each; spaces (text:s), tabs and line breaks as written;
// appended to `text` in Windows-1252.
void cellText(PartReader& xml, QByteArray& text, bool& hasText) {
    int depth = 1;
    int paragraphs = 0;
    while (depth > 0) {
        const auto token = next(xml);
        if (token == QXmlStreamReader::EndDocument)
            throw FormatError(damaged());
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token == QXmlStreamReader::Characters && depth >= 2) {
            cp1252::appendLossy(text, xml.text());
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        ++depth;
        const auto name = xml.name();
        if (name == u"p" && depth == 2) {
            if (paragraphs++ > 0)
                text += '\n';
            hasText = true;
        } else if (name == u"s") {
            const int n =
                std::clamp(xml.attributes().value(QLatin1String("text:c")).toInt(), 1, 1 << 16);
            text.append(n, ' ');
        } else if (name == u"tab") {
            text += '\t';
        } else if (name == u"line-break") {
            text += '\n';
        } else if (name == u"annotation") {
            // A comment is not shown in the cell.
            for (int inside = 1; inside > 0;) {
                const auto t = next(xml);
                if (t == QXmlStreamReader::EndDocument)
                    throw FormatError(damaged());
                inside += t == QXmlStreamReader::StartElement ? 1
                          : t == QXmlStreamReader::EndElement ? -1
                                                              : 0;
            }
            --depth;
        }
    }
}

int repeatOf(const QXmlStreamReader& xml, QLatin1String attribute, quint32 limit) {
    const qint64 n = xml.attributes().value(attribute).toLongLong();
    return int(std::clamp<qint64>(n, 1, limit));
}

class TableReader {
public:
    TableReader(PartReader& xml, qint64 limit) : m_xml(xml), m_limit(limit) {}
    SheetText read();

private:
    void readRow();
    PartReader& m_xml;
    qint64 m_limit;
    SheetText m_sheet;
    quint32 m_row = 0;
};

// Kept whole on purpose (about 60 lines): the row's cells read, then the row repeated.
void TableReader::readRow() {
    const int rows =
        repeatOf(m_xml, QLatin1String("table:number-rows-repeated"), SheetText::kMaxRows);
    std::vector<std::pair<quint32, QByteArray>> cells; // one row's cells with a text
    quint32 used = 0; // past the last cell with content, empty paragraphs included
    quint32 column = 0;
    int depth = 1;
    while (depth > 0) {
        const auto token = next(m_xml);
        if (token == QXmlStreamReader::EndDocument)
            throw FormatError(damaged());
        if (token == QXmlStreamReader::EndElement) {
            --depth;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const auto name = m_xml.name();
        if (name != u"table-cell" && name != u"covered-table-cell") {
            ++depth;
            continue;
        }
        const bool covered = name == u"covered-table-cell";
        const int repeat =
            repeatOf(m_xml, QLatin1String("table:number-columns-repeated"), SheetText::kMaxColumns);
        // Columns past the sheet's last one stay there: counting on could come round to 0.
        const quint32 end =
            quint32(std::min<quint64>(quint64(column) + quint64(repeat), SheetText::kMaxColumns));
        bool hasText = false;
        QByteArray bytes;
        cellText(m_xml, bytes, hasText);
        if (hasText && !covered && end > column) {
            for (quint32 c = column; c < end && !bytes.isEmpty(); ++c)
                cells.push_back({c, bytes});
            used = std::max(used, end);
        }
        column = end;
    }
    // A row repeated with texts is written as many times, each copy counted against the bound;
    // one of empty paragraphs only widens the used range; an empty one only moves on.
    const quint32 last =
        quint32(std::min<quint64>(quint64(m_row) + quint64(rows), SheetText::kMaxRows));
    if (used > 0 && last > m_row)
        m_sheet.touch(last - 1, used - 1);
    for (quint32 r = m_row; r < last && !cells.empty(); ++r) {
        for (const auto& [c, text] : cells)
            m_sheet.setCell(r, c, text);
        if (m_sheet.textBytes() > m_limit)
            throw OutOfBudget();
    }
    m_row = last;
}

SheetText TableReader::read() {
    int depth = 1;
    while (depth > 0) {
        const auto token = next(m_xml);
        if (token == QXmlStreamReader::EndDocument)
            throw FormatError(damaged());
        if (token == QXmlStreamReader::EndElement)
            --depth;
        else if (token == QXmlStreamReader::StartElement && m_xml.name() == u"table-row")
            readRow();
        else if (token == QXmlStreamReader::StartElement)
            ++depth;
    }
    return std::move(m_sheet);
}

} // namespace

SheetText readOds(const ZipArchive& archive, const Limits& limits) {
    PartReader xml(archive, QStringLiteral("content.xml"), limits);
    std::optional<SheetText> first;
    while (next(xml) != QXmlStreamReader::EndDocument) {
        if (!xml.isStartElement() || xml.name() != u"table" ||
            xml.namespaceUri() != u"urn:oasis:names:tc:opendocument:xmlns:table:1.0")
            continue;
        SheetText sheet = TableReader(xml, limits.unpacked).read();
        if (sheet.hasCcamHeader())
            return sheet;
        if (!first)
            first = std::move(sheet);
    }
    if (!first)
        throw FormatError(QStringLiteral("le classeur ne contient aucune feuille"));
    return std::move(*first);
}

} // namespace sheets
