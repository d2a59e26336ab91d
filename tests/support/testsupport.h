#pragma once

// Small helpers the tests, their helper programs and the benchmarks share: whole-file reads and
// writes, the line-break rules of the panes, folder listings, the helpers' output and the
// private mount namespace of the fault tests.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <iostream>
#include <utility>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

/// Skips a row that shows what the system refuses an ordinary user and never refuses root: the
/// reason's form tells the test runner (tests/runtest.cmake) that root cannot run it.
#define VANTORI_SKIP_AS_ROOT(reason) QSKIP("ordinary user only: " reason)

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace testsupport {

/// Gives the file at `existing` a second name `link` (a hard link); false when it cannot.
inline bool makeHardLink(const QString& existing, const QString& link) {
#ifdef _WIN32
    return CreateHardLinkW(
               reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(link).utf16()),
               reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(existing).utf16()),
               nullptr) != 0;
#else
    return ::link(QFile::encodeName(existing).constData(), QFile::encodeName(link).constData()) ==
           0;
#endif
}

/// How many names the file has (hard links), 0 when it cannot be asked.
inline int linkCount(const QString& path) {
#ifdef _WIN32
    HANDLE h =
        CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                    FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    BY_HANDLE_FILE_INFORMATION info{};
    const int n = GetFileInformationByHandle(h, &info) ? int(info.nNumberOfLinks) : 0;
    CloseHandle(h);
    return n;
#else
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_nlink) : 0;
#endif
}

/// Whether a read-only folder or file lets this test write all the same: the superuser on
/// Unix systems. On Windows a folder's read-only attribute never stops a write, and the tests
/// that make one read-only say so themselves.
inline bool writesThroughReadOnly() {
#ifdef _WIN32
    return false;
#else
    return ::geteuid() == 0;
#endif
}

/// The file's bytes, or nothing when it cannot be read.
inline QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/// Replaces the file with `bytes`; false when it cannot be written whole.
inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

#ifdef VANTORI_EXAMPLES
/// The bytes of a file of examples/ (the real CCAM export, the old list); the test stops when
/// it cannot be read.
inline QByteArray readExample(const char* name) {
    QFile file(QStringLiteral(VANTORI_EXAMPLES "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", name);
    return file.readAll();
}
#endif

/// The bytes with each LF not already after a CR preceded by one (lone CRs stay).
inline QByteArray withCrLf(const QByteArray& raw) {
    QByteArray out;
    out.reserve(raw.size() + raw.size() / 16);
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\n' && (i == 0 || raw[i - 1] != '\r'))
            out += '\r';
        out += raw[i];
    }
    return out;
}

/// The bytes as the panes hold them: CR LF, a lone LF and a lone CR each make one CR LF.
inline QByteArray crLfLineEnds(const QByteArray& raw) {
    QByteArray out;
    out.reserve(raw.size() + raw.size() / 16);
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

/// Every entry of the folder, hidden ones too, by name.
inline QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

/// The helper programs' argument `i`, in the system's encoding.
inline QString argumentAt(char** argv, int i) {
    return QString::fromLocal8Bit(argv[i]);
}

/// One line on the standard output, flushed at once (the test reads it as it comes).
// A helper's lines end in LF alone, on Windows too (its text mode would write CR LF).
inline void binaryOutput() {
#ifdef _WIN32
    static const bool done = (_setmode(_fileno(stdout), _O_BINARY), true);
    (void)done;
#endif
}

inline void printLine(const QString& text) {
    binaryOutput();
    std::cout << text.toUtf8().constData() << '\n' << std::flush;
}
inline void printLine(const QByteArray& line) {
    binaryOutput();
    std::cout << line.constData() << '\n' << std::flush;
}
inline void printLine(const char* line) {
    binaryOutput();
    std::cout << line << '\n' << std::flush;
}

#ifdef Q_OS_UNIX
/// The command that runs a program in a mount namespace of its own, where a folder bind-mounted
/// read-only (`mount --bind -o ro F F`) refuses writes even to root: `unshare -m` as root,
/// `unshare -r -m` (a user namespace) for anyone else. Empty where the system allows neither,
/// with the reason in `why`. Probed once, on a real read-only mount.
inline QStringList mountNamespace(QString* why = nullptr) {
    static const std::pair<QStringList, QString> probed = [] {
        const QStringList prefix =
            ::geteuid() == 0 ? QStringList{QStringLiteral("unshare"), QStringLiteral("-m")}
                             : QStringList{QStringLiteral("unshare"), QStringLiteral("-r"),
                                           QStringLiteral("-m")};
        QTemporaryDir folder;
        QProcess probe;
        probe.start(prefix[0],
                    prefix.mid(1) +
                        QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                                    QStringLiteral("mount --bind -o ro \"$1\" \"$1\" "
                                                   "&& ! touch \"$1/probe\" 2>/dev/null"),
                                    QStringLiteral("sh"), folder.path()});
        if (folder.isValid() && probe.waitForFinished(60000) &&
            probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return std::pair{prefix, QString()};
        return std::pair{
            QStringList(),
            QStringLiteral("no read-only bind mount in a mount namespace here (%1): %2")
                .arg(prefix.join(u' '),
                     QString::fromLocal8Bit(probe.readAllStandardError()).trimmed())};
    }();
    if (why)
        *why = probed.second;
    return probed.first;
}
#endif

/// A French text with its no-break spaces shown as `~`, so that a test's expected text says
/// where each one stands (`23,00~€`, `Modificateurs~: A`).
inline QString nbspShown(QString text) {
    return text.replace(QChar(0x00A0), QLatin1Char('~'));
}

} // namespace testsupport
