#include "system/os.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

// The seam's POSIX side (Linux and other Unix systems).
namespace os {

QString executablePath() {
#if defined(Q_OS_LINUX)
    // Without an application object, the kernel still names the running executable.
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
#else
    return {};
#endif
}

namespace {

// The home the user database gives the effective user, for a process started without a usable
// $HOME (env -i, a service): what a login would have set.
QString accountHome() {
    struct passwd account {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::geteuid(), &account, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return {};
    const QString home = QFile::decodeName(found->pw_dir);
    return QDir::isAbsolutePath(home) ? QDir::cleanPath(home) : QString();
}

} // namespace

QString configFolder() {
    // The XDG base directory rules: a relative $XDG_CONFIG_HOME is to be ignored, and so is a
    // relative $HOME, which would put the settings wherever the program was started.
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    QString home = qEnvironmentVariable("HOME");
    if (!QDir::isAbsolutePath(home))
        home = accountHome();
    return home.isEmpty() ? QString() : QDir::cleanPath(home + QStringLiteral("/.config"));
}

QString configFolderHint() {
    return QStringLiteral("~/.config");
}

bool makePrivateFolder(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0)
        return false;
    if (::geteuid() != 0)
        return true;
    // Given through a descriptor of the folder just made, never through a name that the
    // parent's owner could meanwhile point elsewhere.
    struct stat parent {};
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    bool given = fd >= 0 && ::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                                   &parent) == 0;
    if (given && (parent.st_uid != ::geteuid() || parent.st_gid != ::getegid()))
        given = ::fchown(fd, parent.st_uid, parent.st_gid) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!given)
        ::rmdir(name.constData());
    return given;
}

QString productFolder() {
    return QStringLiteral("vantori");
}

bool canWrite(const QString& path) {
    const QFileInfo info(path);
    // access() asks the kernel for the real user: a read-only mount answers EROFS to root as
    // to anyone. A folder must also be searchable for a file to be made in it.
    if (!info.exists())
        return false;
    const int mode = info.isDir() ? W_OK | X_OK : W_OK;
    return ::access(QFile::encodeName(path).constData(), mode) == 0;
}

bool systemBeep(unsigned) {
    // Unix systems have no alert-sound call of their own: the window plays the desktop's.
    return false;
}

qint64 currentProcess() {
    return qint64(::getpid());
}

bool processRunning(qint64 pid) {
    // EPERM: it runs, under another user.
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

namespace {

bool writeAll(int fd, const QByteArray& content) {
    const char* p = content.constData();
    qsizetype rest = content.size();
    while (rest > 0) {
        const ssize_t n = ::write(fd, p, size_t(rest));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        rest -= n;
    }
    return true;
}

// The folder's entry of the renamed file reaches the disk too, so that a power cut after the
// write returned cannot bring the old file back.
void syncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A file a superuser makes in another user's folder is that user's, as a folder made there
// is (makePrivateFolder): root running the program with a user's home never locks the user
// out of his own settings.
bool giveFolderOwner(int fd, const QString& path) {
    struct stat folder {};
    if (::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) != 0)
        return false;
    return (folder.st_uid == ::geteuid() && folder.st_gid == ::getegid()) ||
           ::fchown(fd, folder.st_uid, folder.st_gid) == 0;
}

} // namespace

ReplaceResult replaceWhole(const QString& path, const QByteArray& content) {
    const QByteArray target = QFile::encodeName(path);
    struct stat old {};
    const bool exists = ::lstat(target.constData(), &old) == 0;
    if (!exists && errno != ENOENT)
        return ReplaceResult::Failed;
    // A rename would give a new file to one of the names of a file with several links, and a
    // file the user made read-only stays as the user wants it.
    if (exists &&
        (!S_ISREG(old.st_mode) || old.st_nlink != 1 || ::access(target.constData(), W_OK) != 0))
        return ReplaceResult::Refused;

    const QByteArray temporaryName = QFile::encodeName(temporaryNameOf(path));
    const int fd =
        ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
               exists ? 0600 : 0666);
    if (fd < 0)
        return ReplaceResult::Failed;
    ReplaceResult result = ReplaceResult::Done;
    if (exists) {
        // Owner first: a change of owner clears the set-id bits that the mode then restores.
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
            ::fchown(fd, old.st_uid, old.st_gid) != 0)
            result = ReplaceResult::Refused;
        else if (::fchmod(fd, old.st_mode & 07777) != 0)
            result = ReplaceResult::Refused;
    } else if (::geteuid() == 0 && !giveFolderOwner(fd, path)) {
        result = ReplaceResult::Refused;
    }
    if (result == ReplaceResult::Done && (!writeAll(fd, content) || ::fsync(fd) != 0))
        result = ReplaceResult::Failed;
    if (::close(fd) != 0 && result == ReplaceResult::Done)
        result = ReplaceResult::Failed;
    if (result == ReplaceResult::Done &&
        ::rename(temporaryName.constData(), target.constData()) != 0)
        result = ReplaceResult::Failed;
    if (result != ReplaceResult::Done) {
        ::unlink(temporaryName.constData());
        return result;
    }
    syncFolder(QFile::encodeName(QFileInfo(path).absolutePath()));
    return ReplaceResult::Done;
}

int replaceFile(const QString& path, const QByteArray& bytes) {
    const QString target = QFileInfo(path).absoluteFilePath();
    struct stat existing;
    const QByteArray targetName = QFile::encodeName(target);
    const bool exists = ::stat(targetName.constData(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return EISDIR;

    // A short name of its own beside the target: a long target name still leaves room for it.
    QByteArray temporary =
        QFile::encodeName(QFileInfo(target).absolutePath()) + "/.vantori-export-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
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
    if (::fchmod(fd, mode) != 0 || !writeAll(fd, bytes) || ::fsync(fd) != 0)
        failure = errno;
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && ::rename(temporary.constData(), targetName.constData()) != 0)
        failure = errno;
    if (failure != 0)
        ::unlink(temporary.constData());
    return failure;
}

} // namespace os
