#pragma once

#include <QByteArray>
#include <QString>

/// Writing an export where the user chose: all or nothing, never a half-written file.
namespace compare {

/// Writes `bytes` to `path` through a temporary file beside it, renamed over the target once
/// complete; an existing file keeps its permissions and stays whole when anything fails.
/// Raises UserError "Impossible d'enregistrer le fichier "%s". %s" with the system's reason.
void writeFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace compare
