#pragma once

#include "sheets/sheettext.h"

#include <QByteArray>

namespace fileread {
class InputFile;
}

/// A workbook's first sheet holding the CCAM's header (else its first sheet), whatever wrote it.
namespace sheets {

class ReadProgress;

/// What a read may take: the unpacked bytes of one archive entry or one stream.
struct Limits {
    qint64 unpacked = qint64(1) << 40;
    /// Where the readers count the input they consume and learn that the read is cancelled
    /// (then they raise ReadCancelled); none when null.
    ReadProgress* progress = nullptr;
};

/// True when `head` starts as a workbook or an archive does (compound file or ZIP).
bool isWorkbookStart(const QByteArray& head);

/// The sheet to show of a workbook (`.xls`, `.xlsx`, `.ods`) or of a ZIP archive holding
/// workbooks (the one whose first sheet holds the CCAM header, else the largest). Raises
/// FormatError with the French reason, OutOfBudget past `limits`.
SheetText readWorkbook(QByteArray bytes, const Limits& limits);
/// The same for a ZIP-based workbook or archive (`.xlsx`, `.ods`, a ZIP of workbooks) that
/// `file` holds, `size` bytes long, read where it lies: the archive's bytes are read as its
/// entries are inflated, never held whole.
SheetText readZipFile(fileread::InputFile& file, qint64 size, const Limits& limits);

/// The readers of each kind (xlsfile.cpp, xlsxfile.cpp, odsfile.cpp); `archive` is the ZIP the
/// document's parts are in.
class ZipArchive;
/// `bytes` are let go once the workbook's stream is taken out of them.
SheetText readXls(QByteArray bytes, const Limits& limits);
SheetText readXlsx(const ZipArchive& archive, const Limits& limits);
SheetText readOds(const ZipArchive& archive, const Limits& limits);

} // namespace sheets
