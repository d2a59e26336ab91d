#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace sheets {

/// A ZIP archive read from memory through zlib's minizip: nothing is unpacked to disk. Each
/// entry is inflated a piece at a time, so that a bound on its unpacked bytes is kept whatever
/// the archive declares. Raises FormatError on a damaged or truncated archive.
class ZipArchive {
public:
    struct Entry {
        QString name;
        qint64 size = 0; // unpacked size as declared (a bound is kept anyway)
        bool encrypted = false;
    };

    /// Reads the archive's directory; `bytes` must outlive the archive.
    explicit ZipArchive(const QByteArray& bytes);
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

    /// True when `bytes` starts as a ZIP archive does.
    static bool looksLikeZip(const QByteArray& bytes);

    /// The archive's bytes as minizip's file functions read them (ziparchive.cpp).
    struct Source;

private:
    void readDirectory();

    std::unique_ptr<Source> m_source;
    void* m_zip = nullptr;
    std::vector<Entry> m_entries;
};

} // namespace sheets
