#pragma once

// What the widget tests of the main window share: a headless main with a private runtime
// folder, and a bench that gives each test its own folder, settings file and window.

#include "FonctionsINI.h"
#include "Unit1.h"
#include "cp1252.h"
#include "fakeplatform.h"
#include "pane.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>

/// Runs one Qt Test class on the offscreen platform (unless another is asked for), with
/// XDG_RUNTIME_DIR on a private 0700 folder, and without quitting when a window closes.
#define VANTORI_TEST_FENETRE_MAIN(Classe)                                                          \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        QTemporaryDir runtime;                                                                     \
        QFile::setPermissions(runtime.path(),                                                      \
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);             \
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));                             \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                        \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                               \
        QApplication app(argc, argv);                                                              \
        app.setQuitOnLastWindowClosed(false);                                                      \
        Classe tc;                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

/// One test's world: a temporary folder that is the current directory, a settings file path
/// inside it, the recording platform and the window under test.
struct Banc {
    QTemporaryDir dossier;
    const QString ancienDossier = QDir::currentPath();
    QString ini;
    FakePlatform plateforme;
    std::unique_ptr<TForm1> fenetre;

    Banc()
    {
        QDir::setCurrent(dossier.path());
        ini = chemin(QStringLiteral("vantori.ini"));
    }
    ~Banc()
    {
        fenetre.reset();
        QDir::setCurrent(ancienDossier);
    }

    /// Full path of `nom` inside the test's folder.
    QString chemin(const QString& nom) const { return dossier.filePath(nom); }

    /// Writes `octets` to `nom` (relative to the test's folder, or absolute).
    bool ecrire(const QString& nom, const QByteArray& octets) const
    {
        QFile f(QDir(dossier.path()).absoluteFilePath(nom));
        return f.open(QIODevice::WriteOnly) && f.write(octets) == octets.size();
    }

    /// The settings file from INI lines; "%P" stands for the placement section's name.
    bool ecrireIni(const QStringList& lignes) const
    {
        QString texte = lignes.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        texte.replace(QStringLiteral("%P"), FonctionsINI::NomProgramme());
        return ecrire(ini, QFile::encodeName(texte));
    }

    /// A small nomenclature and old list in the current directory, under their default names.
    bool ecrireFichiersCourts() const
    {
        return ecrire(QStringLiteral("CCAM.TXT"), nomenclatureCourte())
               && ecrire(QStringLiteral("GYNECO.TXT"), listeCourte());
    }
    static QByteArray nomenclatureCourte()
    {
        return cp1252::encodeLossy(QStringLiteral("JKQJ001\tHystéroscopie\t69,72\r\n"
                                                  "JKHD001\tColposcopie\t30,00\r\n"));
    }
    static QByteArray listeCourte()
    {
        return cp1252::encodeLossy(QStringLiteral("JKQJ001 Hystéroscopie\r\nJKHD001 Colposcopie\r\n"));
    }

    /// The value the settings file holds for a key (empty default).
    QString lire(const QString& section, const QString& cle) const
    {
        return FonctionsINI::LireINI(section, cle, QString(), ini);
    }

    /// Builds the window on the recording platform, or on `autre`.
    TForm1& construire(Platform* autre = nullptr)
    {
        fenetre = std::make_unique<TForm1>(autre ? *autre : plateforme, ini);
        return *fenetre;
    }

    /// Shows the window and waits until it is exposed and active.
    bool montrer() const
    {
        fenetre->show();
        if (!QTest::qWaitForWindowExposed(fenetre.get()))
            return false;
        fenetre->activateWindow();
        return QTest::qWaitForWindowActive(fenetre.get());
    }
};

/// Opens `menu` from the menu bar with the mouse and clicks `item` in it.
inline bool choisirDansLeMenu(QMenuBar* barre, QMenu* menu, QAction* item)
{
    if (!menu || !item || !menu->actions().contains(item))
        return false;
    QTest::mouseClick(barre, Qt::LeftButton, {}, barre->actionGeometry(menu->menuAction()).center());
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
        return false;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    return QTest::qWaitFor([menu] { return !menu->isVisible(); });
}

/// The nomenclature pane's whole text as characters.
inline QString texteDuVolet(const NomenclaturePane& volet)
{
    return cp1252::decode(volet.text().bytes());
}

inline const QString kTexteConceptionRichEdit1 =
    QStringLiteral("Placer Ici le Nouveau fichier CCAM à comparer\r\n\r\nMENU -> FICHIER -> OUVRIR -> NOUVEAU CCAM");
inline const QString kTexteConceptionMemo1 =
    QStringLiteral("Placer Ici l'ancien fichier CCAM à comparer\n\nMENU -> FICHIER -> OUVRIR -> ANCIEN");
