#pragma once

#include <QString>

/// What the program asks of the operating system. os.cpp holds what every system shares;
/// os_unix.cpp and os_win.cpp, one of which the build picks, hold the system calls.
namespace os {

/// The running executable's path as the system names it, for a process that has no
/// application object; the empty text when the system cannot tell.
QString executablePath();

/// The user's own configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else
/// $HOME/.config when $HOME is one, else .config in the home the user database gives the
/// effective user (on Windows the roaming application data folder); empty when unknown.
QString configFolder();

/// How the user knows the configuration folder when configFolder() is empty ("~/.config",
/// "%APPDATA%"), to name it in a message.
QString configFolderHint();

/// Makes the folder at `path`, whose parent exists, for its owner alone. A superuser gives
/// the folder to the owner of the folder it is made in, so that root making a folder in a
/// user's home never leaves it root's; false, with no folder left, when it cannot be made or
/// given.
bool makePrivateFolder(const QString& path);

/// The folder, inside configFolder(), that holds the program's own settings: "vantori" on
/// Unix systems, "Vantori" on Windows (%APPDATA%\Vantori), as each system's users expect.
QString productFolder();

/// Whether the current user may write the file, or create and replace files in the folder,
/// at `path`, as the system itself decides (a read-only mount refuses even the superuser).
bool canWrite(const QString& path);

/// Why a whole-file replacement did not happen.
enum class ReplaceResult { Done, Refused, Failed };

/// Replaces the regular file at `path` (or creates it) with `content` by writing a temporary
/// file in the same folder, syncing it to disk and renaming it over the old one, so that the
/// old file stays whole until the new one is. An existing file keeps its owner, group and
/// mode; a new one made by a superuser gets its folder's owner and group (as
/// makePrivateFolder()); a file that is not a regular file, that has other hard links, that may
/// not be written or whose owner cannot be kept is Refused untouched. The caller holds the file's
/// lock.
ReplaceResult replaceWhole(const QString& path, const QByteArray& content);

/// Writes `bytes` to `path` through a temporary file of its own beside it, flushed to disk and
/// then put in the target's place, so that the target is either the old file or the whole new
/// one. A new file gets the usual rights, an existing one keeps its own. Returns 0, or the
/// reason of the failure as an errno value (textload::systemReason() words it).
int replaceFile(const QString& path, const QByteArray& bytes);

/// This process's number, and whether the process of a number still runs.
qint64 currentProcess();
bool processRunning(qint64 pid);

/// Plays the system's alert sound of the given type (Windows: MessageBeep); false where the
/// system has none to play, or when the call fails.
bool systemBeep(unsigned soundType);

/// The name of the temporary file replaceWhole() uses for `path` in this process.
QString temporaryNameOf(const QString& path);

/// Removes, beside `path`, the temporary files that replaceWhole() of a process no longer
/// running has left (a writer killed in the middle of a write); nothing else. The caller holds
/// the file's lock, so no other writer is using one.
void removeDeadTemporaries(const QString& path);

} // namespace os
