#include "os.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtGlobal>

#include <iterator>

#ifdef Q_OS_WIN
#include <QSaveFile>
#include <QTemporaryFile>

#define NOMINMAX
#include <windows.h>
#else
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>
#endif

namespace os {

QString executablePath() {
#if defined(Q_OS_WIN)
    wchar_t tampon[32768];
    const DWORD n = GetModuleFileNameW(nullptr, tampon, DWORD(std::size(tampon)));
    if (n == 0 || n >= std::size(tampon))
        return {};
    return QDir::fromNativeSeparators(QString::fromWCharArray(tampon, int(n)));
#elif defined(Q_OS_LINUX)
    // Without an application object, the kernel still names the running executable.
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
#else
    return {};
#endif
}

#ifndef Q_OS_WIN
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
#endif

QString configFolder() {
#ifdef Q_OS_WIN
    const QString appData = qEnvironmentVariable("APPDATA");
    return QDir::isAbsolutePath(appData) ? QDir::fromNativeSeparators(appData) : QString();
#else
    // The XDG base directory rules: a relative $XDG_CONFIG_HOME is to be ignored, and so is a
    // relative $HOME, which would put the settings wherever the program was started.
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    QString home = qEnvironmentVariable("HOME");
    if (!QDir::isAbsolutePath(home))
        home = accountHome();
    return home.isEmpty() ? QString() : QDir::cleanPath(home + QStringLiteral("/.config"));
#endif
}

QString configFolderHint() {
#ifdef Q_OS_WIN
    return QStringLiteral("%APPDATA%");
#else
    return QStringLiteral("~/.config");
#endif
}

bool makePrivateFolder(const QString& path) {
#ifdef Q_OS_WIN
    return QDir().mkdir(path);
#else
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
#endif
}

bool canWrite(const QString& chemin) {
    const QFileInfo info(chemin);
#ifdef Q_OS_WIN
    // A folder's read-only attribute means nothing on Windows: only a real file tells.
    if (info.isDir()) {
        QTemporaryFile essai(chemin + QStringLiteral("/vantori-XXXXXX.tmp"));
        return essai.open();
    }
    return info.isFile() && info.isWritable();
#else
    // access() asks the kernel for the real user: a read-only mount answers EROFS to root as
    // to anyone. A folder must also be searchable for a file to be made in it.
    if (!info.exists())
        return false;
    const int mode = info.isDir() ? W_OK | X_OK : W_OK;
    return ::access(QFile::encodeName(chemin).constData(), mode) == 0;
#endif
}

namespace {

// The temporary file of a write: the settings file's name, the writing process's number and a
// suffix no user gives a file, so that a leftover is known for what it is and whose it was.
const QString kTemporarySuffix = QStringLiteral(".vantori-tmp");

qint64 currentProcess() {
#ifdef Q_OS_WIN
    return qint64(GetCurrentProcessId());
#else
    return qint64(::getpid());
#endif
}

bool processRunning(qint64 pid) {
#ifdef Q_OS_WIN
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!h)
        return GetLastError() != ERROR_INVALID_PARAMETER;
    const bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    CloseHandle(h);
    return running;
#else
    // EPERM: it runs, under another user.
    return ::kill(pid_t(pid), 0) == 0 || errno != ESRCH;
#endif
}

#ifndef Q_OS_WIN
bool writeAll(int fd, const QByteArray& contenu) {
    const char* p = contenu.constData();
    qsizetype reste = contenu.size();
    while (reste > 0) {
        const ssize_t n = ::write(fd, p, size_t(reste));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        reste -= n;
    }
    return true;
}

// The folder's entry of the renamed file reaches the disk too, so that a power cut after the
// write returned cannot bring the old file back.
void syncFolder(const QByteArray& dossier) {
    const int fd = ::open(dossier.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
#endif

} // namespace

QString temporaryNameOf(const QString& chemin) {
    return chemin + u'.' + QString::number(currentProcess()) + kTemporarySuffix;
}

void removeDeadTemporaries(const QString& chemin) {
    const QFileInfo info(chemin);
    const QRegularExpression forme(u'^' + QRegularExpression::escape(info.fileName()) +
                                   QStringLiteral("\\.([1-9][0-9]{0,9})") +
                                   QRegularExpression::escape(kTemporarySuffix) + u'$');
    const QDir dossier = info.absoluteDir();
    const QStringList noms =
        dossier.entryList({info.fileName() + QStringLiteral(".*") + kTemporarySuffix},
                          QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& nom : noms) {
        const QRegularExpressionMatch m = forme.match(nom);
        if (!m.hasMatch())
            continue;
        // This process's own name is free again: its writes end by renaming or removing it.
        const qint64 pid = m.captured(1).toLongLong();
        if (pid == currentProcess() || !processRunning(pid))
            QFile::remove(dossier.filePath(nom));
    }
}

ReplaceResult replaceWhole(const QString& chemin, const QByteArray& contenu) {
#ifdef Q_OS_WIN
    const QFileInfo info(chemin);
    if (info.exists() && (!info.isFile() || !info.isWritable()))
        return ReplaceResult::Refused;
    QSaveFile sortie(chemin);
    if (!sortie.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        sortie.write(contenu) != contenu.size() || !sortie.flush() || !sortie.commit())
        return ReplaceResult::Failed;
    return ReplaceResult::Done;
#else
    const QByteArray cible = QFile::encodeName(chemin);
    struct stat ancien {};
    const bool existe = ::lstat(cible.constData(), &ancien) == 0;
    if (!existe && errno != ENOENT)
        return ReplaceResult::Failed;
    // A rename would give a new file to one of the names of a file with several links, and a
    // file the user made read-only stays as the user wants it.
    if (existe && (!S_ISREG(ancien.st_mode) || ancien.st_nlink != 1 ||
                   ::access(cible.constData(), W_OK) != 0))
        return ReplaceResult::Refused;

    const QByteArray temporaire = QFile::encodeName(temporaryNameOf(chemin));
    const int fd =
        ::open(temporaire.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
               existe ? 0600 : 0666);
    if (fd < 0)
        return ReplaceResult::Failed;
    ReplaceResult resultat = ReplaceResult::Done;
    if (existe) {
        // Owner first: a change of owner clears the set-id bits that the mode then restores.
        if ((ancien.st_uid != ::geteuid() || ancien.st_gid != ::getegid()) &&
            ::fchown(fd, ancien.st_uid, ancien.st_gid) != 0)
            resultat = ReplaceResult::Refused;
        else if (::fchmod(fd, ancien.st_mode & 07777) != 0)
            resultat = ReplaceResult::Refused;
    } else if (::geteuid() == 0 && !giveFolderOwner(fd, chemin)) {
        resultat = ReplaceResult::Refused;
    }
    if (resultat == ReplaceResult::Done && (!writeAll(fd, contenu) || ::fsync(fd) != 0))
        resultat = ReplaceResult::Failed;
    if (::close(fd) != 0 && resultat == ReplaceResult::Done)
        resultat = ReplaceResult::Failed;
    if (resultat == ReplaceResult::Done && ::rename(temporaire.constData(), cible.constData()) != 0)
        resultat = ReplaceResult::Failed;
    if (resultat != ReplaceResult::Done) {
        ::unlink(temporaire.constData());
        return resultat;
    }
    syncFolder(QFile::encodeName(QFileInfo(chemin).absolutePath()));
    return ReplaceResult::Done;
#endif
}

} // namespace os
