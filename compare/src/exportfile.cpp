#include "compare/exportfile.h"

#include "system/os.h"
#include "text/textload.h"
#include "text/usererror.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace compare {

namespace {

[[noreturn]] void refuse(const QString& target, int failure) {
    throw UserError(QStringLiteral("Impossible d'enregistrer le fichier \"%1\". %2")
                        .arg(QDir::toNativeSeparators(target), textload::systemReason(failure)));
}

} // namespace

void checkWritable(const QString& path) {
    // Asked of the system, nothing made: a superuser's export into another user's folder is
    // written as that user, and no file of the superuser's may appear there, even for a moment.
    const QFileInfo target(QFileInfo(path).absoluteFilePath());
    if (target.isDir())
        refuse(target.filePath(), EISDIR);
    const QFileInfo folder(target.absolutePath());
    if (!folder.exists())
        refuse(target.filePath(), ENOENT);
    if (!folder.isDir())
        refuse(target.filePath(), ENOTDIR);
    errno = 0;
    if (!os::canWrite(folder.filePath()))
        refuse(target.filePath(), errno != 0 ? errno : EACCES);
}

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
    const QString target = QFileInfo(path).absoluteFilePath();
    const int failure = os::replaceFile(target, bytes);
    if (failure != 0)
        refuse(target, failure);
}

} // namespace compare
