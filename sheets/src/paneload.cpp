#include "sheets/paneload.h"

#include "compoundfile.h"
#include "sheets/csvtext.h"
#include "sheets/readprogress.h"
#include "sheets/sheeterror.h"
#include "sheets/sheettext.h"
#include "sheets/workbook.h"
#include "sheets/ziparchive.h"
#include "system/fileread.h"
#include "text/usererror.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <new>

namespace {

const QString kOutOfMemory = QStringLiteral("Mémoire insuffisante");
const QString kOverCapacity = QStringLiteral("Le texte dépasse la capacité du mémo");
constexpr qint64 kGrowthMargin = qint64(64) << 20;
// The sizes past which a workbook's read is expected to take about a third of a second.
constexpr qint64 kSlowZip = qint64(512) << 10;
constexpr qint64 kSlowCompound = qint64(4) << 20;

QString shownPath(const QString& fileName) {
    return QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
}

// The first bytes of a regular file, or nothing: what is no regular file, or cannot be opened,
// is left to the text load, which words why.
QByteArray leadingBytes(const QString& fileName, qsizetype n) {
    fileread::InputFile file(fileName);
    fileread::InputFile::Kind kind;
    qint64 size = 0;
    if (!file.isOpen() || !file.inspect(kind, size) || kind != fileread::InputFile::Kind::Regular)
        return {};
    QByteArray head(n, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < n) {
        const qint64 r = file.read(head.data() + got, n - got);
        if (r <= 0)
            break;
        got += qsizetype(r);
    }
    head.truncate(got);
    return head;
}

// The whole file's bytes, within what the memory can give.
QByteArray wholeFile(const QString& fileName, qint64 available) {
    fileread::InputFile file(fileName);
    fileread::InputFile::Kind kind;
    qint64 size = 0;
    if (!file.isOpen() || !file.inspect(kind, size))
        throw UserError(textload::openErrorMessage(fileName, file.error()));
    // Reading takes the file's bytes; what is read from it takes about as much again.
    if (available >= 0 && 2 * size > available)
        throw UserError(kOutOfMemory);
    file.prepareSequential();
    constexpr qsizetype kPiece = 1 << 20;
    QByteArray bytes;
    // Room for the last read's piece too: growing the buffer at the end would copy it whole.
    bytes.reserve(qsizetype(size) + kPiece);
    for (;;) {
        const qsizetype at = bytes.size();
        if (available >= 0 && 2 * qint64(at) > available)
            throw UserError(kOutOfMemory);
        // As the text load: a file that still gives bytes well past its reported size is
        // growing while it is read, or no regular file.
        if (qint64(at) > size + kGrowthMargin)
            throw UserError(
                QStringLiteral("Impossible d'ouvrir le fichier \"%1\". Le fichier change "
                               "pendant sa lecture, ou ce n'est pas un fichier "
                               "ordinaire")
                    .arg(shownPath(fileName)));
        bytes.resize(at + kPiece);
        const qint64 got = file.read(bytes.data() + at, kPiece);
        if (got < 0)
            throw UserError(textload::openErrorMessage(fileName, file.error()));
        bytes.resize(at + qsizetype(got));
        if (got == 0)
            return bytes;
    }
}

// What a workbook's read may take: the memory the system can still give, and under an
// address-space limit the room the window leaves (-1: no limit).
qint64 workbookBudget() {
    const qint64 memory = fileread::availableMemory();
    const qint64 room = fileread::addressSpaceRoom();
    if (memory < 0 || room < 0)
        return std::max(memory, room);
    return std::min(memory, room);
}

// The sheet of the workbook `fileName`: a compound file read whole (its sectors are read at
// random), a ZIP read where it lies (its entries are inflated as they are read).
sheets::SheetText readSheet(const QString& fileName, bool inZip, qint64 available,
                            sheets::Limits& limits) {
    const auto bound = [&](qint64 size) {
        limits.unpacked = 100 * size;
        if (available >= 0)
            limits.unpacked = std::min(limits.unpacked, available / 2);
    };
    if (!inZip) {
        QByteArray bytes = wholeFile(fileName, available);
        bound(bytes.size());
        return sheets::readWorkbook(std::move(bytes), limits);
    }
    fileread::InputFile file(fileName);
    fileread::InputFile::Kind kind;
    qint64 size = 0;
    if (!file.isOpen() || !file.inspect(kind, size))
        throw UserError(textload::openErrorMessage(fileName, file.error()));
    bound(size);
    return sheets::readZipFile(file, size, limits);
}

TextBuffer workbookText(const QString& fileName, bool inZip, const textload::Capacity& capacity,
                        sheets::ReadProgress* progress) {
    const qint64 available = workbookBudget();
    try {
        QByteArray text;
        {
            // The file's bytes go as soon as what is read of them is taken out of them; the
            // sheet's own bytes become the pane's text.
            sheets::Limits limits;
            limits.progress = progress;
            sheets::SheetText sheet = readSheet(fileName, inZip, available, limits);
            const qint64 size = sheet.exportSize();
            if (capacity.bytes >= 0 && size > capacity.bytes)
                throw UserError(kOverCapacity);
            // The text is bounded as the unpacked bytes are: a few cells far apart in a small
            // workbook would otherwise make gigabytes of tabs.
            if (size > limits.unpacked || (available >= 0 && size + size / 8 > available))
                throw UserError(kOutOfMemory);
            // As the text load counts lines: the final line break opens no further line.
            if (capacity.lines >= 0 && sheet.paneLineBreaks() > capacity.lines)
                throw UserError(kOverCapacity);
            text = sheet.takePaneText();
        }
        if (progress)
            progress->throwIfCancelled();
        // The pane takes the bytes as they are, their lines indexed in one pass.
        return TextBuffer(std::move(text));
    } catch (const sheets::FormatError& error) {
        throw UserError(QStringLiteral("Impossible de lire le classeur \"%1\" : %2")
                            .arg(shownPath(fileName), error.reason()));
    } catch (const sheets::OutOfBudget&) {
        throw UserError(kOutOfMemory);
    } catch (const std::bad_alloc&) {
        throw UserError(kOutOfMemory);
    }
}

} // namespace

namespace sheets {

TextBuffer paneText(const QByteArray& exportText, const textload::Capacity& capacity) {
    return textload::assembleText(exportText, capacity);
}

TextBuffer loadPaneText(const QString& fileName, const textload::Capacity& capacity,
                        ReadProgress* progress) {
    const QByteArray head = leadingBytes(fileName, 8);
    if (isWorkbookStart(head))
        return workbookText(fileName, ZipArchive::looksLikeZip(head), capacity, progress);
    TextBuffer text = textload::loadText(fileName, capacity);
    const auto separator = csvtext::ccamSeparator(text.bytes());
    if (!separator)
        return text;
    QByteArray converted = csvtext::toTabSeparated(text.bytes(), *separator);
    text = TextBuffer();
    return paneText(converted, capacity);
}

bool isSlowToRead(const QString& fileName) {
    const qint64 size = QFileInfo(fileName).size();
    if (size <= kSlowZip)
        return false;
    const QByteArray head = leadingBytes(fileName, 8);
    return ZipArchive::looksLikeZip(head) ||
           (CompoundFile::looksLikeCompound(head) && size > kSlowCompound);
}

} // namespace sheets
