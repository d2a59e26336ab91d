#include "system/os.h"

#include "system/fileread.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

// The seam's Windows side. Every path reaches the system in UTF-16 with backslashes, so that
// accented user folders and UNC paths (\\serveur\partage\...) are opened as the user named them.
namespace os {

namespace {

std::wstring nativeOf(const QString& path) {
    return fileread::systemName(path).toStdWString();
}

// The number of names the existing file has (hard links), 0 when it cannot be asked.
DWORD linkCount(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    BY_HANDLE_FILE_INFORMATION info{};
    const DWORD links = GetFileInformationByHandle(h, &info) ? info.nNumberOfLinks : 0;
    CloseHandle(h);
    return links;
}

// Writes the bytes into the new file `temporary`, flushed to the disk; 0 or the system's error.
// Nothing is left behind on a failure.
DWORD writeNewFile(const std::wstring& temporary, const QByteArray& bytes) {
    HANDLE h = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError();
    DWORD failure = 0;
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0 && failure == 0) {
        const DWORD chunk = DWORD(std::min<qsizetype>(left, qsizetype(1) << 30));
        DWORD written = 0;
        if (!WriteFile(h, p, chunk, &written, nullptr))
            failure = GetLastError();
        else if (written == 0)
            failure = ERROR_WRITE_FAULT;
        p += written;
        left -= written;
    }
    if (failure == 0 && !FlushFileBuffers(h))
        failure = GetLastError();
    if (!CloseHandle(h) && failure == 0)
        failure = GetLastError();
    if (failure != 0)
        DeleteFileW(temporary.c_str());
    return failure;
}

// Puts the complete temporary file in the target's place: a rename written through to the disk,
// which fails leaving both files as they were when another program holds the target open (it
// would need to share deletion). ReplaceFileW, which keeps more of the old file's attributes,
// leaves a file of its own behind when it fails that way (seen under Wine). The temporary file
// never outlives the call.
DWORD putInPlace(const std::wstring& temporary, const std::wstring& target) {
    const BOOL done = MoveFileExW(temporary.c_str(), target.c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    const DWORD failure = done ? 0 : GetLastError();
    if (failure != 0)
        DeleteFileW(temporary.c_str());
    return failure;
}

} // namespace

QString executablePath() {
    wchar_t buffer[32768];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, DWORD(std::size(buffer)));
    if (n == 0 || n >= std::size(buffer))
        return {};
    return QDir::fromNativeSeparators(QString::fromWCharArray(buffer, int(n)));
}

QString configFolder() {
    // %APPDATA% as the session sets it, else the roaming application data folder the shell
    // knows (a process started without the user's environment).
    const QString appData = qEnvironmentVariable("APPDATA");
    if (QDir::isAbsolutePath(appData))
        return QDir::cleanPath(QDir::fromNativeSeparators(appData));
    PWSTR known = nullptr;
    QString folder;
    if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &known) == S_OK)
        folder = QDir::cleanPath(QDir::fromNativeSeparators(QString::fromWCharArray(known)));
    CoTaskMemFree(known);
    return folder;
}

QString productFolder() {
    return QStringLiteral("Vantori");
}

QString configFolderHint() {
    return QStringLiteral("%APPDATA%");
}

bool makePrivateFolder(const QString& path) {
    // Under the user's own profile, the folder inherits the profile's access list.
    return CreateDirectoryW(fileread::systemName(path).toStdWString().c_str(), nullptr) != 0;
}

bool canWrite(const QString& path) {
    const QFileInfo info(path);
    // A folder's read-only attribute means nothing on Windows: only a real file tells.
    if (info.isDir()) {
        QTemporaryFile probe(path + QStringLiteral("/vantori-XXXXXX.tmp"));
        return probe.open();
    }
    return info.isFile() && info.isWritable();
}

qint64 currentProcess() {
    return qint64(GetCurrentProcessId());
}

bool processRunning(qint64 pid) {
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    if (!h)
        return GetLastError() != ERROR_INVALID_PARAMETER; // access denied: it runs
    const bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    CloseHandle(h);
    return running;
}

bool systemBeep(unsigned soundType) {
    return MessageBeep(UINT(soundType)) != 0;
}

ReplaceResult replaceWhole(const QString& path, const QByteArray& content) {
    const std::wstring target = nativeOf(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND)
        return ReplaceResult::Failed;
    // A file the user made read-only stays so, a folder or a link is no settings file, and a
    // replacement would give a new file to one of the names of a file with several links.
    constexpr DWORD kNotReplaced =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_REPARSE_POINT;
    if (exists && ((attributes & kNotReplaced) != 0 || linkCount(target) != 1))
        return ReplaceResult::Refused;
    const std::wstring temporary = nativeOf(temporaryNameOf(path));
    if (writeNewFile(temporary, content) != 0 || putInPlace(temporary, target) != 0)
        return ReplaceResult::Failed;
    return ReplaceResult::Done;
}

int replaceFile(const QString& path, const QByteArray& bytes) {
    const std::wstring target = nativeOf(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return EISDIR;
    // A short name of its own beside the target, made anew until no file has it.
    const QString folder = QFileInfo(path).absolutePath();
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = QStringLiteral("%1/.vantori-export-%2-%3")
                                 .arg(folder)
                                 .arg(GetCurrentProcessId())
                                 .arg(++counter);
        const std::wstring temporary = nativeOf(name);
        DWORD failure = writeNewFile(temporary, bytes);
        if (failure == ERROR_FILE_EXISTS || failure == ERROR_ALREADY_EXISTS)
            continue;
        if (failure == 0)
            failure = putInPlace(temporary, target);
        return failure == 0 ? 0 : fileread::errorNumberOf(failure, path);
    }
    return EEXIST;
}

} // namespace os
