#pragma once

#include <QString>
#include <QStringList>

#include <optional>

/// The ordered, growable list of texts that Decouper appends to.
using TarrayOfString = QStringList;

/// What the placement operations need of a window: its outer bounds (frame and title bar
/// included), in screen pixels, read and set one at a time.
class PlacedWindow {
public:
    virtual ~PlacedWindow() = default;
    virtual int left() const = 0;
    virtual int top() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual void setLeft(int value) = 0;
    virtual void setTop(int value) = 0;
    virtual void setWidth(int value) = 0;
    virtual void setHeight(int value) = 0;
};

/// The settings file beside the executable: free functions that each open the file, do one
/// read or one write, and release it. Errors are raised as UserError with the user's message.
/// Every `file` argument names another settings file; empty means FichierINI().
namespace FonctionsINI {

/// The executable's file name without its folder and its extension.
QString NomProgramme();
/// The settings file's full path: the executable's path with its extension replaced by ".INI"
/// when the copy is not installed and its folder may be written, else the same name in the user's
/// configuration folder, vantori/ (chooseIniFile); the empty text when it cannot be formed.
/// A write to the file in the configuration folder makes that folder first (owner-only; made
/// by root in a user's tree, it is the user's, as everything root writes there: os.h).
QString FichierINI();

/// The entry's value, trimmed and capped at 2047 characters, or `fallback` when missing.
QString LireINI(const QString& section, const QString& key, const QString& fallback,
                const QString& file = {});
/// Stores the value in place or appends it; raises "Impossible d'écrire dans %s" on failure.
void EcrireINI(const QString& section, const QString& key, const QString& value,
               const QString& file = {});
/// The entry read as an integer text: nonzero is true; anything else gives `fallback`.
bool LireBoolINI(const QString& section, const QString& key, bool fallback,
                 const QString& file = {});
/// Stores "1" or "0".
void EcrireBoolINI(const QString& section, const QString& key, bool value,
                   const QString& file = {});

/// Stores left:top:width:height under POSITION in the section named by NomProgramme().
void SauverPosition(const PlacedWindow& window, const QString& file = {});
/// Sets the bounds from POSITION one field at a time; raises
/// "'%s' n'est pas une valeur entière correcte" at the first field that is not an integer text.
void LirePosition(PlacedWindow& window, const QString& file = {});

/// Appends the fields of `text` split at `separator` to `list` (never clears it).
void Decouper(const QString& text, const QString& separator, TarrayOfString& list);

/// The error text of a settings file that cannot be written: "Impossible d'écrire dans %s".
QString writeErrorMessage(const QString& path);

/// The base name NomProgramme() gives for an executable at `executablePath`.
QString programNameOf(const QString& executablePath);
/// The settings path FichierINI() gives for an executable at `executablePath`; empty when
/// the path names no file.
QString iniFileOf(const QString& executablePath);

/// Whether the executable at `executablePath` is an installed copy: the install rules leave a
/// marker at a fixed place relative to its folder (share/vantori/installed beside bin/).
bool isInstalledCopy(const QString& executablePath);

/// The settings path for an executable at `executablePath`: iniFileOf() when the copy is not
/// installed and its folder lets files be made and replaced; otherwise the same file name in
/// `configFolder`, which then starts from the file beside the executable if there is one.
/// Empty when the file belongs in `configFolder` and that is empty (no configuration folder):
/// writes are then refused, naming the configuration folder as the user knows it.
QString chooseIniFile(const QString& executablePath, const QString& configFolder);

/// What the window says of a copy that is not installed but keeps its settings at `iniPath`,
/// away from its own folder (a portable copy in a folder that refuses files): where its
/// settings go and why; empty when they lie beside the executable or the copy is installed.
QString settingsPlaceNotice(const QString& executablePath, const QString& iniPath);

/// The value of an integer text (leading spaces, sign, decimal or $/x/X/0x/0X hexadecimal,
/// 32 bits), or nothing when the text is not one.
std::optional<qint32> parseInteger(const QString& text);

} // namespace FonctionsINI
