#include "system/fileread.h"

#include <QFile>

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileread {

namespace {

#ifdef __linux__
// The first number after `key` on a line of a /proc or /sys file, times `unit`; -1 when none.
qint64 numberIn(const char* path, const char* key, qint64 unit = 1) {
    std::FILE* f = std::fopen(path, "re");
    if (!f)
        return -1;
    qint64 value = -1;
    char line[256];
    const size_t keyLength = std::strlen(key);
    while (value < 0 && std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, key, keyLength) != 0)
            continue;
        long long n = 0;
        if (std::sscanf(line + keyLength, " %lld", &n) == 1)
            value = qint64(n) * unit;
    }
    std::fclose(f);
    return value;
}

// Room left under a limit, or -1 when there is no limit (or it cannot be read).
qint64 roomUnder(qint64 limit, qint64 used) {
    if (limit < 0 || used < 0 || limit >= (qint64(1) << 60))
        return -1;
    return std::max<qint64>(limit - used, 0);
}

// Room left in the memory control group (version 2, else version 1), or -1.
qint64 controlGroupRoom() {
    std::FILE* f = std::fopen("/proc/self/cgroup", "re");
    if (!f)
        return -1;
    char line[512];
    QByteArray v2;
    QByteArray v1;
    while (std::fgets(line, sizeof line, f)) {
        const QByteArray l = QByteArray(line).trimmed();
        if (l.startsWith("0::"))
            v2 = l.mid(3);
        else if (l.contains(":memory:"))
            v1 = l.mid(l.indexOf(":memory:") + 8);
    }
    std::fclose(f);
    const auto room = [](const QByteArray& folder, const char* limit, const char* usage) {
        const QByteArray l = folder + limit;
        const QByteArray u = folder + usage;
        return roomUnder(numberIn(l.constData(), ""), numberIn(u.constData(), ""));
    };
    if (!v2.isEmpty()) {
        if (const qint64 r = room("/sys/fs/cgroup" + v2 + "/", "memory.max", "memory.current");
            r >= 0)
            return r;
    }
    if (!v1.isEmpty()) {
        // Inside a namespace the group's own folder is the hierarchy's root.
        for (const QByteArray& folder :
             {QByteArray("/sys/fs/cgroup/memory" + v1 + "/"), QByteArray("/sys/fs/cgroup/memory/")})
            if (const qint64 r = room(folder, "memory.limit_in_bytes", "memory.usage_in_bytes");
                r >= 0)
                return r;
    }
    return -1;
}
#endif

} // namespace

QString systemName(const QString& fileName) {
    return fileName;
}

InputFile::InputFile(const QString& fileName) {
    errno = 0;
    m_handle = ::open(QFile::encodeName(systemName(fileName)).constData(),
                      O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_handle < 0)
        m_error = errno != 0 ? errno : EIO;
}

InputFile::~InputFile() {
    if (m_handle >= 0)
        ::close(int(m_handle));
}

bool InputFile::isOpen() const {
    return m_handle >= 0;
}

bool InputFile::inspect(Kind& kind, qint64& size) {
    struct stat st;
    if (::fstat(int(m_handle), &st) != 0) {
        m_error = errno != 0 ? errno : EIO;
        return false;
    }
    kind = S_ISREG(st.st_mode) ? Kind::Regular : S_ISDIR(st.st_mode) ? Kind::Folder : Kind::Other;
    size = qint64(st.st_size);
    return true;
}

void InputFile::prepareSequential() {
    // The file stays open without waiting: a regular file whose read would wait for data
    // (/proc/kmsg) is refused at once rather than holding the window.
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(int(m_handle), 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

qint64 InputFile::read(char* into, qint64 n) {
    for (;;) {
        const ssize_t got = ::read(int(m_handle), into, size_t(n));
        if (got >= 0)
            return qint64(got);
        if (errno != EINTR) {
            m_error = errno != 0 ? errno : EIO;
            return -1;
        }
    }
}

qint64 InputFile::readAt(qint64 offset, char* into, qint64 n) {
    for (;;) {
        const ssize_t got = ::pread(int(m_handle), into, size_t(n), off_t(offset));
        if (got >= 0)
            return qint64(got);
        if (errno != EINTR) {
            m_error = errno != 0 ? errno : EIO;
            return -1;
        }
    }
}

// What the window still takes of the address space once a text is loaded: the stacks of the
// threads Qt starts afterwards (the file dialog's, the event queue's, its pool's), the fonts, the
// first paint of the text, the dialogs. Measured at 74 MiB from the load to the window's close on
// Debian 12's Qt (X11, the file dialog opened, two memory pools); kept with room to spare.
constexpr qint64 kWindowReserve = qint64(128) << 20;

// The memory the system can still give the program: what the system has free, within its
// control group's limit.
qint64 availableMemory() {
#ifdef __linux__
    const qint64 available = numberIn("/proc/meminfo", "MemAvailable:", 1024);
    if (available < 0)
        return -1;
    qint64 room = available + std::max<qint64>(numberIn("/proc/meminfo", "SwapFree:", 1024), 0);
    const qint64 group = controlGroupRoom();
    if (group >= 0)
        room = std::min(room, group);
    return room;
#else
    return -1;
#endif
}

qint64 addressSpaceRoom() {
#ifdef __linux__
    const qint64 space = roomUnder(numberIn("/proc/self/limits", "Max address space"),
                                   numberIn("/proc/self/status", "VmSize:", 1024));
    return space < 0 ? -1 : std::max<qint64>(space - kWindowReserve, 0);
#else
    return -1;
#endif
}

void prepareAddressSpace() {
#ifdef __linux__
    // Each thread that allocates gets a memory pool of its own from the C library, reserving
    // 64 MiB of address space: under a limit, the threads Qt starts would take it all.
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        ::mallopt(M_ARENA_MAX, 2);
#endif
}

} // namespace fileread
