// Where the settings file lies: beside the executable when its folder may be written, else in
// the user's configuration folder. "May be written" is the system's answer for
// the real user, so a folder is made read-only in a way that also stops root: a read-only bind
// mount in a private mount namespace, or the check run as an unprivileged user.

#include "FonctionsINI.h"
#include "os.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <pwd.h>
#include <unistd.h>

using namespace FonctionsINI;

namespace {

const QString aideLieu = QStringLiteral(VANTORI_PLACE_HELPER);
constexpr int attente = 60000;

// How a folder or a file is made impossible to write for the process that checks it.
enum class Moyen { Droits, Utilisateur, Montage };

// The home the user database gives this process's user.
QString accountHome() {
    const struct passwd* account = ::getpwuid(::geteuid());
    return account ? QFile::decodeName(account->pw_dir) : QString();
}

const char* meansName(Moyen moyen) {
    switch (moyen) {
    case Moyen::Droits:
        return "droits du fichier";
    case Moyen::Utilisateur:
        return "utilisateur non privilégié";
    case Moyen::Montage:
        return "montage en lecture seule";
    }
    return "";
}

const QFile::Permissions dossierOuvert = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                         QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
const QFile::Permissions dossierFerme = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                        QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
const QFile::Permissions fichierOuvert = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                         QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
const QFile::Permissions fichierFerme = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;

// Runs a command to its end; its exit code, or -1 when it did not start or finish.
int run(const QString& programme, const QStringList& arguments) {
    QProcess processus;
    processus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    processus.start(programme, arguments);
    if (!processus.waitForFinished(attente) || processus.exitStatus() != QProcess::NormalExit)
        return -1;
    return processus.exitCode();
}

QString quoted(const QString& chemin) {
    return u'\'' + QString(chemin).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

// What one row asks: whether the file beside the executable exists, and what may be written.
struct Situation {
    bool fichier = false;
    bool fichierInscriptible = false;
    bool dossierInscriptible = false;
};

// A test tree: base/prog is the executable's folder, base/config the user's configuration
// folder, base/home the home folder; base/outil holds a copy of the helper that any user may
// run, base/rw a writable file to lay over the one beside the executable.
class Tree {
public:
    Tree() {
        m_valide = m_dossier.isValid();
        const QDir base(m_dossier.path());
        for (const char* nom : {"prog", "config", "home", "outil", "rw"})
            m_valide =
                m_valide && base.mkdir(QString::fromLatin1(nom)) &&
                QFile::setPermissions(base.filePath(QString::fromLatin1(nom)), dossierOuvert);
        m_valide = m_valide &&
                   QFile::setPermissions(m_dossier.path(), dossierFerme | QFile::WriteOwner) &&
                   QFile::copy(aideLieu, outil()) &&
                   QFile::setPermissions(outil(), dossierFerme | QFile::WriteOwner);
    }
    ~Tree() {
        // Give the folders back to their owner so that the tree can be removed.
        QFile::setPermissions(prog(), dossierOuvert);
        if (QFileInfo::exists(ini()))
            QFile::setPermissions(ini(), fichierOuvert);
    }

    bool valide() const { return m_valide; }
    QString base() const { return m_dossier.path(); }
    QString prog() const { return base() + QStringLiteral("/prog"); }
    QString executable() const { return prog() + QStringLiteral("/vantori"); }
    QString ini() const { return prog() + QStringLiteral("/vantori.INI"); }
    QString config() const { return base() + QStringLiteral("/config"); }
    QString home() const { return base() + QStringLiteral("/home"); }
    QString outil() const { return base() + QStringLiteral("/outil/place_helper"); }
    QString iniWritable() const { return base() + QStringLiteral("/rw/vantori.INI"); }

    /// Lays out the situation and runs the helper there with `arguments`; its output lines.
    QStringList lancer(Moyen moyen, const Situation& situation, const QString& programme,
                       const QStringList& arguments, const QProcessEnvironment& environnement,
                       int* code = nullptr) {
        if (situation.fichier && !testsupport::writeBytes(ini(), "[OPTIONS]\r\nLIGNE=0\r\n"))
            return {QStringLiteral("(fichier non créé)")};
        if (!testsupport::writeBytes(iniWritable(), "[OPTIONS]\r\nLIGNE=0\r\n"))
            return {QStringLiteral("(fichier non créé)")};

        QString commande = programme;
        QStringList parametres = arguments;
        if (moyen == Moyen::Montage) {
            // Root writes whatever the permissions say; the mounts alone refuse.
            QFile::setPermissions(prog(), dossierOuvert);
            if (situation.fichier)
                QFile::setPermissions(ini(), fichierOuvert);
            QStringList etapes;
            if (!situation.dossierInscriptible)
                etapes << QStringLiteral("mount --bind -o ro %1 %1").arg(quoted(prog()));
            if (situation.fichier && situation.fichierInscriptible &&
                !situation.dossierInscriptible)
                etapes << QStringLiteral("mount --bind %1 %2")
                              .arg(quoted(iniWritable()), quoted(ini()));
            if (situation.fichier && !situation.fichierInscriptible &&
                situation.dossierInscriptible)
                etapes << QStringLiteral("mount --bind -o ro %1 %1").arg(quoted(ini()));
            etapes << QStringLiteral("exec \"$@\"");
            commande = QStringLiteral("unshare");
            parametres = QStringList{QStringLiteral("-m"), QStringLiteral("sh"),
                                     QStringLiteral("-c"), etapes.join(QStringLiteral(" && ")),
                                     QStringLiteral("sh"), programme} +
                         arguments;
        } else {
            if (situation.fichier)
                QFile::setPermissions(ini(),
                                      situation.fichierInscriptible ? fichierOuvert : fichierFerme);
            QFile::setPermissions(prog(),
                                  situation.dossierInscriptible ? dossierOuvert : dossierFerme);
            if (moyen == Moyen::Utilisateur) {
                commande = QStringLiteral("setpriv");
                parametres =
                    QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                QStringLiteral("--clear-groups"), programme} +
                    arguments;
            }
        }

        QProcess processus;
        processus.setProcessEnvironment(environnement);
        processus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        processus.start(commande, parametres);
        const bool fini = processus.waitForFinished(attente);
        QFile::setPermissions(prog(), dossierOuvert);
        if (code)
            *code =
                fini && processus.exitStatus() == QProcess::NormalExit ? processus.exitCode() : -1;
        return QString::fromUtf8(processus.readAllStandardOutput())
            .split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dossier;
    bool m_valide = false;
};

} // namespace

Q_DECLARE_METATYPE(Moyen)

class TestSettingsPlace : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void choiceWithoutPrivilege_data();
    void choiceWithoutPrivilege();
    void choiceByPermissions_data();
    void choiceByPermissions();
    void defaultWrite_data();
    void defaultWrite();
    void canWrite_data();
    void canWrite();
    void configFolder_data();
    void configFolder();

private:
    void addMeans(const char* situation, const std::function<void(QTestData&)>& colonnes);

    QList<Moyen> m_moyens;
    QString m_raison;
};

void TestSettingsPlace::initTestCase() {
    // Which ways of refusing a write this machine allows, each checked on a real folder.
    QTemporaryDir essai;
    QVERIFY(essai.isValid());
    if (geteuid() != 0) {
        QVERIFY(QFile::setPermissions(essai.path(), dossierFerme));
        if (!os::canWrite(essai.path()))
            m_moyens << Moyen::Droits;
        QVERIFY(QFile::setPermissions(essai.path(), dossierOuvert));
    } else {
        if (!testsupport::mountNamespace().isEmpty())
            m_moyens << Moyen::Montage;
        if (run(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                 QStringLiteral("--clear-groups"), QStringLiteral("true")}) == 0)
            m_moyens << Moyen::Utilisateur;
    }
    if (m_moyens.isEmpty())
        m_raison = QStringLiteral("neither a read-only bind mount (unshare -m) nor an "
                                  "unprivileged user (setpriv) is available to root here");
}

void TestSettingsPlace::addMeans(const char* situation,
                                 const std::function<void(QTestData&)>& colonnes) {
    // Without any means the rows stay, and each says why it cannot run.
    const QList<Moyen> moyens = m_moyens.isEmpty() ? QList<Moyen>{Moyen::Droits} : m_moyens;
    for (Moyen moyen : moyens) {
        QTestData& ligne = QTest::addRow("%s (%s)", situation, meansName(moyen)) << moyen;
        colonnes(ligne);
    }
}

void TestSettingsPlace::choiceWithoutPrivilege_data() {
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("attendu");

    const QString prive = QDir::tempPath();
    QTest::newRow("dossier inscriptible : à côté de l'exécutable")
        << prive + "/vantori"
        << "/cfg/vantori" << prive + "/vantori.INI";
    QTest::newRow("dossier de l'exécutable absent : dossier de configuration")
        << "/chemin/absent/vantori"
        << "/cfg/vantori"
        << "/cfg/vantori/vantori.INI";
    QTest::newRow("nom à deux points : nommé d'après l'exécutable") << "/chemin/absent/mon.prog.bin"
                                                                    << "/cfg/vantori"
                                                                    << "/cfg/vantori/mon.prog.INI";
    QTest::newRow("dossier de configuration inconnu, dossier inscriptible : à côté")
        << prive + "/vantori"
        << "" << prive + "/vantori.INI";
    QTest::newRow("dossier de configuration inconnu, dossier de l'exécutable absent : aucun")
        << "/chemin/absent/vantori"
        << ""
        << "";
    QTest::newRow("chemin sans nom de fichier : aucun fichier") << "/chemin/absent/"
                                                                << "/cfg/vantori"
                                                                << "";
}

void TestSettingsPlace::choiceWithoutPrivilege() {
    QFETCH(QString, executable);
    QFETCH(QString, config);
    QFETCH(QString, attendu);
    QCOMPARE(chooseIniFile(executable, config), attendu);
}

void TestSettingsPlace::choiceByPermissions_data() {
    QTest::addColumn<Moyen>("moyen");
    QTest::addColumn<bool>("fichier");
    QTest::addColumn<bool>("fichierInscriptible");
    QTest::addColumn<bool>("dossierInscriptible");
    QTest::addColumn<bool>("aCote");

    const auto ligne = [](bool fichier, bool fichierInscriptible, bool dossierInscriptible,
                          bool aCote) {
        return [=](QTestData& d) {
            d << fichier << fichierInscriptible << dossierInscriptible << aCote;
        };
    };
    // The folder refuses the temporary file and the lock every write needs.
    addMeans("fichier à côté inscriptible, dossier en lecture seule : configuration",
             ligne(true, true, false, false));
    addMeans("fichier à côté en lecture seule, dossier en lecture seule : configuration",
             ligne(true, false, false, false));
    addMeans("pas de fichier, dossier inscriptible : à côté", ligne(false, false, true, true));
    addMeans("pas de fichier, dossier en lecture seule : configuration",
             ligne(false, false, false, false));
    addMeans("fichier à côté en lecture seule, dossier inscriptible : à côté",
             ligne(true, false, true, true));
}

void TestSettingsPlace::choiceByPermissions() {
    if (m_moyens.isEmpty())
        QSKIP(qPrintable(m_raison));
    QFETCH(Moyen, moyen);
    QFETCH(bool, fichier);
    QFETCH(bool, fichierInscriptible);
    QFETCH(bool, dossierInscriptible);
    QFETCH(bool, aCote);

    Tree arbre;
    QVERIFY(arbre.valide());
    const QString config = arbre.config() + QStringLiteral("/vantori");
    int code = -1;
    const QStringList sortie =
        arbre.lancer(moyen, {fichier, fichierInscriptible, dossierInscriptible}, arbre.outil(),
                     {QStringLiteral("choisir"), arbre.executable(), config},
                     QProcessEnvironment::systemEnvironment(), &code);
    QCOMPARE(code, 0);
    QCOMPARE(sortie, QStringList{aCote ? arbre.ini() : config + QStringLiteral("/vantori.INI")});
}

void TestSettingsPlace::defaultWrite_data() {
    QTest::addColumn<Moyen>("moyen");
    QTest::addColumn<bool>("dossierInscriptible");
    QTest::addColumn<QString>("xdg");
    QTest::addColumn<QString>("attendu"); // relative to the tree's base

    const auto ligne = [](bool dossierInscriptible, const char* xdg, const char* attendu) {
        return [=](QTestData& d) {
            d << dossierInscriptible << QString::fromUtf8(xdg) << QString::fromUtf8(attendu);
        };
    };
    addMeans("dossier inscriptible : à côté de l'exécutable",
             ligne(true, "config", "prog/vantori.INI"));
    addMeans("dossier en lecture seule : XDG_CONFIG_HOME/vantori créé",
             ligne(false, "config", "config/vantori/vantori.INI"));
    addMeans("dossier en lecture seule, XDG_CONFIG_HOME relatif : ~/.config/vantori créé",
             ligne(false, "relatif", "home/.config/vantori/vantori.INI"));
}

void TestSettingsPlace::defaultWrite() {
    if (m_moyens.isEmpty())
        QSKIP(qPrintable(m_raison));
    QFETCH(Moyen, moyen);
    QFETCH(bool, dossierInscriptible);
    QFETCH(QString, xdg);
    QFETCH(QString, attendu);

    // The helper itself, installed as "vantori": it finds its own path without an application
    // object, chooses, and makes the folder on its first write.
    Tree arbre;
    QVERIFY(arbre.valide());
    QVERIFY(QFile::copy(arbre.outil(), arbre.executable()));
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    environnement.insert(QStringLiteral("XDG_CONFIG_HOME"),
                         xdg == QStringLiteral("relatif") ? xdg : arbre.base() + u'/' + xdg);
    environnement.insert(QStringLiteral("HOME"), arbre.home());

    int code = -1;
    const QStringList sortie =
        arbre.lancer(moyen, {false, false, dossierInscriptible}, arbre.executable(),
                     {QStringLiteral("ecrire")}, environnement, &code);
    const QString chemin = arbre.base() + u'/' + attendu;
    QCOMPARE(sortie, QStringList({chemin, QStringLiteral("vantori"), QStringLiteral("écrit")}));
    QCOMPARE(code, 0);
    QCOMPARE(testsupport::readBytes(chemin),
             QByteArray("[OPTIONS]\r\nWORD=1\r\n[vantori]\r\nPOSITION=1:2:3:4\r\n"));
    if (!dossierInscriptible) {
        QVERIFY(!QFileInfo::exists(arbre.ini()));
        // The folder made for the settings is its owner's alone.
        QCOMPARE(QFileInfo(QFileInfo(chemin).absolutePath()).permissions() &
                     (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                      QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());
    }
}

void TestSettingsPlace::canWrite_data() {
    QTest::addColumn<QString>("quoi");
    QTest::addColumn<bool>("attendu");

    QTest::newRow("dossier inscriptible") << "dossier" << true;
    QTest::newRow("fichier inscriptible") << "fichier" << true;
    QTest::newRow("chemin absent") << "absent" << false;
    QTest::newRow("dans un dossier absent") << "absent/dedans" << false;
}

void TestSettingsPlace::canWrite() {
    QFETCH(QString, quoi);
    QFETCH(bool, attendu);

    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    QVERIFY(testsupport::writeBytes(dossier.filePath(QStringLiteral("fichier")), "x"));
    const QString chemin =
        quoi == QStringLiteral("dossier") ? dossier.path() : dossier.filePath(quoi);
    QCOMPARE(os::canWrite(chemin), attendu);
}

void TestSettingsPlace::configFolder_data() {
    QTest::addColumn<QByteArray>("xdg");
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QString>("attendu");

    QTest::newRow("XDG_CONFIG_HOME absolu")
        << QByteArray("/xdg/conf/") << QByteArray("/maison") << "/xdg/conf";
    QTest::newRow("XDG_CONFIG_HOME relatif, ignoré")
        << QByteArray("conf") << QByteArray("/maison") << "/maison/.config";
    QTest::newRow("XDG_CONFIG_HOME vide")
        << QByteArray("") << QByteArray("/maison") << "/maison/.config";
    // Without a usable HOME, the home of the user's account (env -i, a service).
    const QString account = accountHome() + QStringLiteral("/.config");
    QTest::newRow("ni l'un ni l'autre : le dossier du compte")
        << QByteArray() << QByteArray() << account;
    QTest::newRow("HOME relatif : le dossier du compte")
        << QByteArray() << QByteArray("maison") << account;
    QTest::newRow("HOME vide : le dossier du compte") << QByteArray() << QByteArray("") << account;
}

void TestSettingsPlace::configFolder() {
    QFETCH(QByteArray, xdg);
    QFETCH(QByteArray, home);
    QFETCH(QString, attendu);

    const QByteArray ancienXdg = qgetenv("XDG_CONFIG_HOME");
    const bool avaitXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const QByteArray ancienHome = qgetenv("HOME");
    const bool avaitHome = qEnvironmentVariableIsSet("HOME");
    const auto poser = [](const char* nom, const QByteArray& valeur) {
        if (valeur.isNull())
            qunsetenv(nom);
        else
            qputenv(nom, valeur);
    };
    poser("XDG_CONFIG_HOME", xdg);
    poser("HOME", home);
    const QString obtenu = os::configFolder();
    poser("XDG_CONFIG_HOME", avaitXdg ? ancienXdg : QByteArray());
    poser("HOME", avaitHome ? ancienHome : QByteArray());
    QCOMPARE(obtenu, attendu);
}

QTEST_GUILESS_MAIN(TestSettingsPlace)
#include "tst_settings_place.moc"
