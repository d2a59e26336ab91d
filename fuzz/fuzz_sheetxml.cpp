// The sheet XML of .xlsx and .ods: the input is a sheet part (the first byte chooses which),
// put with the parts around it in a ZIP written here (entries stored, their checksums right);
// whatever the XML, the read ends with a sheet, a damage named or a bound passed, and the
// export made of the sheet is no larger than the size it announced.

#include "reference.h"
#include "sheets/sheeterror.h"
#include "sheets/workbook.h"
#include "sheets/ziparchive.h"

#include <zlib.h>

#include <QtEndian>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

void put16(QByteArray& out, quint16 v) {
    out.append(char(v & 0xFF)).append(char(v >> 8));
}
void put32(QByteArray& out, quint32 v) {
    put16(out, quint16(v & 0xFFFF));
    put16(out, quint16(v >> 16));
}

// A ZIP of stored entries, as the format describes it: local headers, directory, its end.
QByteArray storedZip(const std::vector<std::pair<QByteArray, QByteArray>>& entries) {
    QByteArray out;
    QByteArray directory;
    for (const auto& [name, data] : entries) {
        const quint32 crc =
            quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        const quint32 offset = quint32(out.size());
        put32(out, 0x04034b50);
        put16(out, 20), put16(out, 0), put16(out, 0), put16(out, 0), put16(out, 0);
        put32(out, crc), put32(out, quint32(data.size())), put32(out, quint32(data.size()));
        put16(out, quint16(name.size())), put16(out, 0);
        out += name + data;
        put32(directory, 0x02014b50);
        put16(directory, 20), put16(directory, 20), put16(directory, 0), put16(directory, 0);
        put16(directory, 0), put16(directory, 0);
        put32(directory, crc), put32(directory, quint32(data.size()));
        put32(directory, quint32(data.size()));
        put16(directory, quint16(name.size())), put16(directory, 0), put16(directory, 0);
        put16(directory, 0), put16(directory, 0), put32(directory, 0), put32(directory, offset);
        directory += name;
    }
    const quint32 at = quint32(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0), put16(out, 0), put16(out, quint16(entries.size()));
    put16(out, quint16(entries.size())), put32(out, quint32(directory.size())), put32(out, at);
    put16(out, 0);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const bool ods = data[0] & 1;
    const QByteArray part(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
    std::vector<std::pair<QByteArray, QByteArray>> entries;
    if (ods) {
        entries = {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                   {"content.xml", part}};
    } else {
        entries = {{"xl/workbook.xml",
                    "<workbook xmlns:r=\"r\"><sheets><sheet r:id=\"rId1\"/></sheets></workbook>"},
                   {"xl/_rels/workbook.xml.rels",
                    "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
                    "</Relationships>"},
                   {"xl/sharedStrings.xml", "<sst><si><t>Code</t></si><si><r><t>Te</t></r><r><t>xte"
                                            "</t></r></si></sst>"},
                   {"xl/styles.xml",
                    "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode="
                    "\"0.00\"/></numFmts><cellXfs><xf numFmtId=\"0\"/><xf numFmtId="
                    "\"164\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>"},
                   {"xl/worksheets/sheet1.xml", part}};
    }
    const QByteArray zip = storedZip(entries);
    sheets::Limits limits;
    limits.unpacked = 100 * qint64(zip.size());
    try {
        const sheets::SheetText sheet = sheets::readWorkbook(zip, limits);
        if (sheet.exportSize() <= limits.unpacked)
            CHECK(sheet.exportText().size() <= sheet.exportSize());
    } catch (const sheets::FormatError& error) {
        CHECK(!error.reason().isEmpty());
    } catch (const sheets::OutOfBudget&) {
    }
    return 0;
}
