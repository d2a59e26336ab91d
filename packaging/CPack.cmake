# The Debian package: `cpack -G DEB` in the build folder gives vantori_<version>_<arch>.deb.
set(VANTORI_MAINTAINER "Équipe Vantori <vantori@example.invalid>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME vantori)
set(CPACK_PACKAGE_VENDOR "Vantori")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "quick lookup of codes, labels and tariffs in the French CCAM")
set(CPACK_PACKAGE_CONTACT "${VANTORI_MAINTAINER}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY vantori)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VANTORI_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The same address as the AppStream description's homepage.
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://vantori.fr/")
# The synopsis line comes from the summary; CPack indents these lines as debian/control wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Vantori opens the CCAM (Classification commune des actes médicaux) as the
publisher publishes it (the archive CCAMXLS.zip and its Excel 97-2003
workbook), as a spreadsheet saves it (.xlsx, .ods, CSV) or as tab-separated
text, in a read-only pane and finds codes, parts of labels and tariffs,
occurrence after occurrence, forwards or back (Occurrence précédente),
with a counter in the status bar
(Occurrence k sur N): as a whole word (Mot Exact), matching case (Casse
Exacte), accents ignored (Sans accents) or all words of a line in any order
(Tous les mots). An older list can be reviewed entry by entry, or compared as
a whole with the new edition in a report of the tariff changes and removed
acts (Comparer l'ancienne liste), exported to CSV or PDF; its size and filter
are kept under [COMPARAISON]; notes are compared too (Notes modifiées), and a
list of codes typed by hand is read, its other lines counted (lignes
ignorées). The card of the act under the caret (Fiche de l'acte) shows its
tariffs with each row's text, its modifiers and their meaning (Sens des
modificateurs), conditions and notes; a whole act can be
reviewed at once (Revue par acte). Every line found is listed with its act
and tariff (Liste des résultats), an act's own row first; Aller à l'acte
goes to the act a code names, whatever notes cite it before. A code copied
in another program can be looked up at once. The window opens where it was
closed, fitted to the screen when its stored size would not fit. The user
interface is French.")
# The shared libraries come from dpkg-shlibdeps; these are read at run time, not linked:
# the French texts of Qt's own dialogs and the font that stands in for the design's fonts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-dejavu-core")
# The search's beep plays the theme's "bell" sound when one is installed.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "sound-theme-freedesktop")

include(CPack)
