#include "fileread.h"

#include <QFile>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileread {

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
    const int fd = int(m_handle);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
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

qint64 availableMemory() {
#ifdef __linux__
    std::FILE* f = std::fopen("/proc/meminfo", "re");
    if (!f)
        return -1;
    qint64 available = -1;
    qint64 swap = 0;
    char line[128];
    while (std::fgets(line, sizeof line, f)) {
        long long kib = 0;
        if (std::sscanf(line, "MemAvailable: %lld kB", &kib) == 1)
            available = qint64(kib) * 1024;
        else if (std::sscanf(line, "SwapFree: %lld kB", &kib) == 1)
            swap = qint64(kib) * 1024;
    }
    std::fclose(f);
    return available < 0 ? -1 : available + swap;
#else
    return -1;
#endif
}

} // namespace fileread
