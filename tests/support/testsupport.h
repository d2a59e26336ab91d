#pragma once

// Small helpers the tests, their helper programs and the benchmarks share: whole-file reads and
// writes, the line-break rules of the panes, folder listings and the helpers' output.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <iostream>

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

} // namespace testsupport
