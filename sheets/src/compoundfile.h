#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace sheets {

/// A compound file (the container of an Excel 97–2003 workbook) read from memory: its
/// allocation tables, its directory and its streams. Every sector chain is followed with its
/// length bounded by the file's sectors, so a chain that loops or points outside the file is a
/// damage (FormatError), never a hang.
class CompoundFile {
public:
    /// Reads the header, the allocation tables and the directory of `bytes`.
    explicit CompoundFile(const QByteArray& bytes);

    /// True when `bytes` starts with the compound file's signature.
    static bool looksLikeCompound(const QByteArray& bytes);

    /// True when the file holds a stream of that name (case ignored).
    bool hasStream(const QString& name) const;
    /// The stream's bytes; FormatError when it is missing or its chain is damaged.
    QByteArray stream(const QString& name) const;
    /// The same stream made of `bytes`, the very bytes the file was read from, which it takes:
    /// the stream's sectors are moved into place inside them when their order allows (as a
    /// stream written from the front), else copied out. The file reads nothing more after it.
    QByteArray takeStream(const QString& name, QByteArray&& bytes) const;

private:
    struct Entry {
        QString name;
        int type = 0;
        quint32 start = 0;
        quint64 size = 0;
    };
    quint32 sectorCount() const;
    const Entry& streamEntry(const QString& name) const;
    std::vector<quint32> chainSectors(const std::vector<quint32>& table, quint32 start, qint64 unit,
                                      const QByteArray& from, qint64 size) const;
    QByteArray chain(const std::vector<quint32>& table, quint32 start, qint64 unit,
                     const QByteArray& from, qint64 size) const;
    std::vector<quint32> readTable(const std::vector<quint32>& sectors) const;
    std::vector<quint32> fatSectors() const;
    const Entry* find(const QString& name) const;

    const QByteArray& m_bytes;
    int m_sectorShift = 9;
    quint32 m_miniCutoff = 4096;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    std::vector<Entry> m_entries;
    QByteArray m_miniStream;
};

} // namespace sheets
