#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace fileread {
class InputFile;
}

namespace sheets {

class ReadProgress;

/// A ZIP archive read through zlib's minizip, from memory or where it lies on disk, its bytes
/// read as minizip asks for them: nothing is unpacked to disk. Each
/// entry is inflated a piece at a time, so that a bound on its unpacked bytes is kept whatever
/// the archive declares. Raises FormatError on a damaged or truncated archive.
class ZipArchive {
public:
    struct Entry {
        QString name;
        qint64 size = 0; // unpacked size as declared (a bound is kept anyway)
        bool encrypted = false;
    };

    /// Reads the archive's directory; `bytes` must outlive the archive. Every byte of the
    /// archive inflated or read is counted in `progress`, whose cancel stops the entries' reads
    /// with ReadCancelled.
    explicit ZipArchive(const QByteArray& bytes, ReadProgress* progress = nullptr);
    /// The same for the archive `file` holds, `size` bytes long; `file` must outlive the
    /// archive. A read of the file that fails reads as a damaged archive.
    ZipArchive(fileread::InputFile& file, qint64 size, ReadProgress* progress = nullptr);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    /// The entries that are files, in the archive's order.
    const std::vector<Entry>& entries() const { return m_entries; }
    /// The entry named `name` (exact, case-sensitive), or null.
    const Entry* find(const QString& name) const;
    /// The entry's bytes: at most `prefix` of them when `prefix` >= 0, else all of them, its
    /// checksum checked. Raises OutOfBudget past `limit` unpacked bytes, FormatError when
    /// the entry is damaged or encrypted.
    QByteArray read(const Entry& entry, qint64 limit, qint64 prefix = -1) const;

    /// One entry inflated a piece at a time, for a reader that needs no more than a piece at
    /// once; one stream at a time per archive.
    class Stream {
    public:
        /// Opens the entry; FormatError when it is damaged or encrypted.
        Stream(const ZipArchive& archive, const Entry& entry, qint64 limit);
        ~Stream();
        Stream(const Stream&) = delete;
        Stream& operator=(const Stream&) = delete;
        /// The next piece, empty at the end (where the checksum is checked). Raises OutOfBudget
        /// past the limit, FormatError on a damage.
        QByteArray next();

    private:
        void* m_zip;
        const ReadProgress* m_progress;
        qint64 m_limit;
        qint64 m_read = 0;
        bool m_open = true;
    };

    /// True when `bytes` starts as a ZIP archive does.
    static bool looksLikeZip(const QByteArray& bytes);

    /// The archive's bytes as minizip's file functions read them (ziparchive.cpp).
    struct Source;

private:
    void open();
    void readDirectory();

    std::unique_ptr<Source> m_source;
    void* m_zip = nullptr;
    std::vector<Entry> m_entries;
};

} // namespace sheets
