#pragma once

// Small helpers the tests, their helper programs and the benchmarks share: whole-file reads and
// writes, the line-break rules of the panes, folder listings and the helpers' output.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <iostream>

namespace testsupport {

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
inline void printLine(const QString& text) {
    std::cout << text.toUtf8().constData() << '\n' << std::flush;
}
inline void printLine(const QByteArray& line) {
    std::cout << line.constData() << '\n' << std::flush;
}
inline void printLine(const char* line) {
    std::cout << line << '\n' << std::flush;
}

} // namespace testsupport
