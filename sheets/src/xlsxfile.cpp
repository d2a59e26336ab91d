// The Excel 2007+ workbook: xl/workbook.xml (sheets in order, the 1904 date system), its
// relations (where each sheet is), xl/sharedStrings.xml, xl/styles.xml (numFmt and cellXfs),
// and in the sheet the cells of sheetData (shared, inline, formula, boolean, error and number
// cells with their style's format) and mergeCells. Each part is read by a handler that keeps
// where it is in the part as Expat hands it the elements.
#include "sheets/numberformat.h"
#include "text/cp1252.h"
#include "xmlparts.h"

#include <QHash>

#include <array>
#include <optional>
#include <string>
#include <unordered_map>

namespace sheets {

namespace {

using xmlparts::attribute;
using xmlparts::is;
using xmlparts::localName;

// The texts of an element's runs joined, phonetic runs (rPh) left out: a string item of the
// shared strings, a cell's <v> or <is>. Fed from the element's start, it says when it ends.
class Runs {
public:
    void begin() {
        m_depth = 1;
        m_phonetic = false;
    }
    bool active() const { return m_depth > 0; }
    void start(const char* name) {
        ++m_depth;
        m_phonetic = m_phonetic || is(localName(name), "rPh");
    }
    // True when the element itself ends.
    bool end(const char* name) {
        if (--m_depth == 0)
            return true;
        if (is(localName(name), "rPh"))
            m_phonetic = false;
        return false;
    }
    bool shown() const { return !m_phonetic; }

private:
    int m_depth = 0;
    bool m_phonetic = false;
};

// The shared strings' texts one after the other in one pool, each string's end beside: a
// workbook holds tens of thousands of short strings, which a text each would double.
struct StringTable {
    QByteArray pool;
    std::vector<qsizetype> ends;
    qsizetype size() const { return qsizetype(ends.size()); }
    QByteArrayView at(qsizetype i) const {
        const qsizetype start = i > 0 ? ends[size_t(i - 1)] : 0;
        return QByteArrayView(pool.constData() + start, ends[size_t(i)] - start);
    }
};

class SharedStrings final : public xmlparts::Handler {
public:
    explicit SharedStrings(qint64 limit) : m_limit(limit) {}
    StringTable table;

    void startElement(const char* name, const char**) override {
        if (m_runs.active())
            m_runs.start(name);
        else if (is(localName(name), "si"))
            m_runs.begin();
    }
    void endElement(const char* name) override {
        if (!m_runs.active() || !m_runs.end(name))
            return;
        table.ends.push_back(table.pool.size());
        if (qint64(table.pool.size()) + 8 * qint64(table.ends.size()) > m_limit)
            throw OutOfBudget();
    }
    void characters(const char* text, int size) override {
        if (m_runs.active() && m_runs.shown())
            cp1252::appendLossyUtf8(table.pool, text, size);
    }

private:
    qint64 m_limit;
    Runs m_runs;
};

struct Styles final : xmlparts::Handler {
    QHash<int, QString> formats;
    std::vector<int> xfFormats;
    bool cellXfs = false;

    void startElement(const char* name, const char** attributes) override {
        const char* local = localName(name);
        if (is(local, "numFmt"))
            formats.insert(attribute(attributes, "numFmtId").toInt(),
                           QString::fromUtf8(attribute(attributes, "formatCode")));
        else if (is(local, "cellXfs"))
            cellXfs = true;
        else if (cellXfs && is(local, "xf"))
            xfFormats.push_back(attribute(attributes, "numFmtId").toInt());
    }
    void endElement(const char* name) override {
        if (is(localName(name), "cellXfs"))
            cellXfs = false;
    }
    void characters(const char*, int) override {}
};

// "AB12" → row 11, column 27; false when it is no cell reference within a sheet's bounds.
bool cellReference(QByteArrayView ref, quint32& row, quint32& column) {
    qsizetype i = 0;
    quint64 c = 0;
    quint64 r = 0;
    for (; i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && c <= SheetText::kMaxColumns; ++i)
        c = c * 26 + quint64(ref[i] - 'A' + 1);
    const qsizetype digits = i;
    for (; i < ref.size() && ref[i] >= '0' && ref[i] <= '9' && r <= SheetText::kMaxRows; ++i)
        r = r * 10 + quint64(ref[i] - '0');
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
    StringTable strings;
    std::vector<QString> codes; // the number format code of each cell style
    QString defaultCode;        // that of a cell without a style or with an unknown one
    bool date1904 = false;
    numberformat::Formatter formatter;
};

enum class CellType { Number, Shared, Inline, Text, Boolean, Error };

CellType cellType(QByteArrayView t) {
    if (t == "s")
        return CellType::Shared;
    if (t == "inlineStr")
        return CellType::Inline;
    if (t == "str" || t == "d")
        return CellType::Text;
    if (t == "b")
        return CellType::Boolean;
    if (t == "e")
        return CellType::Error;
    return CellType::Number;
}

// A worksheet's sheetData and mergeCells. Its elements are named without prefixes.
class SheetReader final : public xmlparts::Handler {
public:
    SheetReader(Workbook& wb, qint64 limit) : m_wb(wb), m_limit(limit) {}
    SheetText read(const ZipArchive& archive, const QString& name, const Limits& limits);

    void startElement(const char* name, const char** attributes) override;
    void endElement(const char* name) override;
    void characters(const char* text, int size) override {
        if (m_target && m_runs.shown())
            m_target == &m_text ? cp1252::appendLossyUtf8(m_text, text, size)
                                : void(m_value.append(text, size));
    }

private:
    void startCell(const char** attributes);
    void endCell();
    QByteArrayView numberText();
    void formatNumber();

    Workbook& m_wb;
    qint64 m_limit;
    SheetText m_sheet;
    std::vector<std::array<quint32, 4>> m_merges;
    quint32 m_row = 0;
    quint32 m_column = 0;
    bool m_inRow = false;
    // The <c> being read: where it is, its type and style, its <v> (UTF-8) and its text shown.
    int m_cellDepth = 0;
    quint32 m_cellRow = 0;
    quint32 m_cellColumn = 0;
    CellType m_type = CellType::Number;
    int m_style = 0;
    bool m_hasValue = false;
    QByteArray m_value;
    QByteArray m_text;
    Runs m_runs;
    QByteArray* m_target = nullptr; // m_value or m_text while a <v> or an <is> is read
    // The texts of the numbers shown so far by their <v> and style: a sheet repeats most (the
    // edition's 51,814 number cells hold 8,619 pairs). Short strings, most held in place, and
    // at most kMaxShown of them, whatever the sheet holds.
    static constexpr size_t kMaxShown = 1 << 11;
    std::unordered_map<std::string, std::string> m_shown;
    std::string m_key;
};

void SheetReader::startElement(const char* name, const char** attributes) {
    if (m_target) {
        m_runs.start(name);
    } else if (m_cellDepth > 0) {
        // A <v> or an <is> at any depth of the cell is its value.
        const bool value = is(name, "v");
        if (value || is(name, "is")) {
            m_target = value ? &m_value : &m_text;
            m_runs.begin();
            m_hasValue = true;
        } else {
            ++m_cellDepth;
        }
    } else if (is(name, "row")) {
        // Rows without a number follow the one before.
        const qint64 r = attribute(attributes, "r").toLongLong();
        if (r > 0)
            m_row = quint32(std::min<qint64>(r - 1, SheetText::kMaxRows));
        m_column = 0;
        m_inRow = true;
    } else if (m_inRow && is(name, "c")) {
        startCell(attributes);
    } else if (is(name, "mergeCell")) {
        const QByteArrayView ref = attribute(attributes, "ref");
        const qsizetype colon = ref.indexOf(':');
        quint32 r1, c1, r2, c2;
        if (colon >= 0 && ref.indexOf(':', colon + 1) < 0 &&
            cellReference(ref.first(colon), r1, c1) && cellReference(ref.sliced(colon + 1), r2, c2))
            m_merges.push_back({r1, r2, c1, c2});
    }
}

void SheetReader::endElement(const char* name) {
    if (m_target) {
        if (m_runs.end(name))
            m_target = nullptr;
    } else if (m_cellDepth > 0) {
        if (--m_cellDepth == 0)
            endCell();
    } else if (is(name, "row")) {
        m_inRow = false;
        ++m_row;
    }
}

void SheetReader::startCell(const char** attributes) {
    m_cellRow = m_row;
    m_cellColumn = m_column;
    m_type = CellType::Number;
    m_style = 0;
    // The attributes are read once, in one pass.
    for (const char** a = attributes; *a; a += 2) {
        const QByteArrayView value(a[1]);
        if (is(a[0], "r") && !value.isEmpty() && !cellReference(value, m_cellRow, m_cellColumn))
            throw FormatError(damaged());
        else if (is(a[0], "t"))
            m_type = cellType(value);
        else if (is(a[0], "s"))
            m_style = value.toInt();
    }
    m_cellDepth = 1;
    m_hasValue = false;
    m_value.truncate(0);
    m_text.truncate(0);
}

// The text of the number cell just read: valid until the next cell is read.
QByteArrayView SheetReader::numberText() {
    m_key.assign(m_value.constData(), size_t(m_value.size()));
    m_key.append(1, '\0').append(reinterpret_cast<const char*>(&m_style), sizeof m_style);
    const auto shown = m_shown.find(m_key);
    if (shown != m_shown.end())
        return QByteArrayView(shown->second.data(), qsizetype(shown->second.size()));
    m_text.truncate(0);
    formatNumber();
    if (m_shown.size() < kMaxShown)
        m_shown.emplace(m_key, std::string(m_text.constData(), size_t(m_text.size())));
    return m_text;
}

void SheetReader::formatNumber() {
    bool ok = false;
    const double number = QByteArrayView(m_value).toDouble(&ok);
    if (!ok) {
        cp1252::appendLossyUtf8(m_text, m_value.constData(), m_value.size());
        return;
    }
    const QString& code = m_style >= 0 && size_t(m_style) < m_wb.codes.size()
                              ? m_wb.codes[size_t(m_style)]
                              : m_wb.defaultCode;
    cp1252::appendLossy(m_text, m_wb.formatter.format(number, code, m_wb.date1904));
}

// The cell's value as the cell shows it.
void SheetReader::endCell() {
    const quint32 row = m_cellRow;
    const quint32 column = m_cellColumn;
    m_column = column + 1;
    if (!m_hasValue) {
        m_sheet.touch(row, column);
        return;
    }
    switch (m_type) {
    case CellType::Shared: {
        const qint64 index = QByteArrayView(m_value).toLongLong();
        if (index < 0 || index >= m_wb.strings.size())
            throw FormatError(damaged());
        const QByteArrayView text = m_wb.strings.at(qsizetype(index));
        m_sheet.setCell(row, column, text.data(), text.size());
        break;
    }
    case CellType::Inline:
        m_sheet.setCell(row, column, m_text);
        break;
    case CellType::Text:
        m_text.truncate(0);
        cp1252::appendLossyUtf8(m_text, m_value.constData(), m_value.size());
        m_sheet.setCell(row, column, m_text);
        break;
    case CellType::Boolean:
        m_sheet.setCell(row, column, m_value.trimmed() == "1" ? QByteArray("VRAI") : "FAUX");
        break;
    case CellType::Error:
        m_text.truncate(0);
        cp1252::appendLossy(m_text, frenchError(QString::fromUtf8(m_value)));
        m_sheet.setCell(row, column, m_text);
        break;
    case CellType::Number: {
        const QByteArrayView text = numberText();
        m_sheet.setCell(row, column, text.data(), text.size());
        break;
    }
    }
    if (m_sheet.textBytes() > m_limit)
        throw OutOfBudget();
}

SheetText SheetReader::read(const ZipArchive& archive, const QString& name, const Limits& limits) {
    xmlparts::readPart(archive, name, limits, *this);
    for (const auto& m : m_merges)
        m_sheet.keepTopLeft(m[0], m[1], m[2], m[3]);
    return std::move(m_sheet);
}

// The relations' targets by their Id.
struct Relations final : xmlparts::Handler {
    QHash<QString, QString> targets;
    void startElement(const char* name, const char** attributes) override {
        if (is(localName(name), "Relationship"))
            targets.insert(QString::fromUtf8(attribute(attributes, "Id")),
                           QString::fromUtf8(attribute(attributes, "Target")));
    }
    void endElement(const char*) override {}
    void characters(const char*, int) override {}
};

// The sheets' part names in the workbook's order, and its date system.
struct SheetList final : xmlparts::Handler {
    const QHash<QString, QString>* targets = nullptr;
    QStringList parts;
    bool date1904 = false;
    void startElement(const char* name, const char** attributes) override {
        const char* local = localName(name);
        if (is(local, "workbookPr")) {
            const QByteArrayView v = attribute(attributes, "date1904");
            date1904 = v == "1" || v == "true";
        } else if (is(local, "sheet")) {
            const QString target = targets->value(QString::fromUtf8(attribute(attributes, "r:id")));
            if (!target.isEmpty())
                parts << (target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target);
        }
    }
    void endElement(const char*) override {}
    void characters(const char*, int) override {}
};

} // namespace

SheetText readXlsx(const ZipArchive& archive, const Limits& limits) {
    Workbook wb;
    Relations relations;
    xmlparts::readPart(archive, QStringLiteral("xl/_rels/workbook.xml.rels"), limits, relations);
    SheetList list;
    list.targets = &relations.targets;
    xmlparts::readPart(archive, QStringLiteral("xl/workbook.xml"), limits, list);
    if (list.parts.isEmpty())
        throw FormatError(QStringLiteral("le classeur ne contient aucune feuille"));
    wb.date1904 = list.date1904;
    SharedStrings strings(limits.unpacked);
    xmlparts::readPart(archive, QStringLiteral("xl/sharedStrings.xml"), limits, strings, true);
    wb.strings = std::move(strings.table);
    Styles styles;
    xmlparts::readPart(archive, QStringLiteral("xl/styles.xml"), limits, styles, true);
    const auto codeOf = [&styles](int id) {
        return styles.formats.value(id, numberformat::builtinCode(id));
    };
    for (const int id : styles.xfFormats)
        wb.codes.push_back(codeOf(id));
    wb.defaultCode = codeOf(0);
    std::optional<SheetText> first;
    for (const QString& name : list.parts) {
        SheetText sheet = SheetReader(wb, limits.unpacked).read(archive, name, limits);
        if (sheet.hasCcamHeader())
            return sheet;
        if (!first)
            first = std::move(sheet);
    }
    return std::move(*first);
}

} // namespace sheets
