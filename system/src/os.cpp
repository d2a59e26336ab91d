#include "system/os.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

// What the seam does the same way on every system; os_unix.cpp and os_win.cpp hold the rest.
namespace os {

namespace {

// The temporary file of a write: the settings file's name, the writing process's number and a
// suffix no user gives a file, so that a leftover is known for what it is and whose it was.
const QString kTemporarySuffix = QStringLiteral(".vantori-tmp");

} // namespace

QString temporaryNameOf(const QString& path) {
    return path + u'.' + QString::number(currentProcess()) + kTemporarySuffix;
}

void removeDeadTemporaries(const QString& path) {
    const QFileInfo info(path);
    const QRegularExpression shape(u'^' + QRegularExpression::escape(info.fileName()) +
                                   QStringLiteral("\\.([1-9][0-9]{0,9})") +
                                   QRegularExpression::escape(kTemporarySuffix) + u'$');
    const QDir folder = info.absoluteDir();
    const QStringList names =
        folder.entryList({info.fileName() + QStringLiteral(".*") + kTemporarySuffix},
                         QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QRegularExpressionMatch m = shape.match(name);
        if (!m.hasMatch())
            continue;
        // This process's own name is free again: its writes end by renaming or removing it.
        const qint64 pid = m.captured(1).toLongLong();
        if (pid == currentProcess() || !processRunning(pid))
            QFile::remove(folder.filePath(name));
    }
}

} // namespace os
