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

void removeTemporaries(const QString& path) {
    const QFileInfo info(path);
    const QRegularExpression shape(u'^' + QRegularExpression::escape(info.fileName()) +
                                   QStringLiteral("\\.([1-9][0-9]{0,9})") +
                                   QRegularExpression::escape(kTemporarySuffix) + u'$');
    const QDir folder = info.absoluteDir();
    const QStringList names =
        folder.entryList({info.fileName() + QStringLiteral(".*") + kTemporarySuffix},
                         QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    // Under the lock no other write is under way: whoever made them, they are what interrupted
    // writes left.
    for (const QString& name : names)
        if (shape.match(name).hasMatch())
            QFile::remove(folder.filePath(name));
}

} // namespace os
