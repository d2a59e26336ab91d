#include "compare/exportfile.h"

#include "system/os.h"
#include "text/textload.h"
#include "text/usererror.h"

#include <QDir>
#include <QFileInfo>

namespace compare {

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
    const QString target = QFileInfo(path).absoluteFilePath();
    const int failure = os::replaceFile(target, bytes);
    if (failure != 0)
        throw UserError(
            QStringLiteral("Impossible d'enregistrer le fichier \"%1\". %2")
                .arg(QDir::toNativeSeparators(target), textload::systemReason(failure)));
}

} // namespace compare
