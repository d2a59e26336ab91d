#pragma once

#include <QString>

/// Texts and settings the window shares: one place for each.
namespace constantes {

/// The application title: caption of every notice and error box (the final blank belongs to it).
inline const QString kTitreApplication = QStringLiteral("My Vantori ");
/// The main window's caption until the first review replaces it.
inline const QString kTitreFenetre = QStringLiteral("Vantori - Recherche CCAM");
inline const QString kVersion = QStringLiteral(VANTORI_VERSION);

/// The publisher's coding server and the web site's domain, shown in capitals in the menu.
inline const QString kHoteTelechargement = QStringLiteral("www.codage.ext.cnamts.fr");
inline const QString kDomaineEditeur = QStringLiteral("AMELI.FR");
inline const QString kCheminTelechargement = QStringLiteral("/f_mediam/fo/ccam/CCAMXLS.zip");
inline QString adresseTelechargement()
{
    return QStringLiteral("http://") + kHoteTelechargement + kCheminTelechargement;
}

/// Default file names, relative to the current directory.
inline const QString kNomenclatureParDefaut = QStringLiteral("CCAM.TXT");
inline const QString kAncienneListeParDefaut = QStringLiteral("GYNECO.TXT");

/// Largest text the old-list pane takes while staying responsive (an editable, wrapping
/// text edit lays out every line): total characters, and characters of the longest line.
inline constexpr qsizetype kCapaciteMemo = 20 * 1000 * 1000;
inline constexpr qsizetype kCapaciteLigneMemo = 1000 * 1000;

} // namespace constantes
