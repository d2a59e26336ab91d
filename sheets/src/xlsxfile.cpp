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

// The text of the element the reader is on, its runs' texts joined (phonetic runs left out).
QString elementText(PartReader& xml) {
    QString text;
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
            text += xml.text();
        } else if (token == QXmlStreamReader::EndDocument) {
            throw FormatError(damaged());
        }
    }
    return text;
}

std::vector<QByteArray> sharedStrings(PartReader&& xml, qint64 limit) {
    std::vector<QByteArray> strings;
    qint64 held = 0;
    while (next(xml) != QXmlStreamReader::EndDocument) {
        if (xml.isStartElement() && xml.name() == u"si") {
            strings.push_back(cp1252::encodeLossy(elementText(xml)));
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
    bool date1904 = false;
    numberformat::Formatter formatter;
};

// One <c> element: its value as the cell shows it.
void readCell(PartReader& xml, Workbook& wb, SheetText& sheet, quint32 row, quint32 column) {
    const QXmlStreamAttributes attributes = xml.attributes();
    const QStringView type = attributes.value(QLatin1String("t"));
    const int style = attributes.value(QLatin1String("s")).toInt();
    QString value;
    bool hasValue = false;
    QString inlineText;
    int depth = 1;
    while (depth > 0) {
        const auto token = next(xml);
        if (token == QXmlStreamReader::EndDocument)
            throw FormatError(damaged());
        if (token == QXmlStreamReader::EndElement) {
            --depth;
        } else if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"v") {
                value = elementText(xml);
                hasValue = true;
            } else if (xml.name() == u"is") {
                inlineText = elementText(xml);
                hasValue = true;
            } else {
                ++depth;
            }
        }
    }
    if (!hasValue) {
        sheet.touch(row, column);
        return;
    }
    if (type == u"s") {
        const qint64 index = value.toLongLong();
        if (index < 0 || quint64(index) >= wb.strings.size())
            throw FormatError(damaged());
        sheet.setCell(row, column, wb.strings[size_t(index)]);
    } else if (type == u"inlineStr") {
        sheet.setCell(row, column, cp1252::encodeLossy(inlineText));
    } else if (type == u"str" || type == u"d") {
        sheet.setCell(row, column, cp1252::encodeLossy(value));
    } else if (type == u"b") {
        sheet.setCell(row, column, value.trimmed() == u"1" ? "VRAI" : "FAUX");
    } else if (type == u"e") {
        sheet.setCell(row, column, cp1252::encodeLossy(frenchError(value)));
    } else {
        bool ok = false;
        const double number = value.toDouble(&ok);
        const int id = style >= 0 && size_t(style) < wb.styles.xfFormats.size()
                           ? wb.styles.xfFormats[size_t(style)]
                           : 0;
        const QString code = wb.styles.formats.value(id, numberformat::builtinCode(id));
        sheet.setCell(row, column,
                      ok ? cp1252::encodeLossy(wb.formatter.format(number, code, wb.date1904))
                         : cp1252::encodeLossy(value));
    }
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
            const QXmlStreamAttributes attributes = xml.attributes();
            const auto ref = attributes.value(QLatin1String("r"));
            if (!ref.isEmpty() && !cellReference(ref, r, c))
                throw FormatError(damaged());
            readCell(xml, wb, sheet, r, c);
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
