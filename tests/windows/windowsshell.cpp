// What the Windows edition's test asks of the Windows shell: known folders, a shortcut's start
// folder, an executable's manifest and version text, a path's long form.

#include "windowsshell.h"

#include <QDir>

#include <iterator>
#include <string>
#include <vector>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

// The application manifest embedded in an executable (its RT_MANIFEST resource 1).
QByteArray manifestOf(const QString& program) {
    const std::wstring name = QDir::toNativeSeparators(program).toStdWString();
    HMODULE module = LoadLibraryExW(name.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module)
        return {};
    QByteArray text;
    if (HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)))
        if (HGLOBAL data = LoadResource(module, found))
            text = QByteArray(static_cast<const char*>(LockResource(data)),
                              qsizetype(SizeofResource(module, found)));
    FreeLibrary(module);
    return text;
}

// The description in an executable's version resource (French, Unicode), as Explorer shows it.
QString descriptionOf(const QString& program) {
    const std::wstring name = QDir::toNativeSeparators(program).toStdWString();
    const DWORD size = GetFileVersionInfoSizeW(name.c_str(), nullptr);
    std::vector<char> data(size);
    void* text = nullptr;
    UINT length = 0;
    if (size == 0 || !GetFileVersionInfoW(name.c_str(), 0, size, data.data()) ||
        !VerQueryValueW(data.data(), L"\\StringFileInfo\\040C04B0\\FileDescription", &text,
                        &length))
        return {};
    return QString::fromWCharArray(static_cast<const wchar_t*>(text)).trimmed();
}

QString knownFolder(const KNOWNFOLDERID& id) {
    PWSTR known = nullptr;
    QString folder;
    if (SHGetKnownFolderPath(id, 0, nullptr, &known) == S_OK)
        folder = QDir::fromNativeSeparators(QString::fromWCharArray(known));
    CoTaskMemFree(known);
    return folder;
}

// The folder a shortcut starts its program in, as the shell reads it.
QString shortcutFolder(const QString& shortcut) {
    CoInitialize(nullptr);
    QString folder;
    IShellLinkW* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)))) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            const std::wstring name = QDir::toNativeSeparators(shortcut).toStdWString();
            wchar_t buffer[MAX_PATH] = {};
            if (SUCCEEDED(file->Load(name.c_str(), STGM_READ)) &&
                SUCCEEDED(link->GetWorkingDirectory(buffer, MAX_PATH)))
                folder = QDir::fromNativeSeparators(QString::fromWCharArray(buffer));
            file->Release();
        }
        link->Release();
    }
    CoUninitialize();
    return folder;
}

// The long form of an existing file's path, as the system expands a short 8.3 name.
QString longName(const QString& path) {
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    wchar_t buffer[32768];
    const DWORD n = GetLongPathNameW(name.c_str(), buffer, DWORD(std::size(buffer)));
    return n == 0 || n >= std::size(buffer)
               ? QString()
               : QDir::fromNativeSeparators(QString::fromWCharArray(buffer, int(n)));
}
