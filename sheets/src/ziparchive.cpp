#include "sheets/ziparchive.h"

#include "sheets/readprogress.h"
#include "sheets/sheeterror.h"
#include "system/fileread.h"

#include <unzip.h>

#include <algorithm>
#include <cstring>

namespace sheets {

// The archive's bytes as minizip's file functions see them: a read position over memory, or
// over the file they are in.
struct ZipArchive::Source {
    fileread::InputFile* file = nullptr;
    const char* data = nullptr;
    qint64 size = 0;
    qint64 pos = 0;
    ReadProgress* progress = nullptr;
};

namespace {

voidpf openSource(voidpf opaque, const void*, int) {
    return opaque;
}

uLong readSource(voidpf, voidpf stream, void* buf, uLong size) {
    auto* s = static_cast<ZipArchive::Source*>(stream);
    qint64 n = std::clamp<qint64>(s->size - s->pos, 0, qint64(size));
    if (s->file)
        n = std::max<qint64>(s->file->readAt(s->pos, static_cast<char*>(buf), n), 0);
    else
        std::memcpy(buf, s->data + s->pos, size_t(n));
    s->pos += n;
    if (s->progress)
        s->progress->advance(n);
    return uLong(n);
}

uLong writeSource(voidpf, voidpf, const void*, uLong) {
    return 0;
}

ZPOS64_T tellSource(voidpf, voidpf stream) {
    return ZPOS64_T(static_cast<ZipArchive::Source*>(stream)->pos);
}

long seekSource(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* s = static_cast<ZipArchive::Source*>(stream);
    qint64 base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = s->pos;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = s->size;
    if (offset > ZPOS64_T(s->size) || base + qint64(offset) > s->size)
        return -1;
    s->pos = base + qint64(offset);
    return 0;
}

int closeSource(voidpf, voidpf) {
    return 0;
}

int errorSource(voidpf, voidpf) {
    return 0;
}

[[noreturn]] void damagedArchive() {
    throw FormatError(QStringLiteral("l'archive ZIP est endommagée ou tronquée"));
}

} // namespace

bool ZipArchive::looksLikeZip(const QByteArray& bytes) {
    return bytes.startsWith("PK\x03\x04") || bytes.startsWith("PK\x05\x06");
}

ZipArchive::ZipArchive(const QByteArray& bytes, ReadProgress* progress)
    : m_source(std::make_unique<Source>()) {
    m_source->progress = progress;
    m_source->data = bytes.constData();
    m_source->size = bytes.size();
    open();
}

ZipArchive::ZipArchive(fileread::InputFile& file, qint64 size, ReadProgress* progress)
    : m_source(std::make_unique<Source>()) {
    m_source->progress = progress;
    m_source->file = &file;
    m_source->size = size;
    open();
}

void ZipArchive::open() {
    zlib_filefunc64_def functions{};
    functions.zopen64_file = openSource;
    functions.zread_file = readSource;
    functions.zwrite_file = writeSource;
    functions.ztell64_file = tellSource;
    functions.zseek64_file = seekSource;
    functions.zclose_file = closeSource;
    functions.zerror_file = errorSource;
    functions.opaque = m_source.get();
    m_zip = unzOpen2_64("", &functions);
    if (!m_zip)
        damagedArchive();
    try {
        readDirectory();
    } catch (...) {
        unzClose(m_zip); // the destructor of an object not made does not run
        throw;
    }
}

void ZipArchive::readDirectory() {
    // The directory is walked once; a count that does not match what it holds is a damage.
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(m_zip, &global) != UNZ_OK)
        damagedArchive();
    int status = unzGoToFirstFile(m_zip);
    for (ZPOS64_T i = 0; i < global.number_entry; ++i) {
        if (status != UNZ_OK)
            damagedArchive();
        unz_file_info64 info{};
        char name[1024];
        if (unzGetCurrentFileInfo64(m_zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) !=
            UNZ_OK)
            damagedArchive();
        const qsizetype length = qsizetype(std::min<uLong>(info.size_filename, sizeof name - 1));
        name[length] = '\0';
        // Names are UTF-8 when the archive says so (bit 11), else the DOS code page; only the
        // names the readers look for matter, and those are ASCII.
        const QString entryName = QString::fromUtf8(name, length);
        if (!entryName.endsWith(u'/'))
            m_entries.push_back({entryName, qint64(info.uncompressed_size), (info.flag & 1) != 0});
        status = unzGoToNextFile(m_zip);
    }
}

ZipArchive::~ZipArchive() {
    if (m_zip)
        unzClose(m_zip);
}

const ZipArchive::Entry* ZipArchive::find(const QString& name) const {
    for (const Entry& entry : m_entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

QByteArray ZipArchive::read(const Entry& entry, qint64 limit, qint64 prefix) const {
    if (entry.encrypted)
        throw FormatError(QStringLiteral("l'archive est protégée par un mot de passe"));
    const QByteArray name = entry.name.toUtf8();
    if (unzLocateFile(m_zip, name.constData(), 1) != UNZ_OK || unzOpenCurrentFile(m_zip) != UNZ_OK)
        damagedArchive();
    constexpr qsizetype kPiece = 256 * 1024;
    QByteArray bytes;
    // The declared size is only a hint for the first allocation, with room for the last piece:
    // growing the buffer at the end would copy it whole.
    const qint64 wanted = prefix >= 0 ? prefix : limit;
    bytes.reserve(qsizetype(std::clamp<qint64>(entry.size, 0, std::min<qint64>(wanted, 1 << 26))) +
                  kPiece);
    for (;;) {
        if (prefix >= 0 && bytes.size() >= prefix)
            break;
        const qsizetype at = bytes.size();
        if (qint64(at) > limit) {
            unzCloseCurrentFile(m_zip);
            throw OutOfBudget();
        }
        if (m_source->progress && m_source->progress->isCancelled()) {
            unzCloseCurrentFile(m_zip);
            throw ReadCancelled();
        }
        // A prefix is inflated no further than asked.
        const qsizetype piece =
            prefix >= 0 ? std::min<qsizetype>(kPiece, qsizetype(prefix) - at) : kPiece;
        bytes.resize(at + piece);
        const int got = unzReadCurrentFile(m_zip, bytes.data() + at, unsigned(piece));
        if (got < 0) {
            unzCloseCurrentFile(m_zip);
            damagedArchive();
        }
        bytes.resize(at + got);
        if (got == 0)
            break;
    }
    // The checksum is checked once the whole entry has been read.
    if (unzCloseCurrentFile(m_zip) != UNZ_OK && prefix < 0)
        damagedArchive();
    if (qint64(bytes.size()) > limit)
        throw OutOfBudget();
    if (prefix >= 0)
        bytes.truncate(qsizetype(std::min<qint64>(prefix, bytes.size())));
    return bytes;
}

} // namespace sheets

namespace sheets {

ZipArchive::Stream::Stream(const ZipArchive& archive, const Entry& entry, qint64 limit)
    : m_zip(archive.m_zip), m_progress(archive.m_source->progress), m_limit(limit) {
    if (entry.encrypted)
        throw FormatError(QStringLiteral("l'archive est protégée par un mot de passe"));
    const QByteArray name = entry.name.toUtf8();
    if (unzLocateFile(m_zip, name.constData(), 1) != UNZ_OK || unzOpenCurrentFile(m_zip) != UNZ_OK)
        damagedArchive();
}

ZipArchive::Stream::~Stream() {
    if (m_open)
        unzCloseCurrentFile(m_zip);
}

QByteArray ZipArchive::Stream::next() {
    if (!m_open)
        return {};
    if (m_progress)
        m_progress->throwIfCancelled(); // the destructor closes the entry
    // Small enough that the piece parsed, the one inflated ahead and the parser's own copy
    // take little beside the sheet; larger ones are hardly faster.
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    const int got = unzReadCurrentFile(m_zip, piece.data(), unsigned(piece.size()));
    if (got < 0)
        damagedArchive();
    m_read += got;
    if (m_read > m_limit)
        throw OutOfBudget();
    if (got == 0) {
        m_open = false;
        // The checksum is checked once the whole entry has been read.
        if (unzCloseCurrentFile(m_zip) != UNZ_OK)
            damagedArchive();
    }
    piece.truncate(got);
    return piece;
}

} // namespace sheets
