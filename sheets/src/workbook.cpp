#include "sheets/workbook.h"

#include "compoundfile.h"
#include "sheets/readprogress.h"
#include "sheets/sheeterror.h"
#include "sheets/ziparchive.h"

#include <memory>
#include <optional>

namespace sheets {

namespace {

enum class Kind { None, Xls, Xlsx, Ods, Archive };

const QByteArray kOdsType = "application/vnd.oasis.opendocument.spreadsheet";

Kind kindOfZip(const ZipArchive& archive, const Limits& limits) {
    if (archive.find(QStringLiteral("xl/workbook.xml")))
        return Kind::Xlsx;
    if (const auto* mimetype = archive.find(QStringLiteral("mimetype"))) {
        if (archive.read(*mimetype, limits.unpacked, 256).trimmed() == kOdsType &&
            archive.find(QStringLiteral("content.xml")))
            return Kind::Ods;
    }
    return Kind::Archive;
}

SheetText readZipDocument(const ZipArchive& archive, Kind kind, const Limits& limits) {
    return kind == Kind::Xlsx ? readXlsx(archive, limits) : readOds(archive, limits);
}

// The bytes of a workbook held in an archive: an `.xls`, or an `.xlsx`/`.ods` (itself a ZIP);
// anything else in it (an archive inside, a notice) is no workbook.
std::optional<QByteArray> workbookBytes(const ZipArchive& archive, const ZipArchive::Entry& entry,
                                        const Limits& limits) {
    const QByteArray head = archive.read(entry, limits.unpacked, 8);
    if (!CompoundFile::looksLikeCompound(head) && !ZipArchive::looksLikeZip(head))
        return std::nullopt;
    return archive.read(entry, limits.unpacked);
}

std::optional<SheetText> readHeldWorkbook(QByteArray bytes, const Limits& limits) {
    if (CompoundFile::looksLikeCompound(bytes))
        return readXls(std::move(bytes), limits);
    const ZipArchive inner(bytes);
    const Kind kind = kindOfZip(inner, limits);
    if (kind == Kind::Archive)
        return std::nullopt;
    return readZipDocument(inner, kind, limits);
}

// `bytes` are the archive's: they go with it once its last entry is inflated, before that
// entry is read.
SheetText readArchive(std::unique_ptr<const ZipArchive> archive, QByteArray bytes,
                      const Limits& limits) {
    // The workbooks are read one at a time: the first whose sheet holds the CCAM header is
    // taken, else the largest.
    std::optional<SheetText> largest;
    const size_t count = archive->entries().size();
    for (size_t i = 0; i < count; ++i) {
        std::optional<QByteArray> held = workbookBytes(*archive, archive->entries()[i], limits);
        if (i + 1 == count) {
            archive.reset();
            bytes = QByteArray();
        }
        if (!held)
            continue;
        std::optional<SheetText> sheet = readHeldWorkbook(std::move(*held), limits);
        if (!sheet)
            continue;
        if (sheet->hasCcamHeader())
            return std::move(*sheet);
        if (!largest || sheet->exportSize() > largest->exportSize())
            largest = std::move(sheet);
    }
    if (!largest)
        throw FormatError(QStringLiteral("l'archive ne contient aucun classeur (.xls, .xlsx, "
                                         ".ods)"));
    return std::move(*largest);
}

// A workbook in ZIP (`.xlsx`, `.ods`) or an archive of workbooks; `bytes` are the archive's
// when it is read from memory.
SheetText readZip(std::unique_ptr<const ZipArchive> archive, QByteArray bytes,
                  const Limits& limits) {
    const Kind kind = kindOfZip(*archive, limits);
    if (kind == Kind::Archive)
        return readArchive(std::move(archive), std::move(bytes), limits);
    return readZipDocument(*archive, kind, limits);
}

} // namespace

bool isWorkbookStart(const QByteArray& head) {
    return CompoundFile::looksLikeCompound(head) || ZipArchive::looksLikeZip(head);
}

SheetText readWorkbook(QByteArray bytes, const Limits& limits) {
    if (limits.progress)
        limits.progress->setTotal(bytes.size());
    if (CompoundFile::looksLikeCompound(bytes))
        return readXls(std::move(bytes), limits);
    auto archive = std::make_unique<const ZipArchive>(bytes, limits.progress);
    return readZip(std::move(archive), std::move(bytes), limits);
}

SheetText readZipFile(fileread::InputFile& file, qint64 size, const Limits& limits) {
    if (limits.progress)
        limits.progress->setTotal(size);
    return readZip(std::make_unique<const ZipArchive>(file, size, limits.progress), QByteArray(),
                   limits);
}

} // namespace sheets
