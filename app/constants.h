#pragma once

#include <QString>

/// Texts and settings the window shares: one place for each.
namespace constants {

/// The application title: caption of every notice and error box (the final blank belongs to it).
inline const QString kApplicationTitle = QStringLiteral("My Vantori ");
/// The main window's caption until the first review replaces it.
inline const QString kWindowTitle = QStringLiteral("Vantori - Recherche CCAM");
inline const QString kVersion = QStringLiteral(VANTORI_VERSION);

/// The publisher's coding server and the web site's domain, shown in capitals in the menu.
inline const QString kDownloadHost = QStringLiteral("www.codage.ext.cnamts.fr");
inline const QString kPublisherDomain = QStringLiteral("AMELI.FR");
inline const QString kDownloadPath = QStringLiteral("/f_mediam/fo/ccam/CCAMXLS.zip");
inline QString downloadAddress() {
    return QStringLiteral("http://") + kDownloadHost + kDownloadPath;
}

/// What the two panes show until a file is loaded into them.
inline const QString kMemo1DesignText = QStringLiteral(
    "Placer Ici l'ancien fichier CCAM à comparer\n\nMENU -> FICHIER -> OUVRIR -> ANCIEN");
inline const QString kRichEdit1DesignText =
    QStringLiteral("Placer Ici le Nouveau fichier CCAM à comparer\r\n\r\nMENU -> FICHIER -> "
                   "OUVRIR -> NOUVEAU CCAM");

/// The system alert a search that finds nothing sounds (Windows MessageBeep's sound type).
inline constexpr unsigned kSearchSoundType = 1;

/// Default file names, relative to the current directory.
inline const QString kDefaultNomenclature = QStringLiteral("CCAM.TXT");
inline const QString kDefaultOldList = QStringLiteral("GYNECO.TXT");

} // namespace constants
