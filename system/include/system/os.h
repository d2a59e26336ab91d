#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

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

/// The folder, inside configFolder(), that holds the program's own settings: "vantori" on
/// Unix systems, "Vantori" on Windows (%APPDATA%\Vantori), as each system's users expect.
QString productFolder();

/// Whether the current user may write the file, or create and replace files in the folder,
/// at `path`, as the system itself decides (a read-only mount refuses even the superuser).
bool canWrite(const QString& path);

/// Why a settings write did not happen.
enum class ReplaceResult { Done, Refused, Failed };

/// One read-modify-write of a settings file, done whole under the file's lock.
struct SettingsWrite {
    QString path;             ///< the file, absolute; links in it are followed as its owner would
    QString seed;             ///< read instead of `path` while that does not exist; empty: none
    bool makeFolders = false; ///< missing folders above the file are made, for their owner alone
    /// The new content from the old (empty when there is none); nothing refuses the write.
    std::function<std::optional<QByteArray>(const QByteArray& old)> update;
};

/// Does the write: takes the lock (waiting while other copies write in turn), removes what an
/// interrupted write left beside the file, reads the old content, writes the new one to a
/// temporary file synced to disk and renames it over the old one, so that the old file stays
/// whole until the new one is. An existing file keeps its owner, group and mode; a file that is
/// not a regular file, that has other hard links, whose mode forbids writing (for a superuser
/// too) or whose owner cannot be kept is Refused untouched. A superuser writing in a tree that
/// belongs to another user does every step with that user's identity, so that the system
/// refuses what that user could not do and what is made is theirs; where that cannot be done
/// the write is Refused and nothing is written.
ReplaceResult writeSettings(const SettingsWrite& write);

/// Writes `bytes` to `path` through a temporary file of its own beside it, flushed to disk and
/// then put in the target's place, so that the target is either the old file or the whole new
/// one. A new file gets the usual rights, an existing one keeps its own; a superuser writing into
/// another user's tree writes as that user (as writeSettings()). Returns 0, or the reason of the
/// failure as an errno value (textload::systemReason() words it).
int replaceFile(const QString& path, const QByteArray& bytes);

/// This process's number.
qint64 currentProcess();

/// Called before the application object: when the program runs in a home that is not its
/// user's (root with a user's home) and no session bus runs, turns off the D-Bus library's
/// autolaunch, which would otherwise start a bus and leave its address in that home (~/.dbus);
/// without a session bus there is no accessibility bus either. Does nothing where the system
/// has no such bus.
void prepareSessionBus();

/// Marks this process as a running copy of the program until it ends, where the system's
/// installers look for one (Windows: the named mutex Local\Vantori, which the installer and the
/// uninstaller check before they replace or remove a file). It never stops another copy from
/// starting; nothing to do where no installer asks.
void markRunningCopy();

/// The user's Documents folder where the system gives programs one to start in (Windows:
/// FOLDERID_Documents); empty on systems whose programs start in the folder they are given.
QString documentsFolder();

/// A form of the existing file's path that the settings file's 8-bit text holds and that
/// names the same file when read back: the path itself when that text can hold it, else the
/// system's short name of the file when it has one that the text holds (Windows' 8.3 names);
/// empty when there is none.
QString storablePath(const QString& path);

/// Plays the system's alert sound of the given type (Windows: MessageBeep); false where the
/// system has none to play, or when the call fails.
bool systemBeep(unsigned soundType);

/// The name of the temporary file a settings write uses for `path` in this process.
QString temporaryNameOf(const QString& path);

/// Removes, beside `path`, the temporary files that interrupted settings writes left (a writer
/// killed in the middle of a write), whoever made them; nothing else. The caller holds the
/// file's lock, so no other writer is using one. (Windows' side; the Unix one does the same
/// through the folder's descriptor.)
void removeTemporaries(const QString& path);

} // namespace os
