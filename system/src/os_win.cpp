#include "system/os.h"

#include "system/fileread.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QTemporaryFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <optional>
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

constexpr int kLockWait = 3000; // ms; past it the write fails rather than hang
// Longer than the wait, so that a live copy is never robbed of its lock; a lock left by a dead
// process on this machine is taken over at once whatever its age.
constexpr int kStaleLock = 5000;
constexpr qint64 kEmptyLock = 200; // ms; a live copy fills its lock file at once
constexpr int kLinkDepth = 40;

// The settings folder and each missing folder above it; under the user's own profile, a folder
// inherits the profile's access list.
void makeFolders(const QString& path) {
    QStringList missing;
    for (QString f = QFileInfo(path).absolutePath(); !QFileInfo::exists(f) && !QDir(f).isRoot();
         f = QFileInfo(f).absolutePath())
        missing.prepend(f);
    for (const QString& f : missing)
        if (!CreateDirectoryW(nativeOf(f).c_str(), nullptr))
            return;
}

// The file a link chain ends at: writing there keeps the links, where a rename over the link
// would replace it by a plain file.
QString followLinks(QString path) {
    for (int i = 0; i < kLinkDepth; ++i) {
        const QFileInfo info(path);
        if (!info.isSymLink())
            break;
        path = info.symLinkTarget();
    }
    return path;
}

// Takes the lock, waiting while other copies hold it in turn: the write gives up only when one
// holder keeps the lock for kLockWait. (QLockFile::tryLock(timeout) sleeps 100 ms, then
// 200, 400..., and against copies that write without pause it can miss every free moment and
// fail while the file keeps moving.) A lock file left empty by a copy killed between creating
// and filling it names no owner to check, and QLockFile would keep it until it is kStaleLock
// old: once it has stayed empty for kEmptyLock it is removed, as QLockFile removes stale ones
// (one remover at a time, and never while a live process holds its native lock).
// A copy killed while it removed an empty lock leaves that removal's own lock file behind,
// which no later write would look at: the holder of the lock takes a dead owner's over and
// releases it, which deletes it (a live remover keeps its own).
void removeDeadRemovalLock(const QString& lockName) {
    const QString name = lockName + QStringLiteral(".rmlock");
    if (!QFileInfo::exists(name))
        return;
    QLockFile removal(name);
    if (removal.tryLock(0))
        removal.unlock();
}

bool takeLock(QLockFile& lock) {
    QDeadlineTimer limit(kLockWait);
    QString lastHolder;
    const auto age = [&] {
        return QFileInfo(lock.fileName()).lastModified().msecsTo(QDateTime::currentDateTime());
    };
    for (;;) {
        if (lock.tryLock(0)) {
            removeDeadRemovalLock(lock.fileName());
            return true;
        }
        if (lock.error() != QLockFile::LockFailedError)
            return false;
        qint64 pid = 0;
        if (lock.getLockInfo(&pid, nullptr, nullptr)) {
            const QString holder =
                QString::number(pid) + u'@' +
                QString::number(QFileInfo(lock.fileName()).lastModified().toMSecsSinceEpoch());
            if (holder != lastHolder) {
                lastHolder = holder;
                limit.setRemainingTime(kLockWait);
            }
        } else if (QFileInfo::exists(lock.fileName()) && age() > kEmptyLock) {
            QLockFile removal(lock.fileName() + QStringLiteral(".rmlock"));
            if (removal.tryLock(0) && !lock.getLockInfo(nullptr, nullptr, nullptr) &&
                age() > kEmptyLock && lock.removeStaleLockFile())
                continue;
        }
        if (limit.hasExpired())
            return false;
        QThread::msleep(QRandomGenerator::global()->bounded(1u, 8u));
    }
}

// The content a write starts from; nothing when the file cannot be read whole.
std::optional<QByteArray> readWhole(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return QByteArray();
    if (!info.isFile())
        return std::nullopt;
    QFile reader(path);
    if (!reader.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray content = reader.readAll();
    if (reader.error() != QFileDevice::NoError)
        return std::nullopt;
    return content;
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

void prepareSessionBus() {}

void markRunningCopy() {
    // Held until the process ends (the system closes it then). Local\ is the session's own name
    // space: the per-user installer of the same session sees it, another user's copy is no
    // concern of his.
    static const HANDLE mark = CreateMutexW(nullptr, FALSE, L"Local\\Vantori");
    Q_UNUSED(mark);
}

QString documentsFolder() {
    PWSTR known = nullptr;
    QString folder;
    if (SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &known) == S_OK)
        folder = QDir::cleanPath(QDir::fromNativeSeparators(QString::fromWCharArray(known)));
    CoTaskMemFree(known);
    return folder;
}

QString storablePath(const QString& path) {
    // The settings text is in the ANSI code page (Windows-1252 in western Europe): a Greek or
    // Polish name would come back as question marks. The volume's short 8.3 name of the file,
    // when it has one, is plain ASCII and opens the same file.
    const auto held = [](const QString& name) {
        return !name.isEmpty() && QFile::decodeName(QFile::encodeName(name)) == name;
    };
    if (held(path))
        return path;
    const std::wstring name = nativeOf(path);
    std::wstring shortName(32768, L'\0');
    const DWORD n = GetShortPathNameW(name.c_str(), shortName.data(), DWORD(shortName.size()));
    if (n == 0 || n >= shortName.size())
        return {};
    QString found = QString::fromWCharArray(shortName.data(), int(n));
    if (found.startsWith(QStringLiteral("\\\\?\\UNC\\")))
        found = QStringLiteral("\\\\") + found.mid(8);
    else if (found.startsWith(QStringLiteral("\\\\?\\")))
        found = found.mid(4);
    return held(found) ? QDir::toNativeSeparators(found) : QString();
}

bool systemBeep(unsigned soundType) {
    return MessageBeep(UINT(soundType)) != 0;
}

ReplaceResult writeSettings(const SettingsWrite& write) {
    if (write.makeFolders)
        makeFolders(write.path);
    const QString target = followLinks(QFileInfo(write.path).absoluteFilePath());
    QLockFile lock(target + QStringLiteral(".lock"));
    lock.setStaleLockTime(kStaleLock);
    // A folder that refuses the lock refuses the write.
    if (!takeLock(lock))
        return ReplaceResult::Failed;
    removeTemporaries(target);
    const bool exists = QFileInfo::exists(target);
    const std::optional<QByteArray> old =
        readWhole(exists || write.seed.isEmpty() ? target : write.seed);
    if (!old)
        return ReplaceResult::Refused;
    const std::optional<QByteArray> updated = write.update(*old);
    if (!updated)
        return ReplaceResult::Refused;
    return replaceWhole(target, *updated);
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
