#include "os.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <iterator>

#ifdef Q_OS_WIN
#include <QTemporaryFile>

#define NOMINMAX
#include <windows.h>
#else
#include <unistd.h>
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

QString configFolder() {
#ifdef Q_OS_WIN
    const QString appData = qEnvironmentVariable("APPDATA");
    return QDir::isAbsolutePath(appData) ? QDir::fromNativeSeparators(appData) : QString();
#else
    // The XDG base directory rules: a relative $XDG_CONFIG_HOME is to be ignored.
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    const QString home = qEnvironmentVariable("HOME");
    if (QDir::isAbsolutePath(home))
        return QDir::cleanPath(home + QStringLiteral("/.config"));
    return {};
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

} // namespace os
