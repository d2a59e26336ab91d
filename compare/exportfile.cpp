#include "exportfile.h"

#include "textload.h"
#include "usererror.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace compare {

namespace {

[[noreturn]] void raise(const QString& path, int errorNumber) {
    throw UserError(
        QStringLiteral("Impossible d'enregistrer le fichier \"%1\". %2")
            .arg(QFileInfo(path).absoluteFilePath(), textload::systemReason(errorNumber)));
}

// Writes everything or sets errno.
bool writeAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
    const QString target = QFileInfo(path).absoluteFilePath();
    struct stat existing;
    const QByteArray targetName = QFile::encodeName(target);
    const bool exists = ::stat(targetName.constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        raise(target, EISDIR);

    // A short name of its own beside the target: a long target name still leaves room for it.
    QByteArray temporary =
        QFile::encodeName(QFileInfo(target).absolutePath()) + "/.vantori-export-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        raise(target, errno);
    // A new file gets the usual rights (0666 less the umask), an existing one keeps its own.
    mode_t mode = 0666;
    if (exists) {
        mode = existing.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    int failure = 0;
    if (::fchmod(fd, mode) != 0 || !writeAll(fd, bytes.constData(), bytes.size()) ||
        ::fsync(fd) != 0)
        failure = errno;
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && ::rename(temporary.constData(), targetName.constData()) != 0)
        failure = errno;
    if (failure != 0) {
        ::unlink(temporary.constData());
        raise(target, failure);
    }
}

} // namespace compare
