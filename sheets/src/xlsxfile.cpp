// The Excel 2007+ workbook: xl/workbook.xml (sheets in order, the 1904 date system), its
// relations (where each sheet is), xl/sharedStrings.xml, xl/styles.xml (numFmt and cellXfs),
// and in the sheet the cells of sheetData (shared, inline, formula, boolean, error and number
// cells with their style's format) and mergeCells.
#include "sheets/numberformat.h"
#include "text/cp1252.h"
#include "xmlparts.h"

#include <QHash>

#include <array>
#include <optional>

namespace sheets {

namespace {

using xmlparts::next;
using xmlparts::PartReader;

struct Styles {
    QHash<int, QString> formats;
    std::vector<int> xfFormats;
};

// The text of the element the reader is on, its runs' texts joined (phonetic runs left out),
// handed piece by piece to `append`.
template <typename Append> void readRuns(PartReader& xml, Append append) {
    int depth = 1;
    bool phonetic = false;
    while (depth > 0) {
        const auto token = next(xml);
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            phonetic = phonetic || xml.name() == u"rPh";
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
            if (xml.name() == u"rPh")
                phonetic = false;
        } else if (token == QXmlStreamReader::Characters && !phonetic) {
            append(xml.text());
        } else if (token == QXmlStreamReader::EndDocument) {
            throw FormatError(damaged());
        }
    }
}

std::vector<QByteArray> sharedStrings(PartReader&& xml, qint64 limit) {
    std::vector<QByteArray> strings;
    qint64 held = 0;
    while (next(xml) != QXmlStreamReader::EndDocument) {
        if (xml.isStartElement() && xml.name() == u"si") {
            QByteArray text;
            readRuns(xml, [&text](QStringView piece) { cp1252::appendLossy(text, piece); });
            strings.push_back(std::move(text));
            held += strings.back().size() + 32;
            if (held > limit)
                throw OutOfBudget();
        }
    }
    return strings;
}

Styles styles(PartReader&& xml) {
    Styles s;
    bool cellXfs = false;
    while (next(xml) != QXmlStreamReader::EndDocument) {
        if (xml.isStartElement() && xml.name() == u"numFmt")
            s.formats.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                             xml.attributes().value(QLatin1String("formatCode")).toString());
        else if (xml.isStartElement() && xml.name() == u"cellXfs")
            cellXfs = true;
        else if (xml.isEndElement() && xml.name() == u"cellXfs")
            cellXfs = false;
        else if (cellXfs && xml.isStartElement() && xml.name() == u"xf")
            s.xfFormats.push_back(xml.attributes().value(QLatin1String("numFmtId")).toInt());
    }
    return s;
}

// "AB12" → row 11, column 27; false when it is no cell reference within a sheet's bounds.
bool cellReference(QStringView ref, quint32& row, quint32& column) {
    qsizetype i = 0;
    quint64 c = 0;
    quint64 r = 0;
    for (; i < ref.size() && ref[i] >= u'A' && ref[i] <= u'Z' && c <= SheetText::kMaxColumns; ++i)
        c = c * 26 + (ref[i].unicode() - u'A' + 1);
    const qsizetype digits = i;
    for (; i < ref.size() && ref[i].isDigit() && r <= SheetText::kMaxRows; ++i)
        r = r * 10 + (ref[i].unicode() - u'0');
    if (digits == 0 || i == digits || i != ref.size() || c > SheetText::kMaxColumns ||
        r > SheetText::kMaxRows || r == 0)
        return false;
    row = quint32(r - 1);
    column = quint32(c - 1);
    return true;
}

QString frenchError(const QString& error) {
    static const QHash<QString, QString> names = {
        {QStringLiteral("#VALUE!"), QStringLiteral("#VALEUR!")},
        {QStringLiteral("#NAME?"), QStringLiteral("#NOM?")},
        {QStringLiteral("#NUM!"), QStringLiteral("#NOMBRE!")},
        {QStringLiteral("#NULL!"), QStringLiteral("#NUL!")}};
    return names.value(error, error);
}

struct Workbook {
    std::vector<QByteArray> strings;
    Styles styles;
    std::vector<QString> codes; // the number format code of each cell style
    QString defaultCode;        // that of a cell without a style or with an unknown one
    bool date1904 = false;
    numberformat::Formatter formatter;
    QString value;   // the cell being read: its <v>, kept here for the capacity it grew to
    QByteArray text; // its text as shown
};

enum class CellType { Number, Shared, Inline, Text, Boolean, Error };

CellType cellType(QStringView t) {
    if (t == u"s")
        return CellType::Shared;
    if (t == u"inlineStr")
        return CellType::Inline;
    if (t == u"str" || t == u"d")
        return CellType::Text;
    if (t == u"b")
        return CellType::Boolean;
    if (t == u"e")
        return CellType::Error;
    return CellType::Number;
}

// The <v> and <is> of the <c> the reader is on, into wb.value and wb.text; false when it has
// neither.
bool readCellValue(PartReader& xml, Workbook& wb) {
    wb.value.truncate(0);
    wb.text.truncate(0);
    bool hasValue = false;
    int depth = 1;
    while (depth > 0) {
        const auto token = next(xml);
        if (token == QXmlStreamReader::EndDocument)
            throw FormatError(damaged());
        if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"v") {
                readRuns(xml, [&wb](QStringView piece) { wb.value += piece; });
                hasValue = true;
            } else if (xml.name() == u"is") {
                readRuns(xml, [&wb](QStringView piece) { cp1252::appendLossy(wb.text, piece); });
                hasValue = true;
            } else {
                ++depth;
            }
        }
    }
    return hasValue;
}

// One <c> element: its value as the cell shows it.
void readCell(PartReader& xml, Workbook& wb, SheetText& sheet, quint32 row, quint32 column,
              CellType type, int style) {
    if (!readCellValue(xml, wb)) {
        sheet.touch(row, column);
        return;
    }
    QByteArray& text = wb.text;
    switch (type) {
    case CellType::Shared: {
        const qint64 index = wb.value.toLongLong();
        if (index < 0 || quint64(index) >= wb.strings.size())
            throw FormatError(damaged());
        sheet.setCell(row, column, wb.strings[size_t(index)]);
        return;
    }
    case CellType::Inline:
        break;
    case CellType::Text:
        text.truncate(0);
        cp1252::appendLossy(text, wb.value);
        break;
    case CellType::Boolean:
        text = wb.value.trimmed() == u"1" ? "VRAI" : "FAUX";
        break;
    case CellType::Error:
        text.truncate(0);
        cp1252::appendLossy(text, frenchError(wb.value));
        break;
    case CellType::Number: {
        bool ok = false;
        const double number = wb.value.toDouble(&ok);
        const QString& code = style >= 0 && size_t(style) < wb.codes.size()
                                  ? wb.codes[size_t(style)]
                                  : wb.defaultCode;
        text.truncate(0);
        cp1252::appendLossy(text, ok ? wb.formatter.format(number, code, wb.date1904) : wb.value);
        break;
    }
    }
    sheet.setCell(row, column, text);
}

SheetText readSheet(PartReader&& xml, Workbook& wb, qint64 limit) {
    SheetText sheet;
    // The parts name their elements without prefixes: namespaces need no resolving.
    xml.setNamespaceProcessing(false);
    quint32 row = 0;
    quint32 column = 0;
    bool inRow = false;
    std::vector<std::array<quint32, 4>> merges;
    while (next(xml) != QXmlStreamReader::EndDocument) {
        if (xml.isEndElement() && xml.name() == u"row") {
            inRow = false;
            ++row;
        }
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == u"row") {
            // Rows without a number follow the one before.
            const qint64 r = xml.attributes().value(QLatin1String("r")).toLongLong();
            if (r > 0)
                row = quint32(std::min<qint64>(r - 1, SheetText::kMaxRows));
            column = 0;
            inRow = true;
        } else if (name == u"c" && inRow) {
            quint32 r = row;
            quint32 c = column;
            CellType type = CellType::Number;
            int style = 0;
            // The attributes are read once, in one pass.
            const QXmlStreamAttributes attributes = xml.attributes();
            for (const QXmlStreamAttribute& attribute : attributes) {
                const QStringView n = attribute.qualifiedName();
                if (n == u"r" && !attribute.value().isEmpty() &&
                    !cellReference(attribute.value(), r, c))
                    throw FormatError(damaged());
                else if (n == u"t")
                    type = cellType(attribute.value());
                else if (n == u"s")
                    style = attribute.value().toInt();
            }
            readCell(xml, wb, sheet, r, c, type, style);
            column = c + 1;
            if (sheet.textBytes() > limit)
                throw OutOfBudget();
        } else if (name == u"mergeCell") {
            const QStringList ends =
                xml.attributes().value(QLatin1String("ref")).toString().split(u':');
            quint32 r1, c1, r2, c2;
            if (ends.size() == 2 && cellReference(ends[0], r1, c1) &&
                cellReference(ends[1], r2, c2))
                merges.push_back({r1, r2, c1, c2});
        }
    }
    for (const auto& m : merges)
        sheet.keepTopLeft(m[0], m[1], m[2], m[3]);
    return sheet;
}

// The sheets' part names in the workbook's order.
QStringList sheetParts(const ZipArchive& archive, const Limits& limits, bool& date1904) {
    QHash<QString, QString> targets;
    PartReader rels(archive, QStringLiteral("xl/_rels/workbook.xml.rels"), limits);
    while (next(rels) != QXmlStreamReader::EndDocument)
        if (rels.isStartElement() && rels.name() == u"Relationship")
            targets.insert(rels.attributes().value(QLatin1String("Id")).toString(),
                           rels.attributes().value(QLatin1String("Target")).toString());
    QStringList parts;
    PartReader xml(archive, QStringLiteral("xl/workbook.xml"), limits);
    while (next(xml) != QXmlStreamReader::EndDocument) {
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"workbookPr") {
            const auto v = xml.attributes().value(QLatin1String("date1904"));
            date1904 = v == u"1" || v == u"true";
        } else if (xml.name() == u"sheet") {
            QString target =
                targets.value(xml.attributes().value(QLatin1String("r:id")).toString());
            if (target.isEmpty())
                continue;
            parts << (target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target);
        }
    }
    return parts;
}

} // namespace

SheetText readXlsx(const ZipArchive& archive, const Limits& limits) {
    Workbook wb;
    const QStringList parts = sheetParts(archive, limits, wb.date1904);
    if (parts.isEmpty())
        throw FormatError(QStringLiteral("le classeur ne contient aucune feuille"));
    wb.strings = sharedStrings(
        PartReader(archive, QStringLiteral("xl/sharedStrings.xml"), limits, true), limits.unpacked);
    wb.styles = styles(PartReader(archive, QStringLiteral("xl/styles.xml"), limits, true));
    const auto codeOf = [&wb](int id) {
        return wb.styles.formats.value(id, numberformat::builtinCode(id));
    };
    for (const int id : wb.styles.xfFormats)
        wb.codes.push_back(codeOf(id));
    wb.defaultCode = codeOf(0);
    std::optional<SheetText> first;
    for (const QString& name : parts) {
        SheetText sheet = readSheet(PartReader(archive, name, limits), wb, limits.unpacked);
        if (sheet.hasCcamHeader())
            return sheet;
        if (!first)
            first = std::move(sheet);
    }
    return std::move(*first);
}

} // namespace sheets
