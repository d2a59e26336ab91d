#include "compoundfile.h"

#include "sheets/sheeterror.h"

#include <QtEndian>

#include <cstring>

namespace sheets {

namespace {

constexpr quint32 kMaxRegular = 0xFFFFFFFA;
const QByteArray kSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

[[noreturn]] void damagedFile(const char* what) {
    Q_UNUSED(what);
    throw FormatError(
        QStringLiteral("le classeur Excel est endommagé ou tronqué (fichier composé)"));
}

quint16 u16(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}
quint32 u32(const QByteArray& b, qsizetype at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}

} // namespace

bool CompoundFile::looksLikeCompound(const QByteArray& bytes) {
    return bytes.startsWith(kSignature);
}

CompoundFile::CompoundFile(const QByteArray& bytes) : m_bytes(bytes) {
    if (bytes.size() < 512 || !looksLikeCompound(bytes) || u16(bytes, 0x1C) != 0xFFFE)
        damagedFile("header");
    m_sectorShift = u16(bytes, 0x1E);
    if (m_sectorShift != 9 && m_sectorShift != 12)
        damagedFile("sector size");
    if (u16(bytes, 0x20) != 6)
        damagedFile("mini sector size");
    m_miniCutoff = u32(bytes, 0x38);
    const qint64 sector = qint64(1) << m_sectorShift;
    // The header's own sector, and at least one more.
    if (bytes.size() < 2 * sector)
        damagedFile("size");
    m_fat = readTable(fatSectors());
    // The directory: its chain read whole, 128 bytes an entry.
    const QByteArray directory = chain(m_fat, u32(bytes, 0x30), sector, m_bytes, -1);
    for (qsizetype at = 0; at + 128 <= directory.size(); at += 128) {
        Entry entry;
        const int nameBytes = std::min<int>(u16(directory, at + 0x40), 64);
        const int nameChars = std::max(0, nameBytes / 2 - 1);
        entry.name = QString::fromUtf16(
            reinterpret_cast<const char16_t*>(directory.constData() + at), nameChars);
        entry.type = static_cast<unsigned char>(directory[at + 0x42]);
        entry.start = u32(directory, at + 0x74);
        entry.size = qFromLittleEndian<quint64>(directory.constData() + at + 0x78);
        if (m_sectorShift == 9)
            entry.size &= 0xFFFFFFFFu; // version 3 files leave the high half undefined
        m_entries.push_back(entry);
    }
    if (m_entries.empty() || m_entries[0].type != 5)
        damagedFile("root");
    // The mini stream (small streams' sectors) is the root entry's stream.
    const quint32 miniFatStart = u32(bytes, 0x3C);
    if (miniFatStart <= kMaxRegular) {
        const QByteArray miniFat = chain(m_fat, miniFatStart, sector, m_bytes, -1);
        for (qsizetype at = 0; at + 4 <= miniFat.size(); at += 4)
            m_miniFat.push_back(u32(miniFat, at));
        m_miniStream = chain(m_fat, m_entries[0].start, sector, m_bytes, qint64(m_entries[0].size));
    }
}

quint32 CompoundFile::sectorCount() const {
    // Whole sectors after the header's own; a truncated last sector is not one.
    return quint32((m_bytes.size() >> m_sectorShift) - 1);
}

std::vector<quint32> CompoundFile::fatSectors() const {
    // The first 109 places of the allocation table in the header, the others in a chain of
    // DIFAT sectors, each ending with the next one's number.
    const quint32 count = u32(m_bytes, 0x2C);
    if (count > sectorCount())
        damagedFile("fat count");
    std::vector<quint32> sectors;
    for (int i = 0; i < 109 && sectors.size() < count; ++i)
        sectors.push_back(u32(m_bytes, 0x4C + 4 * i));
    quint32 next = u32(m_bytes, 0x44);
    const qint64 sector = qint64(1) << m_sectorShift;
    const int perSector = int(sector / 4) - 1;
    quint32 steps = 0;
    while (sectors.size() < count) {
        if (next >= sectorCount() || ++steps > sectorCount())
            damagedFile("difat");
        const qsizetype at = qsizetype(qint64(next + 1) * sector);
        for (int i = 0; i < perSector && sectors.size() < count; ++i)
            sectors.push_back(u32(m_bytes, at + 4 * i));
        next = u32(m_bytes, at + 4 * perSector);
    }
    return sectors;
}

std::vector<quint32> CompoundFile::readTable(const std::vector<quint32>& sectors) const {
    const qint64 sector = qint64(1) << m_sectorShift;
    std::vector<quint32> table;
    table.reserve(sectors.size() * size_t(sector / 4));
    for (quint32 s : sectors) {
        if (s >= sectorCount())
            damagedFile("fat sector");
        const qsizetype at = qsizetype(qint64(s + 1) * sector);
        for (qint64 i = 0; i < sector / 4; ++i)
            table.push_back(u32(m_bytes, at + 4 * i));
    }
    return table;
}

// The sectors of the chain starting at `start` in `table`, `unit` bytes a sector taken from
// `from` (the file, past its header, or the mini stream), as many as `size` bytes take (< 0:
// the whole chain). A chain that comes back to a sector it passed (a loop) or leaves `from` is
// a damage.
std::vector<quint32> CompoundFile::chainSectors(const std::vector<quint32>& table, quint32 start,
                                                qint64 unit, const QByteArray& from,
                                                qint64 size) const {
    const qint64 base = &from == &m_bytes ? unit : 0;
    const qint64 sectors = std::max<qint64>(0, (from.size() - base) / unit);
    if (size > sectors * unit)
        damagedFile("stream size");
    std::vector<quint32> chain;
    chain.reserve(size_t(size >= 0 ? (size + unit - 1) / unit : 0));
    quint32 current = start;
    std::vector<bool> visited(size_t(sectors), false);
    while (size < 0 || qint64(chain.size()) * unit < size) {
        if (current > kMaxRegular && size < 0)
            break; // the end of a chain read whole
        if (qint64(current) >= sectors || current >= table.size() || visited[current])
            damagedFile("chain");
        visited[current] = true;
        chain.push_back(current);
        current = table[current];
    }
    return chain;
}

QByteArray CompoundFile::chain(const std::vector<quint32>& table, quint32 start, qint64 unit,
                               const QByteArray& from, qint64 size) const {
    const qint64 base = &from == &m_bytes ? unit : 0;
    const std::vector<quint32> sectors = chainSectors(table, start, unit, from, size);
    QByteArray out;
    out.reserve(qsizetype(qint64(sectors.size()) * unit));
    for (quint32 s : sectors)
        out.append(from.constData() + base + qint64(s) * unit, qsizetype(unit));
    if (size >= 0)
        out.truncate(qsizetype(size));
    return out;
}

const CompoundFile::Entry* CompoundFile::find(const QString& name) const {
    for (const Entry& entry : m_entries)
        if (entry.type == 2 && entry.name.compare(name, Qt::CaseInsensitive) == 0)
            return &entry;
    return nullptr;
}

bool CompoundFile::hasStream(const QString& name) const {
    return find(name) != nullptr;
}

const CompoundFile::Entry& CompoundFile::streamEntry(const QString& name) const {
    const Entry* entry = find(name);
    if (!entry || entry->size > quint64(m_bytes.size()))
        damagedFile("no stream");
    return *entry;
}

QByteArray CompoundFile::stream(const QString& name) const {
    const Entry& entry = streamEntry(name);
    if (entry.size < m_miniCutoff)
        return chain(m_miniFat, entry.start, 64, m_miniStream, qint64(entry.size));
    return chain(m_fat, entry.start, qint64(1) << m_sectorShift, m_bytes, qint64(entry.size));
}

QByteArray CompoundFile::takeStream(const QString& name, QByteArray&& bytes) const {
    Q_ASSERT(&bytes == &m_bytes);
    const Entry& entry = streamEntry(name);
    if (entry.size < m_miniCutoff) {
        QByteArray out = stream(name);
        bytes = QByteArray();
        return out;
    }
    const qint64 unit = qint64(1) << m_sectorShift;
    const std::vector<quint32> sectors =
        chainSectors(m_fat, entry.start, unit, m_bytes, qint64(entry.size));
    // The k-th sector goes to the k-th place from the file's start, over the places before it:
    // in place as long as no sector lies in a place already written (the header's, or one of
    // the k before), as a stream written from the front lies.
    for (size_t k = 0; k < sectors.size(); ++k) {
        if (qint64(sectors[k]) + 1 < qint64(k)) {
            QByteArray out = stream(name);
            bytes = QByteArray();
            return out;
        }
    }
    QByteArray out = std::move(bytes);
    char* const data = out.data();
    for (size_t k = 0; k < sectors.size(); ++k) {
        const qint64 from = (qint64(sectors[k]) + 1) * unit;
        if (from != qint64(k) * unit)
            std::memmove(data + qint64(k) * unit, data + from, size_t(unit));
    }
    out.truncate(qsizetype(entry.size));
    out.squeeze();
    return out;
}

} // namespace sheets
