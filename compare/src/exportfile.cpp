#include "compare/exportfile.h"

#include "system/os.h"
#include "text/textload.h"
#include "text/usererror.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>

namespace compare {

namespace {

[[noreturn]] void refuse(const QString& target, int failure) {
    throw UserError(QStringLiteral("Impossible d'enregistrer le fichier \"%1\". %2")
                        .arg(QDir::toNativeSeparators(target), textload::systemReason(failure)));
}

} // namespace

void checkWritable(const QString& path) {
    const QFileInfo info(QFileInfo(path).absoluteFilePath());
    if (info.isDir())
        refuse(info.filePath(), EISDIR);
    QTemporaryFile probe(info.absolutePath() + QStringLiteral("/.vantori-export-XXXXXX"));
    errno = 0;
    if (!probe.open())
        refuse(info.filePath(), errno != 0 ? errno : EACCES);
}

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
    const QString target = QFileInfo(path).absoluteFilePath();
    const int failure = os::replaceFile(target, bytes);
    if (failure != 0)
        refuse(target, failure);
}

} // namespace compare
