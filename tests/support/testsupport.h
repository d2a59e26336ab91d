#pragma once

// Small helpers the tests and benchmarks share: whole-file reads and writes, and the line-break
// widening the panes apply.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace testsupport {

/// The file's bytes, or nothing when it cannot be read.
inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/// Replaces the file with `bytes`; false when it cannot be written whole.
inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

/// The bytes with each LF not already after a CR preceded by one (lone CRs stay).
inline QByteArray withCrLf(const QByteArray& raw)
{
    QByteArray out;
    out.reserve(raw.size() + raw.size() / 16);
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\n' && (i == 0 || raw[i - 1] != '\r'))
            out += '\r';
        out += raw[i];
    }
    return out;
}

} // namespace testsupport
