#pragma once

#include <QByteArray>
#include <QString>

/// Writing an export where the user chose: all or nothing, never a half-written file.
namespace compare {

/// Writes `bytes` to `path` through a temporary file beside it, renamed over the target once
/// complete; an existing file keeps its permissions and stays whole when anything fails.
/// Raises UserError "Impossible d'enregistrer le fichier "%s". %s" with the system's reason.
void writeFileAtomically(const QString& path, const QByteArray& bytes);

/// Checks, before a long export is built, that the folder of `path` exists and may be written
/// in, as the system tells (a read-only mount refuses even a superuser); nothing is made. Raises
/// the same UserError as writeFileAtomically() when it may not.
void checkWritable(const QString& path);

} // namespace compare
