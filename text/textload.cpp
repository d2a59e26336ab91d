#include "textload.h"

#include "cp1252.h"
#include "usererror.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <sys/stat.h>
#include <sys/types.h>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

std::FILE* openForReading(const QString& fileName) {
#ifdef _WIN32
    return ::_wfopen(reinterpret_cast<const wchar_t*>(fileName.utf16()), L"rb");
#else
    // Opened without waiting: a named pipe that no one writes to would otherwise hold the window
    // for good; it reads as empty instead. Reads then wait as usual.
    const int fd =
        ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    const int flags = ::fcntl(fd, F_GETFL);
    std::FILE* f = nullptr;
    if (flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
        f = ::fdopen(fd, "rb");
    if (!f) {
        const int e = errno;
        ::close(fd);
        errno = e;
    }
    return f;
#endif
}

// The file's size when it is a regular file, so the buffer is allocated once; 0 otherwise
// (pipes, devices, /proc files report nothing useful and are read in chunks).
qsizetype sizeHint(std::FILE* f) {
#ifdef _WIN32
    struct _stat64 st;
    if (::_fstat64(::_fileno(f), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG)
        return 0;
#else
    struct stat st;
    if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode))
        return 0;
#endif
    return st.st_size > 0 ? qsizetype(st.st_size) : 0;
}

[[noreturn]] void raiseOpenError(const QString& fileName, int errorNumber) {
    throw UserError(
        QStringLiteral("Impossible d'ouvrir le fichier \"%1\". %2")
            .arg(QFileInfo(fileName).absoluteFilePath(), textload::systemReason(errorNumber)));
}

// Reads to the end of file, whatever the size said at the start: a file that grows or
// shrinks meanwhile gives what was read. Returns the bytes, or sets errorNumber.
QByteArray readAll(std::FILE* f, int& errorNumber) {
    // A little room beyond the size so that turning lone line breaks into CR LF usually grows
    // the buffer in place instead of moving the whole text to a new block.
    const qsizetype hint = sizeHint(f);
    QByteArray buf;
    buf.reserve(hint + hint / 32 + 64);
    buf.resize(hint);
    qsizetype filled = 0;
    for (;;) {
        errno = 0;
        if (filled < buf.size()) {
            const size_t want = size_t(buf.size() - filled);
            const size_t got = std::fread(buf.data() + filled, 1, want, f);
            filled += qsizetype(got);
            if (got == want)
                continue;
        } else {
            // Full (or nothing known): probe on the side so an exact size costs no growth.
            char probe[16 * 1024];
            const size_t got = std::fread(probe, 1, sizeof probe, f);
            if (got > 0) {
                buf.resize(filled);
                buf.append(probe, qsizetype(got));
                filled = buf.size();
                buf.resize(std::max(buf.capacity(), filled + qsizetype(sizeof probe)));
                continue;
            }
        }
        if (std::ferror(f)) {
            errorNumber = errno != 0 ? errno : EIO;
            return {};
        }
        break;
    }
    buf.resize(filled);
    return buf;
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

// --- Line ends ---------------------------------------------------------------------------

// Number of `ch` bytes: per-lane byte counters, summed before they can overflow.
qsizetype countByte(const char* data, qsizetype size, char ch) {
    qsizetype count = 0;
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i wanted = _mm_set1_epi8(ch);
    const __m128i zero = _mm_setzero_si128();
    while (i + 16 <= size) {
        __m128i lanes = zero;
        const qsizetype stop = std::min(size - 15, i + 255 * 16);
        for (; i < stop; i += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(block, wanted));
        }
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        count += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    }
#endif
    for (; i < size; ++i)
        count += data[i] == ch;
    return count;
}

// Positions of the CR and LF bytes that are not part of a CR LF pair, in order: each needs
// one more byte. The CRs are looked at one by one only when some CR is not part of a pair.
std::vector<qsizetype> loneBreaks(const char* data, qsizetype size) {
    std::vector<qsizetype> lone;
    const char* const end = data + size;
    qsizetype pairs = 0;
    for (const char* p = data; (p = static_cast<const char*>(std::memchr(p, '\n', end - p))); ++p) {
        if (p == data || p[-1] != '\r')
            lone.push_back(p - data);
        else
            ++pairs;
    }
    if (countByte(data, size, '\r') == pairs)
        return lone;
    const size_t loneLf = lone.size();
    for (const char* p = data; (p = static_cast<const char*>(std::memchr(p, '\r', end - p))); ++p) {
        if (p + 1 == end || p[1] != '\n')
            lone.push_back(p - data);
    }
    if (loneLf != lone.size() && loneLf != 0)
        std::inplace_merge(lone.begin(), lone.begin() + qsizetype(loneLf), lone.end());
    return lone;
}

// Turns every lone CR and lone LF into CR LF, growing the buffer once and moving the text
// backwards in place, one stretch between two lone breaks at a time; a text already in CR LF
// throughout is left untouched.
void normaliseLineEnds(QByteArray& bytes) {
    const qsizetype size = bytes.size();
    const std::vector<qsizetype> lone = loneBreaks(bytes.constData(), size);
    if (lone.empty())
        return;
    bytes.resize(size + qsizetype(lone.size()));
    char* const data = bytes.data();
    qsizetype srcEnd = size;                          // text still to move: [0, srcEnd)
    qsizetype dstEnd = size + qsizetype(lone.size()); // where it ends once moved
    for (auto it = lone.rbegin(); it != lone.rend(); ++it) {
        const qsizetype brk = *it;
        const qsizetype tail = srcEnd - (brk + 1);
        dstEnd -= tail;
        std::memmove(data + dstEnd, data + brk + 1, size_t(tail));
        dstEnd -= 2;
        data[dstEnd] = '\r';
        data[dstEnd + 1] = '\n';
        srcEnd = brk;
    }
    Q_ASSERT(dstEnd == srcEnd);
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
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* const end = p + bytes.size();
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

QByteArray normalizeText(QByteArray raw) {
    if (isMultiByteUtf8(raw))
        decodeUtf8InPlace(raw);
    normaliseLineEnds(raw);
    return raw;
}

QByteArray loadTextFile(const QString& fileName) {
    QByteArray bytes;
    {
        errno = 0;
        const FilePtr file(openForReading(fileName));
        if (!file)
            raiseOpenError(fileName, errno != 0 ? errno : EIO);
        int errorNumber = 0;
        try {
            bytes = readAll(file.get(), errorNumber);
        } catch (const std::bad_alloc&) {
            errorNumber = ENOMEM;
        }
        // On Linux a folder opens; its first read fails with EISDIR and lands here.
        if (errorNumber != 0)
            raiseOpenError(fileName, errorNumber);
    }
    try {
        return normalizeText(std::move(bytes));
    } catch (const std::bad_alloc&) {
        raiseOpenError(fileName, ENOMEM);
    }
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
    case EAGAIN:
        return QStringLiteral("Ressource temporairement indisponible");
    default:
        return trimReason(QString::fromLocal8Bit(std::strerror(errorNumber)));
    }
}

} // namespace textload
