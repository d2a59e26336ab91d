#pragma once

// What the Windows edition's test asks of the Windows shell (windowsshell.cpp).

#include <QByteArray>
#include <QString>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

/// A known folder of the current user (Documents, Programs...), with forward slashes.
QString knownFolder(const KNOWNFOLDERID& id);
/// The folder a shortcut (.lnk) starts its program in, as the shell reads it.
QString shortcutFolder(const QString& shortcut);
/// The application manifest embedded in an executable (its RT_MANIFEST resource 1).
QByteArray manifestOf(const QString& program);
/// The description in an executable's version resource (French, Unicode).
QString descriptionOf(const QString& program);
/// The long form of an existing file's path, as the system expands a short 8.3 name.
QString longName(const QString& path);
