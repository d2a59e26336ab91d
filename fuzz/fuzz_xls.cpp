// The compound file and its BIFF8 records: whatever the bytes, the read ends (a sheet, a
// damage named, or a bound passed) without reading outside the bytes, and the export made of
// the sheet is no larger than the size it announced; the pane's text the sheet makes of its own
// bytes is that export as the text load makes it, with the line breaks the sheet counted.

#include "reference.h"
#include "sheets/sheeterror.h"
#include "sheets/workbook.h"
#include "text/textload.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The signature is given: the mutations go to what follows it.
    QByteArray bytes("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    bytes.append(reinterpret_cast<const char*>(data), qsizetype(size));
    sheets::Limits limits;
    limits.unpacked = 100 * qint64(bytes.size());
    try {
        sheets::SheetText sheet = sheets::readXls(bytes, limits);
        if (sheet.exportSize() <= limits.unpacked) {
            const QByteArray exported = sheet.exportText();
            CHECK(exported.size() <= sheet.exportSize());
            const qint64 breaks = sheet.paneLineBreaks();
            const QByteArray pane = sheet.takePaneText();
            CHECK(pane == textload::assembleText(exported).bytes());
            CHECK(breaks == pane.count('\n'));
        }
    } catch (const sheets::FormatError& error) {
        CHECK(!error.reason().isEmpty());
    } catch (const sheets::OutOfBudget&) {
    }
    return 0;
}
