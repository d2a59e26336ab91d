#include "system/fileread.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace fileread {

namespace {

HANDLE handleOf(qintptr h) {
    return reinterpret_cast<HANDLE>(h);
}

} // namespace

namespace {

// Whether a folder of the path is in fact a regular file.
bool throughRegularFile(const QString& path) {
    QFileInfo step(QFileInfo(path).absolutePath());
    for (int depth = 0; depth < 256 && !step.isRoot(); ++depth) {
        if (step.exists())
            return step.isFile();
        step = QFileInfo(step.absolutePath());
    }
    return false;
}

} // namespace

int errorNumberOf(unsigned long windowsError, const QString& path) {
    switch (windowsError) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
        return !path.isEmpty() && throughRegularFile(path) ? ENOTDIR : ENOENT;
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_NETWORK_ACCESS_DENIED:
        return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE:
        return EBUSY;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    default:
        return EIO;
    }
}

QString systemName(const QString& fileName) {
    const QString name = QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath());
    // Past 247 characters (the limit of a folder's name, 12 short of MAX_PATH) the system calls
    // take the path only with \\?\ before it, which also stops them from cleaning it: the
    // name is cleaned here first. A long path then works whether or not the system lets every
    // program use long paths.
    constexpr qsizetype kLongest = 247;
    if (name.size() <= kLongest || name.startsWith(QLatin1String("\\\\?\\")))
        return name;
    const QString clean =
        QDir::toNativeSeparators(QDir::cleanPath(QDir::fromNativeSeparators(name)));
    if (clean.startsWith(QLatin1String("\\\\")))
        return QStringLiteral("\\\\?\\UNC\\") + clean.mid(2);
    return QStringLiteral("\\\\?\\") + clean;
}

InputFile::InputFile(const QString& fileName) {
    // UTF-16 with backslashes: accented folders and UNC paths are opened as the user named
    // them. Other programs may go on reading and writing the file meanwhile, as on Unix; a
    // folder opens too, so that it is told apart from a missing file.
    const std::wstring name = systemName(fileName).toStdWString();
    HANDLE h = CreateFileW(
        name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        m_error = errorNumberOf(GetLastError(), fileName);
    else
        m_handle = reinterpret_cast<qintptr>(h);
}

InputFile::~InputFile() {
    if (isOpen())
        CloseHandle(handleOf(m_handle));
}

bool InputFile::isOpen() const {
    return m_handle != -1;
}

bool InputFile::inspect(Kind& kind, qint64& size) {
    HANDLE h = handleOf(m_handle);
    // Consoles, pipes and devices (CON, NUL, COM1...) are no disk files.
    if (GetFileType(h) != FILE_TYPE_DISK) {
        kind = Kind::Other;
        size = 0;
        return true;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info)) {
        m_error = errorNumberOf(GetLastError(), QString());
        return false;
    }
    kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? Kind::Folder : Kind::Regular;
    size = qint64(quint64(info.nFileSizeHigh) << 32 | info.nFileSizeLow);
    return true;
}

void InputFile::prepareSequential() {
    // Disk files are read in blocking calls already, and the open asked for a sequential scan.
}

namespace {

// One ReadFile of at most a gigabyte: from the file's position, or from the offset `at` names
// (a synchronous handle reads from there). 0 at the end, -1 with `error` set on a failure.
qint64 readSome(HANDLE file, char* into, qint64 n, OVERLAPPED* at, int& error) {
    DWORD got = 0;
    const DWORD chunk = DWORD(std::min<qint64>(n, qint64(1) << 30));
    if (!::ReadFile(file, into, chunk, &got, at)) {
        const DWORD failure = GetLastError();
        if (failure == ERROR_HANDLE_EOF)
            return 0;
        error = errorNumberOf(failure, QString());
        return -1;
    }
    return qint64(got);
}

} // namespace

qint64 InputFile::read(char* into, qint64 n) {
    return readSome(handleOf(m_handle), into, n, nullptr, m_error);
}

qint64 InputFile::readAt(qint64 offset, char* into, qint64 n) {
    OVERLAPPED at{};
    at.Offset = DWORD(quint64(offset) & 0xFFFFFFFFu);
    at.OffsetHigh = DWORD(quint64(offset) >> 32);
    return readSome(handleOf(m_handle), into, n, &at, m_error);
}

qint64 availableMemory() {
    // What may still be committed: the memory and page file left, as an allocation needs.
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return -1;
    return qint64(status.ullAvailPageFile);
}

qint64 addressSpaceRoom() {
    // A 64-bit process has more address space than any memory to fill it.
    return -1;
}

void prepareAddressSpace() {}

} // namespace fileread
