#pragma once

#include <QString>

/// What the settings store asks of the operating system, in the one file that knows which
/// system it runs on.
namespace os {

/// The running executable's path as the system names it, for a process that has no
/// application object; the empty text when the system cannot tell.
QString executablePath();

/// The user's own configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else
/// $HOME/.config (on Windows the roaming application data folder); empty when unknown.
QString configFolder();

/// Whether the current user may write the file, or create and replace files in the folder,
/// at `chemin`, as the system itself decides (a read-only mount refuses even the superuser).
bool canWrite(const QString& chemin);

} // namespace os
