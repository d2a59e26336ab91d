// The Excel 97–2003 workbook (BIFF8 records in the "Workbook" stream of a compound file). The
// records read: BOF, EOF, FILEPASS, DATEMODE, FORMAT, XF, BOUNDSHEET, SST and its CONTINUE, and
// in a sheet LABELSST, LABEL, RSTRING, NUMBER, RK, MULRK, FORMULA (its cached value, STRING
// after it), BOOLERR, BLANK, MULBLANK and MERGEDCELLS. Every other record is skipped.
#include "compoundfile.h"
#include "sheets/numberformat.h"
#include "sheets/readprogress.h"
#include "sheets/sheeterror.h"
#include "sheets/workbook.h"
#include "text/cp1252.h"

#include <QHash>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

namespace sheets {

namespace {

enum Record : quint16 {
    kBof = 0x0809,
    kEof = 0x000A,
    kFilePass = 0x002F,
    kDateMode = 0x0022,
    kFormat = 0x041E,
    kXf = 0x00E0,
    kBoundSheet = 0x0085,
    kSst = 0x00FC,
    kContinue = 0x003C,
    kLabelSst = 0x00FD,
    kLabel = 0x0204,
    kRString = 0x00D6,
    kNumber = 0x0203,
    kRk = 0x027E,
    kMulRk = 0x00BD,
    kFormula = 0x0006,
    kString = 0x0207,
    kBoolErr = 0x0205,
    kBlank = 0x0201,
    kMulBlank = 0x00BE,
    kMergedCells = 0x00E5,
};

[[noreturn]] void damagedWorkbook() {
    throw FormatError(QStringLiteral("le classeur Excel est endommagé ou tronqué"));
}

[[noreturn]] void passwordProtected() {
    throw FormatError(QStringLiteral("il est protégé par un mot de passe"));
}

struct RecordView {
    quint16 type = 0;
    const char* data = nullptr;
    qsizetype size = 0;
    qsizetype offset = 0; // of the record's header in the stream

    quint16 u16(qsizetype at) const {
        return at + 2 <= size ? qFromLittleEndian<quint16>(data + at) : 0;
    }
    quint32 u32(qsizetype at) const {
        return at + 4 <= size ? qFromLittleEndian<quint32>(data + at) : 0;
    }
    double f64(qsizetype at) const {
        double v = 0;
        if (at + 8 <= size)
            std::memcpy(&v, data + at, 8); // little-endian IEEE 754, as every target is
        return v;
    }
};

class Records {
public:
    Records(const QByteArray& stream, qsizetype from) : m_stream(stream), m_pos(from) {}
    bool next(RecordView& r) {
        if (m_pos + 4 > m_stream.size())
            return false;
        r.offset = m_pos;
        r.type = qFromLittleEndian<quint16>(m_stream.constData() + m_pos);
        r.size = qFromLittleEndian<quint16>(m_stream.constData() + m_pos + 2);
        if (m_pos + 4 + r.size > m_stream.size())
            damagedWorkbook();
        r.data = m_stream.constData() + m_pos + 4;
        m_pos += 4 + r.size;
        return true;
    }
    // The record that follows, without taking it.
    quint16 peekType() const {
        return m_pos + 2 <= m_stream.size()
                   ? qFromLittleEndian<quint16>(m_stream.constData() + m_pos)
                   : 0;
    }

private:
    const QByteArray& m_stream;
    qsizetype m_pos;
};

// The bytes of a record and its CONTINUE records, read as one: a string's characters that
// cross into a CONTINUE start there with a new flags byte (their width); anything else goes
// straight on.
class Segments {
public:
    void add(const RecordView& r) {
        m_parts.push_back({r.data, r.size});
        m_total += r.size;
    }
    // The bytes of all the records.
    qint64 total() const { return m_total; }
    bool atEnd() {
        skipEmpty();
        return m_part >= m_parts.size();
    }
    quint8 u8() {
        skipEmpty();
        if (m_part >= m_parts.size())
            damagedWorkbook();
        return quint8(m_parts[m_part].first[m_pos++]);
    }
    quint16 u16() { return quint16(u8() | u8() << 8); }
    quint32 u32() { return quint32(u16()) | quint32(u16()) << 16; }
    void skip(qint64 n) {
        while (n > 0) {
            skipEmpty();
            if (m_part >= m_parts.size())
                damagedWorkbook();
            const qint64 step = std::min<qint64>(n, m_parts[m_part].second - m_pos);
            m_pos += qsizetype(step);
            n -= step;
        }
    }
    QString chars(quint32 count, bool wide) {
        QString out;
        out.reserve(qsizetype(std::min<quint32>(count, 1 << 16)));
        while (count > 0) {
            if (m_part >= m_parts.size())
                damagedWorkbook();
            if (m_pos >= m_parts[m_part].second) {
                ++m_part;
                m_pos = 0;
                wide = (u8() & 1) != 0; // the CONTINUE's own flags byte
                continue;
            }
            const char* p = m_parts[m_part].first + m_pos;
            const qsizetype left = m_parts[m_part].second - m_pos;
            const qsizetype n = std::min<qsizetype>(count, wide ? left / 2 : left);
            if (n == 0)
                damagedWorkbook(); // a character cut in two
            for (qsizetype i = 0; i < n; ++i)
                out += wide ? QChar(qFromLittleEndian<quint16>(p + 2 * i)) : QChar(uchar(p[i]));
            m_pos += wide ? 2 * n : n;
            count -= quint32(n);
        }
        return out;
    }

private:
    void skipEmpty() {
        while (m_part < m_parts.size() && m_pos >= m_parts[m_part].second) {
            ++m_part;
            m_pos = 0;
        }
    }
    std::vector<std::pair<const char*, qsizetype>> m_parts;
    qint64 m_total = 0;
    size_t m_part = 0;
    qsizetype m_pos = 0;
};

// A string as BIFF8 writes it: 16-bit length (8-bit in short strings), flags, then rich text
// runs and phonetic data counted after the characters.
QString readString(Segments& s, bool shortLength) {
    const quint32 count = shortLength ? s.u8() : s.u16();
    const quint8 flags = s.u8();
    const quint16 runs = flags & 0x08 ? s.u16() : 0;
    const quint32 extra = flags & 0x04 ? s.u32() : 0;
    QString text = s.chars(count, flags & 0x01);
    s.skip(qint64(runs) * 4 + extra);
    return text;
}

QString recordString(const RecordView& r, qsizetype at, bool shortLength) {
    if (at > r.size)
        damagedWorkbook();
    Segments s;
    RecordView rest = r;
    rest.data += at;
    rest.size -= at;
    s.add(rest);
    return readString(s, shortLength);
}

struct SheetEntry {
    quint32 offset;
    quint8 type;
};

// The shared strings, Windows-1252, one after the other in one array.
struct SharedStrings {
    QByteArray bytes;
    std::vector<std::pair<quint32, quint32>> spans; // offset and length of each

    size_t size() const { return spans.size(); }
};

struct Globals {
    SharedStrings strings;
    QHash<quint16, QString> formats;
    std::vector<quint16> xfFormats; // the format number of each XF
    std::vector<SheetEntry> sheets;
    bool date1904 = false;
    ReadProgress* progress = nullptr; // the sheets' records counted, by their offset
};

void readSst(Records& records, const RecordView& first, Globals& g, qint64 limit) {
    Segments s;
    s.add(first);
    RecordView r;
    while (records.peekType() == kContinue && records.next(r))
        s.add(r);
    s.skip(4);
    const quint32 unique = s.u32();
    qint64 held = 0;
    g.strings.spans.reserve(std::min<quint32>(unique, 1 << 20));
    // A character takes a byte at least in the records: their size is room enough.
    g.strings.bytes.reserve(qsizetype(std::min(s.total(), limit)));
    for (quint32 i = 0; i < unique && !s.atEnd(); ++i) {
        const qsizetype at = g.strings.bytes.size();
        cp1252::appendLossy(g.strings.bytes, readString(s, false));
        const qsizetype length = g.strings.bytes.size() - at;
        held += length + 32;
        if (held > limit || g.strings.bytes.size() > qsizetype(0xFFFFFFFFu))
            throw OutOfBudget();
        g.strings.spans.emplace_back(quint32(at), quint32(length));
    }
}

Globals readGlobals(const QByteArray& stream, qint64 limit) {
    Globals g;
    Records records(stream, 0);
    RecordView r;
    if (!records.next(r) || r.type != kBof)
        damagedWorkbook();
    if (r.u16(0) != 0x0600)
        throw FormatError(QStringLiteral("ce classeur Excel antérieur à Excel 97 n'est pas lu"));
    while (records.next(r) && r.type != kEof) {
        switch (r.type) {
        case kFilePass:
            passwordProtected();
        case kDateMode:
            g.date1904 = r.u16(0) == 1;
            break;
        case kFormat:
            g.formats.insert(r.u16(0), recordString(r, 2, false));
            break;
        case kXf:
            g.xfFormats.push_back(r.u16(2));
            break;
        case kBoundSheet:
            if (r.size >= 8)
                g.sheets.push_back({r.u32(0), quint8(r.data[5])});
            break;
        case kSst:
            readSst(records, r, g, limit);
            break;
        default:
            break;
        }
    }
    return g;
}

class SheetReader {
public:
    SheetReader(const Globals& g, SheetText& sheet) : m_g(g), m_sheet(sheet) {}

    void number(quint32 row, quint32 column, quint16 xf, double value) {
        m_sheet.setCell(row, column,
                        cp1252::encodeLossy(m_formatter.format(value, formatOf(xf), m_g.date1904)));
    }
    void text(quint32 row, quint32 column, const QString& value) {
        m_sheet.setCell(row, column, cp1252::encodeLossy(value));
    }
    void record(Records& records, const RecordView& r);
    void applyMerges() {
        for (const auto& m : m_merges)
            m_sheet.keepTopLeft(m[0], m[1], m[2], m[3]);
    }

private:
    QString formatOf(quint16 xf) const {
        const quint16 id = xf < m_g.xfFormats.size() ? m_g.xfFormats[xf] : 0;
        const auto own = m_g.formats.constFind(id);
        return own != m_g.formats.constEnd() ? *own : numberformat::builtinCode(id);
    }
    static double rk(quint32 value) {
        double v;
        if (value & 0x02) {
            v = double(qint32(value) >> 2);
        } else {
            const quint64 bits = quint64(value & 0xFFFFFFFCu) << 32;
            std::memcpy(&v, &bits, 8);
        }
        return value & 0x01 ? v / 100 : v;
    }
    void formula(Records& records, const RecordView& r);
    void boolErr(quint32 row, quint32 column, quint8 value, bool error);

    const Globals& m_g;
    SheetText& m_sheet;
    numberformat::Formatter m_formatter;
    std::vector<std::array<quint32, 4>> m_merges;
};

void SheetReader::boolErr(quint32 row, quint32 column, quint8 value, bool error) {
    if (!error) {
        text(row, column, value ? QStringLiteral("VRAI") : QStringLiteral("FAUX"));
        return;
    }
    static const QHash<quint8, QString> errors = {
        {0x00, QStringLiteral("#NUL!")},    {0x07, QStringLiteral("#DIV/0!")},
        {0x0F, QStringLiteral("#VALEUR!")}, {0x17, QStringLiteral("#REF!")},
        {0x1D, QStringLiteral("#NOM?")},    {0x24, QStringLiteral("#NOMBRE!")},
        {0x2A, QStringLiteral("#N/A")}};
    text(row, column, errors.value(value, QStringLiteral("#N/A")));
}

void SheetReader::formula(Records& records, const RecordView& r) {
    const quint32 row = r.u16(0);
    const quint32 column = r.u16(2);
    if (r.size < 14)
        damagedWorkbook();
    if (r.u16(12) != 0xFFFF) {
        number(row, column, r.u16(4), r.f64(6));
        return;
    }
    const quint8 kind = quint8(r.data[6]);
    if (kind == 1 || kind == 2) {
        boolErr(row, column, quint8(r.data[8]), kind == 2);
    } else if (kind == 0) {
        // The text result is the STRING record that follows, after the SHRFMLA, ARRAY or
        // TABLE record (and its CONTINUE) that the first cell of a shared, array or table
        // formula carries.
        constexpr quint16 kShrFmla = 0x04BC, kArray = 0x0221, kTable = 0x0236;
        RecordView s;
        for (quint16 t = records.peekType();
             t == kShrFmla || t == kArray || t == kTable || t == kContinue; t = records.peekType())
            records.next(s);
        m_sheet.touch(row, column); // a formula with no STRING after it still holds its cell
        if (records.peekType() == kString && records.next(s)) {
            // A long text goes on in CONTINUE records, each starting with its flags byte.
            Segments parts;
            parts.add(s);
            RecordView more;
            while (records.peekType() == kContinue && records.next(more))
                parts.add(more);
            text(row, column, readString(parts, false));
        }
    } else {
        m_sheet.touch(row, column);
    }
}

void SheetReader::record(Records& records, const RecordView& r) {
    switch (r.type) {
    case kLabelSst: {
        const quint32 index = r.u32(6);
        if (index >= m_g.strings.size())
            damagedWorkbook();
        const auto [at, length] = m_g.strings.spans[index];
        m_sheet.setCell(r.u16(0), r.u16(2), m_g.strings.bytes.constData() + at, length);
        break;
    }
    case kLabel:
    case kRString:
        text(r.u16(0), r.u16(2), recordString(r, 6, false));
        break;
    case kNumber:
        number(r.u16(0), r.u16(2), r.u16(4), r.f64(6));
        break;
    case kRk:
        number(r.u16(0), r.u16(2), r.u16(4), rk(r.u32(6)));
        break;
    case kMulRk:
        for (qsizetype at = 4, column = r.u16(2); at + 6 <= r.size - 2; at += 6, ++column)
            number(r.u16(0), quint32(column), r.u16(at), rk(r.u32(at + 2)));
        break;
    case kFormula:
        formula(records, r);
        break;
    case kBoolErr:
        boolErr(r.u16(0), r.u16(2), r.size > 6 ? quint8(r.data[6]) : 0,
                r.size > 7 && r.data[7] != 0);
        break;
    case kBlank:
        m_sheet.touch(r.u16(0), r.u16(2));
        break;
    case kMulBlank:
        for (qsizetype at = 4, column = r.u16(2); at + 2 <= r.size - 2; at += 2, ++column)
            m_sheet.touch(r.u16(0), quint32(column));
        break;
    case kMergedCells:
        for (qsizetype i = 0, n = r.u16(0); i < n && 2 + 8 * i + 8 <= r.size; ++i) {
            const qsizetype at = 2 + 8 * i;
            m_merges.push_back({r.u16(at), r.u16(at + 2), r.u16(at + 4), r.u16(at + 6)});
        }
        break;
    default:
        break;
    }
}

SheetText readSheet(const QByteArray& stream, const SheetEntry& entry, const Globals& g) {
    Records records(stream, qsizetype(entry.offset));
    RecordView r;
    if (!records.next(r) || r.type != kBof)
        damagedWorkbook();
    SheetText sheet;
    // The sheet's text is about as large as its records (up to the next sheet's) and the
    // shared strings they show.
    qsizetype end = stream.size();
    for (const SheetEntry& other : g.sheets)
        if (other.offset > entry.offset)
            end = std::min(end, qsizetype(other.offset));
    sheet.reserve(end - qsizetype(entry.offset) + g.strings.bytes.size());
    SheetReader reader(g, sheet);
    // Charts and other substreams inside a sheet have their own BOF and EOF.
    int depth = 1;
    while (depth > 0) {
        if (!records.next(r))
            damagedWorkbook();
        if (g.progress) {
            g.progress->reach(r.offset);
            g.progress->throwIfCancelled();
        }
        if (r.type == kBof)
            ++depth;
        else if (r.type == kEof)
            --depth;
        else if (depth == 1)
            reader.record(records, r);
    }
    reader.applyMerges();
    return sheet;
}

} // namespace

SheetText readXls(QByteArray bytes, const Limits& limits) {
    QByteArray stream;
    {
        const CompoundFile file(bytes);
        if (file.hasStream(QStringLiteral("EncryptedPackage")))
            passwordProtected(); // an Excel 2007+ workbook saved with a password
        if (!file.hasStream(QStringLiteral("Workbook"))) {
            if (file.hasStream(QStringLiteral("Book")))
                throw FormatError(
                    QStringLiteral("ce classeur Excel antérieur à Excel 97 n'est pas lu"));
            throw FormatError(
                QStringLiteral("ce fichier composé ne contient aucun classeur Excel"));
        }
        // The stream is all that is read from now on: made of the file's own bytes.
        stream = file.takeStream(QStringLiteral("Workbook"), std::move(bytes));
    }
    if (qint64(stream.size()) > limits.unpacked)
        throw OutOfBudget();
    Globals g = readGlobals(stream, limits.unpacked);
    g.progress = limits.progress;
    std::optional<SheetText> first;
    for (const SheetEntry& entry : g.sheets) {
        if (entry.type != 0)
            continue; // charts, macros, modules
        SheetText sheet = readSheet(stream, entry, g);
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
