#include "system/os.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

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

void markRunningCopy() {
    // No installer of a Unix system asks whether the program runs: the package manager
    // replaces files that are in use.
}

QString documentsFolder() {
    return {};
}

QString storablePath(const QString& path) {
    // The settings text is in the file-name encoding itself (UTF-8): it holds every path the
    // system gave a name to.
    return QFile::decodeName(QFile::encodeName(path)) == path ? path : QString();
}

void prepareSessionBus() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    // The bus of a systemd session listens in the runtime folder, where the library looks first.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    struct stat st {};
    if (QDir::isAbsolutePath(runtime) &&
        ::stat(QFile::encodeName(runtime + QStringLiteral("/bus")).constData(), &st) == 0 &&
        S_ISSOCK(st.st_mode))
        return;
    const QString home = qEnvironmentVariable("HOME");
    if (!QDir::isAbsolutePath(home) || ::stat(QFile::encodeName(home).constData(), &st) != 0 ||
        st.st_uid == ::geteuid())
        return;
    // Debian 12's libdbus knows no "disabled:" address and refuses it as an unknown transport,
    // which is all that is wanted (later ones read it as "no bus"): neither way autolaunches.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

bool systemBeep(unsigned) {
    // Unix systems have no alert-sound call of their own: the window plays the desktop's.
    return false;
}

qint64 currentProcess() {
    return qint64(::getpid());
}

} // namespace os
