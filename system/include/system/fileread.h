#pragma once

#include <QString>

/// The file reads of the text load, in the one place that knows which system it runs on:
/// fileread_unix.cpp or fileread_win.cpp, which the build picks.
namespace fileread {

/// A file open for reading, closed when it goes. Failures leave their reason in error() as an
/// errno value (textload::systemReason() words it).
class InputFile {
public:
    enum class Kind { Regular, Folder, Other };

    /// Opens `fileName` for reading without waiting, so that a named pipe no one writes to
    /// cannot hold the caller while it is found out and refused.
    explicit InputFile(const QString& fileName);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool isOpen() const;
    int error() const { return m_error; }
    /// What the open file is and the size it reports; false when the system cannot tell.
    bool inspect(Kind& kind, qint64& size);
    /// Tells the system a regular file is read from its start to its end. The reads never wait:
    /// one that would returns -1 with EAGAIN.
    void prepareSequential();
    /// Reads up to `n` bytes: how many, 0 at the end, -1 on a failure (interrupted calls are
    /// made again).
    qint64 read(char* into, qint64 n);
    /// Reads up to `n` bytes from `offset` on, whatever was read before: how many, 0 past the
    /// end, -1 on a failure. Several threads may read one file at once.
    qint64 readAt(qint64 offset, char* into, qint64 n);

private:
    qintptr m_handle = -1;
    int m_error = 0;
};

/// The name the system is handed to open `fileName`: made absolute, with backslashes, on Windows
/// (C:\Users\Hélène\..., \\serveur\partage\...), where it goes in UTF-16, and past 247 characters
/// with the long-path prefix (\\?\C:\..., \\?\UNC\serveur\...); the name itself on Unix systems.
QString systemName(const QString& fileName);

/// The memory the system can still give the program, in bytes, or -1 when it does not say.
qint64 availableMemory();

/// The address space a text may still take under the program's address-space limit (ulimit -v,
/// prlimit --as), less what the window needs once the text is loaded; -1 when there is no limit.
qint64 addressSpaceRoom();

/// Called first thing in main(), before any thread: under an address-space limit, keeps the
/// memory the C library reserves for each thread small, so that the window's threads still
/// start once a text has been loaded. Does nothing where the system needs nothing.
void prepareAddressSpace();

/// The errno value that words a Windows error code met on `path` (EIO for those without one): a
/// path that goes through a regular file is ENOTDIR, as on Unix. Defined in the Windows build
/// only.
int errorNumberOf(unsigned long windowsError, const QString& path);

} // namespace fileread
