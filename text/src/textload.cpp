#include "text/textload.h"

#include "system/fileread.h"
#include "text/cp1252.h"
#include "text/usererror.h"
#include "textassembler.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

const QString kNotRegular = QStringLiteral("Ce n'est pas un fichier ordinaire");
const QString kOutOfMemory = QStringLiteral("Mémoire insuffisante");
const QString kOverCapacity = QStringLiteral("Le texte dépasse la capacité du mémo");
const QString kChanging =
    QStringLiteral("Le fichier change pendant sa lecture, ou ce n'est pas un fichier ordinaire");

// How far past its reported size a file is read: a file that still gives bytes past it is
// growing while it is read, or is no regular file at all (/proc/self/pagemap reports 0 bytes).
constexpr qint64 kGrowthMargin = qint64(64) << 20;

// What a text takes: of the memory, its bytes and an eighth more (its line index); of the
// address space, half as much again (the room its buffers reserve as they grow: 433 MiB for the
// 300 MiB export measured).
constexpr qint64 memoryOf(qint64 bytes) {
    return bytes + bytes / 8;
}
constexpr qint64 addressSpaceOf(qint64 bytes) {
    return bytes + bytes / 2;
}

QString openMessage(const QString& fileName, const QString& reason) {
    return QStringLiteral("Impossible d'ouvrir le fichier \"%1\". %2")
        .arg(QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()), reason);
}

[[noreturn]] void raiseOpenError(const QString& fileName, const QString& reason) {
    throw UserError(openMessage(fileName, reason));
}

[[noreturn]] void raiseOpenError(const QString& fileName, int errorNumber) {
    raiseOpenError(fileName, textload::systemReason(errorNumber));
}

// The text a load may hold: the bytes its pane takes, what the memory and the address space
// allow (memoryOf, addressSpaceOf), and what the file may give. < 0: no limit.
struct Budget {
    qsizetype bytes = -1;
    qint64 memory = -1;
    qint64 space = -1;
    qint64 file = -1;

    bool fits(qint64 written) const {
        return (memory < 0 || memoryOf(written) <= memory) &&
               (space < 0 || addressSpaceOf(written) <= space);
    }
};

// Reads the regular file open in `file` to its end (a file that grows or shrinks meanwhile gives
// what was read, up to its reported size and kGrowthMargin), one piece at a time into the
// assembler. The bytes are counted as they come, whatever the file said of its size: past the
// budget the load stops. The file stays open
// without waiting, so a file whose read would wait for data (/proc/kmsg) is refused at once.
TextAssembler::Result readText(fileread::InputFile& file, qsizetype size, const QString& fileName,
                               qsizetype maxLines, const Budget& budget) {
    TextAssembler assembler(size, maxLines);
    for (;;) {
        const qint64 got = file.read(assembler.piece(), assembler.pieceSize());
        if (got > 0) {
            assembler.feed(qsizetype(got));
            if (budget.file >= 0 && assembler.consumed() > budget.file)
                raiseOpenError(fileName, kChanging);
            if (budget.bytes >= 0 && assembler.consumed() > budget.bytes)
                throw UserError(kOverCapacity);
            if (!budget.fits(assembler.written()))
                throw UserError(kOutOfMemory);
            continue;
        }
        if (got == 0)
            return assembler.finish();
        raiseOpenError(fileName, file.error());
    }
}

// --- UTF-8 -------------------------------------------------------------------------------

constexpr bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Length of the valid sequence starting with a non-ASCII byte at p (end excluded), or 0.
// Rejects overlong forms, UTF-16 surrogates and code points above U+10FFFF.
int sequenceLength(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = p[0];
    const qsizetype left = end - p;
    if (c >= 0xC2 && c <= 0xDF)
        return left >= 2 && isContinuation(p[1]) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (left < 3)
            return 0;
        const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80;
        const unsigned char hi = c == 0xED ? 0x9F : 0xBF;
        return p[1] >= lo && p[1] <= hi && isContinuation(p[2]) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (left < 4)
            return 0;
        const unsigned char lo = c == 0xF0 ? 0x90 : 0x80;
        const unsigned char hi = c == 0xF4 ? 0x8F : 0xBF;
        return p[1] >= lo && p[1] <= hi && isContinuation(p[2]) && isContinuation(p[3]) ? 4 : 0;
    }
    return 0;
}

// First non-ASCII byte at or after p, eight bytes at a time.
const unsigned char* skipAscii(const unsigned char* p, const unsigned char* end) {
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (word & kHighBits)
            break;
        p += 8;
    }
    while (p < end && *p < 0x80)
        ++p;
    return p;
}

char32_t decodeSequence(const unsigned char* p, int length) {
    switch (length) {
    case 2:
        return char32_t(p[0] & 0x1F) << 6 | (p[1] & 0x3F);
    case 3:
        return char32_t(p[0] & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
    default:
        return char32_t(p[0] & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 |
               char32_t(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
    }
}

// Decodes valid UTF-8 into Windows-1252 over itself: every sequence is at least as long as
// the byte it becomes, so the write position never passes the read position.
void decodeUtf8InPlace(QByteArray& bytes) {
    unsigned char* const begin = reinterpret_cast<unsigned char*>(bytes.data());
    const unsigned char* const end = begin + bytes.size();
    const unsigned char* in = begin;
    if (bytes.size() >= 3 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF)
        in += 3;
    unsigned char* out = begin;
    while (in < end) {
        const unsigned char* const ascii = skipAscii(in, end);
        if (ascii != in) {
            if (out != in)
                std::memmove(out, in, size_t(ascii - in));
            out += ascii - in;
            in = ascii;
            continue;
        }
        const int length = sequenceLength(in, end);
        const char32_t code = decodeSequence(in, length);
        unsigned char byte = '?';
        if (code <= 0xFFFF) {
            if (const auto b = cp1252::fromUnicode(QChar(char16_t(code))))
                byte = *b;
        }
        *out++ = byte;
        in += length;
    }
    bytes.resize(out - begin);
}

// True when bytes[from, end) is valid UTF-8 holding at least one multi-byte sequence, or when
// everything before `from` is ASCII and the rest is such.
bool isUtf8MultiByte(const QByteArray& bytes, qsizetype from) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + from;
    const auto* const end =
        reinterpret_cast<const unsigned char*>(bytes.constData()) + bytes.size();
    bool multiByte = false;
    for (;;) {
        p = skipAscii(p, end);
        if (p == end)
            return multiByte;
        const int length = sequenceLength(p, end);
        if (length == 0)
            return false;
        multiByte = true;
        p += length;
    }
}

// The assembled text as the panes hold it: a UTF-8 file decoded (its lines indexed again, as
// decoding moves them), any other taken byte for byte.
TextBuffer decodedText(TextAssembler::Result text) {
    if (text.firstHighByte < 0 || !isUtf8MultiByte(text.bytes, text.firstHighByte))
        return TextBuffer(std::move(text.bytes), std::move(text.index));
    text.index = LineIndex();
    decodeUtf8InPlace(text.bytes);
    return TextBuffer(std::move(text.bytes));
}

// Trailing blanks, control characters and full stops: the error box adds its own full stop.
QString trimReason(QString reason) {
    qsizetype n = reason.size();
    while (n > 0 && (reason[n - 1].unicode() <= 32 || reason[n - 1] == u'.'))
        --n;
    reason.truncate(n);
    return reason;
}

} // namespace

namespace textload {

bool isMultiByteUtf8(const QByteArray& bytes) {
    return isUtf8MultiByte(bytes, 0);
}

QByteArray normalizeText(QByteArray raw) {
    TextAssembler assembler(raw.size());
    assembler.feed(raw.constData(), raw.size());
    raw = QByteArray();
    return decodedText(assembler.finish()).bytes();
}

TextBuffer assembleText(const QByteArray& bytes, const Capacity& capacity) {
    if (capacity.bytes >= 0 && bytes.size() > capacity.bytes)
        throw UserError(kOverCapacity);
    try {
        TextAssembler assembler(bytes.size(), capacity.lines);
        assembler.feed(bytes.constData(), bytes.size());
        TextAssembler::Result text = assembler.finish();
        return TextBuffer(std::move(text.bytes), std::move(text.index));
    } catch (const TextAssembler::TooManyLines&) {
        throw UserError(kOverCapacity);
    } catch (const std::bad_alloc&) {
        throw UserError(kOutOfMemory);
    }
}

QByteArray loadTextFile(const QString& fileName) {
    return loadText(fileName).bytes();
}

TextBuffer loadText(const QString& fileName, const Capacity& capacity) {
    fileread::InputFile file(fileName);
    if (!file.isOpen()) {
        // A socket cannot be opened at all: it is refused as the other files that are not.
        const QFileInfo info(fileName);
        if (file.error() == ENXIO && info.exists() && !info.isFile() && !info.isDir())
            raiseOpenError(fileName, kNotRegular);
        raiseOpenError(fileName, file.error());
    }
    fileread::InputFile::Kind kind;
    qint64 reported = 0;
    if (!file.inspect(kind, reported))
        raiseOpenError(fileName, file.error());
    if (kind == fileread::InputFile::Kind::Folder)
        raiseOpenError(fileName, EISDIR);
    // Devices, pipes and sockets have no end one can wait for: refused before any read.
    if (kind != fileread::InputFile::Kind::Regular)
        raiseOpenError(fileName, kNotRegular);
    file.prepareSequential();
    const qsizetype size = qsizetype(std::max<qint64>(reported, 0));
    if (capacity.bytes >= 0 && size > capacity.bytes)
        throw UserError(kOverCapacity);
    // The text takes the file's size and a little more; refused at once when the system cannot
    // give that much, rather than paged in until the system stops the program.
    const Budget budget{capacity.bytes, fileread::availableMemory(), fileread::addressSpaceRoom(),
                        qint64(size) + kGrowthMargin};
    if (!budget.fits(size))
        throw UserError(kOutOfMemory);
    try {
        return decodedText(readText(file, size, fileName, capacity.lines, budget));
    } catch (const TextAssembler::TooManyLines&) {
        throw UserError(kOverCapacity);
    } catch (const std::bad_alloc&) {
        throw UserError(kOutOfMemory);
    }
}

QString openErrorMessage(const QString& fileName, int errorNumber) {
    return openMessage(fileName, systemReason(errorNumber));
}

QString systemReason(int errorNumber) {
    switch (errorNumber) {
    case ENOENT:
        return QStringLiteral("Aucun fichier ou dossier de ce nom");
    case EACCES:
        return QStringLiteral("Permission refusée");
    case EPERM:
        return QStringLiteral("Opération non permise");
    case EISDIR:
        return QStringLiteral("C'est un dossier");
    case ENOTDIR:
        return QStringLiteral("Un élément du chemin n'est pas un dossier");
    case ENAMETOOLONG:
        return QStringLiteral("Nom de fichier trop long");
    case ELOOP:
        return QStringLiteral("Trop de niveaux de liens symboliques");
    case EIO:
        return QStringLiteral("Erreur d'entrée-sortie");
    case ENOMEM:
        return QStringLiteral("Mémoire insuffisante");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Trop de fichiers ouverts");
    case EROFS:
        return QStringLiteral("Système de fichiers en lecture seule");
    case ENXIO:
        return QStringLiteral("Aucun périphérique ou adresse de ce type");
    case ENODEV:
        return QStringLiteral("Aucun périphérique de ce type");
    case ETXTBSY:
        return QStringLiteral("Fichier exécutable en cours d'utilisation");
    case EBUSY:
        return QStringLiteral("Périphérique ou ressource occupé");
    case EFBIG:
        return QStringLiteral("Fichier trop volumineux");
    case EOVERFLOW:
        return QStringLiteral("Fichier trop volumineux pour être lu");
    case EINVAL:
        return QStringLiteral("Argument invalide");
    case EINTR:
        return QStringLiteral("Appel système interrompu");
    case ENOSPC:
        return QStringLiteral("Aucun espace disponible sur le périphérique");
    case EEXIST:
        return QStringLiteral("Le fichier existe");
    case EAGAIN:
        return QStringLiteral("Ressource temporairement indisponible");
    default:
        return trimReason(QString::fromLocal8Bit(std::strerror(errorNumber)));
    }
}

} // namespace textload
