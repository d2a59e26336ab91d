// Where the settings file lies: beside the executable when its folder may be written, else in
// the user's configuration folder. "May be written" is the system's answer for
// the real user, so a folder is made read-only in a way that also stops root: a read-only bind
// mount in a private mount namespace, or the check run as an unprivileged user.

#include "settings/FonctionsINI.h"
#include "system/os.h"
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

const QString kPlaceHelper = QStringLiteral(VANTORI_PLACE_HELPER);
constexpr int kWait = 60000;

// How a folder or a file is made impossible to write for the process that checks it.
enum class Means { Permissions, OtherUser, ReadOnlyMount };

// The home the user database gives this process's user.
QString accountHome() {
    const struct passwd* account = ::getpwuid(::geteuid());
    return account ? QFile::decodeName(account->pw_dir) : QString();
}

const char* meansName(Means means) {
    switch (means) {
    case Means::Permissions:
        return "droits du fichier";
    case Means::OtherUser:
        return "utilisateur non privilégié";
    case Means::ReadOnlyMount:
        return "montage en lecture seule";
    }
    return "";
}

const QFile::Permissions kOpenFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                       QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                       QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
const QFile::Permissions kClosedFolder = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                         QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
const QFile::Permissions kOpenFile = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                     QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
const QFile::Permissions kClosedFile = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;

// Runs a command to its end; its exit code, or -1 when it did not start or finish.
int run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForFinished(kWait) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    return process.exitCode();
}

QString quoted(const QString& path) {
    return u'\'' + QString(path).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

// What one row asks: whether the file beside the executable exists, and what may be written.
struct Situation {
    bool file = false;
    bool fileWritable = false;
    bool folderWritable = false;
};

// A test tree: base/prog is the executable's folder, base/config the user's configuration
// folder, base/home the home folder; base/outil holds a copy of the helper that any user may
// run, base/rw a writable file to lay over the one beside the executable.
class Tree {
public:
    Tree() {
        m_valid = m_folder.isValid();
        const QDir base(m_folder.path());
        for (const char* name : {"prog", "config", "home", "outil", "rw"})
            m_valid = m_valid && base.mkdir(QString::fromLatin1(name)) &&
                      QFile::setPermissions(base.filePath(QString::fromLatin1(name)), kOpenFolder);
        m_valid = m_valid &&
                  QFile::setPermissions(m_folder.path(), kClosedFolder | QFile::WriteOwner) &&
                  QFile::copy(kPlaceHelper, helperCopy()) &&
                  QFile::setPermissions(helperCopy(), kClosedFolder | QFile::WriteOwner);
    }
    ~Tree() {
        // Give the folders back to their owner so that the tree can be removed.
        QFile::setPermissions(prog(), kOpenFolder);
        if (QFileInfo::exists(ini()))
            QFile::setPermissions(ini(), kOpenFile);
    }

    bool valid() const { return m_valid; }
    QString base() const { return m_folder.path(); }
    QString prog() const { return base() + QStringLiteral("/prog"); }
    QString executable() const { return prog() + QStringLiteral("/vantori"); }
    QString ini() const { return prog() + QStringLiteral("/vantori.INI"); }
    QString config() const { return base() + QStringLiteral("/config"); }
    QString home() const { return base() + QStringLiteral("/home"); }
    QString helperCopy() const { return base() + QStringLiteral("/outil/place_helper"); }
    QString iniWritable() const { return base() + QStringLiteral("/rw/vantori.INI"); }

    /// Lays out the situation and runs the helper there with `arguments`; its output lines.
    QStringList launch(Means means, const Situation& situation, const QString& program,
                       const QStringList& arguments, const QProcessEnvironment& environment,
                       int* code = nullptr) {
        if (situation.file && !testsupport::writeBytes(ini(), "[OPTIONS]\r\nLIGNE=0\r\n"))
            return {QStringLiteral("(fichier non créé)")};
        if (!testsupport::writeBytes(iniWritable(), "[OPTIONS]\r\nLIGNE=0\r\n"))
            return {QStringLiteral("(fichier non créé)")};

        QString command = program;
        QStringList commandArguments = arguments;
        if (means == Means::ReadOnlyMount) {
            // Root writes whatever the permissions say; the mounts alone refuse.
            QFile::setPermissions(prog(), kOpenFolder);
            if (situation.file)
                QFile::setPermissions(ini(), kOpenFile);
            QStringList steps;
            if (!situation.folderWritable)
                steps << QStringLiteral("mount --bind -o ro %1 %1").arg(quoted(prog()));
            if (situation.file && situation.fileWritable && !situation.folderWritable)
                steps << QStringLiteral("mount --bind %1 %2")
                             .arg(quoted(iniWritable()), quoted(ini()));
            if (situation.file && !situation.fileWritable && situation.folderWritable)
                steps << QStringLiteral("mount --bind -o ro %1 %1").arg(quoted(ini()));
            steps << QStringLiteral("exec \"$@\"");
            command = QStringLiteral("unshare");
            commandArguments = QStringList{QStringLiteral("-m"), QStringLiteral("sh"),
                                           QStringLiteral("-c"), steps.join(QStringLiteral(" && ")),
                                           QStringLiteral("sh"), program} +
                               arguments;
        } else {
            if (situation.file)
                QFile::setPermissions(ini(), situation.fileWritable ? kOpenFile : kClosedFile);
            QFile::setPermissions(prog(), situation.folderWritable ? kOpenFolder : kClosedFolder);
            if (means == Means::OtherUser) {
                command = QStringLiteral("setpriv");
                commandArguments =
                    QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                QStringLiteral("--clear-groups"), program} +
                    arguments;
            }
        }

        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(command, commandArguments);
        const bool finished = process.waitForFinished(kWait);
        QFile::setPermissions(prog(), kOpenFolder);
        if (code)
            *code =
                finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_folder;
    bool m_valid = false;
};

} // namespace

Q_DECLARE_METATYPE(Means)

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
    void addMeans(const char* situation, const std::function<void(QTestData&)>& columns);

    QList<Means> m_means;
    QString m_reason;
};

void TestSettingsPlace::initTestCase() {
    // Which ways of refusing a write this machine allows, each checked on a real folder.
    QTemporaryDir probe;
    QVERIFY(probe.isValid());
    if (geteuid() != 0) {
        QVERIFY(QFile::setPermissions(probe.path(), kClosedFolder));
        if (!os::canWrite(probe.path()))
            m_means << Means::Permissions;
        QVERIFY(QFile::setPermissions(probe.path(), kOpenFolder));
    } else {
        if (!testsupport::mountNamespace().isEmpty())
            m_means << Means::ReadOnlyMount;
        if (run(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                 QStringLiteral("--clear-groups"), QStringLiteral("true")}) == 0)
            m_means << Means::OtherUser;
    }
    if (m_means.isEmpty())
        m_reason = QStringLiteral("neither a read-only bind mount (unshare -m) nor an "
                                  "unprivileged user (setpriv) is available to root here");
}

void TestSettingsPlace::addMeans(const char* situation,
                                 const std::function<void(QTestData&)>& columns) {
    // Without any means the rows stay, and each says why it cannot run.
    const QList<Means> meansList = m_means.isEmpty() ? QList<Means>{Means::Permissions} : m_means;
    for (Means means : meansList) {
        QTestData& line = QTest::addRow("%s (%s)", situation, meansName(means)) << means;
        columns(line);
    }
}

void TestSettingsPlace::choiceWithoutPrivilege_data() {
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("expected");

    const QString privateFolder = QDir::tempPath();
    QTest::newRow("dossier inscriptible : à côté de l'exécutable")
        << privateFolder + "/vantori"
        << "/cfg/vantori" << privateFolder + "/vantori.INI";
    QTest::newRow("dossier de l'exécutable absent : dossier de configuration")
        << "/chemin/absent/vantori"
        << "/cfg/vantori"
        << "/cfg/vantori/vantori.INI";
    QTest::newRow("nom à deux points : nommé d'après l'exécutable") << "/chemin/absent/mon.prog.bin"
                                                                    << "/cfg/vantori"
                                                                    << "/cfg/vantori/mon.prog.INI";
    QTest::newRow("dossier de configuration inconnu, dossier inscriptible : à côté")
        << privateFolder + "/vantori"
        << "" << privateFolder + "/vantori.INI";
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
    QFETCH(QString, expected);
    QCOMPARE(chooseIniFile(executable, config), expected);
}

void TestSettingsPlace::choiceByPermissions_data() {
    QTest::addColumn<Means>("means");
    QTest::addColumn<bool>("file");
    QTest::addColumn<bool>("fileWritable");
    QTest::addColumn<bool>("folderWritable");
    QTest::addColumn<bool>("besidePath");

    const auto line = [](bool file, bool fileWritable, bool folderWritable, bool besidePath) {
        return [=](QTestData& d) { d << file << fileWritable << folderWritable << besidePath; };
    };
    // The folder refuses the temporary file and the lock every write needs.
    addMeans("fichier à côté inscriptible, dossier en lecture seule : configuration",
             line(true, true, false, false));
    addMeans("fichier à côté en lecture seule, dossier en lecture seule : configuration",
             line(true, false, false, false));
    addMeans("pas de fichier, dossier inscriptible : à côté", line(false, false, true, true));
    addMeans("pas de fichier, dossier en lecture seule : configuration",
             line(false, false, false, false));
    addMeans("fichier à côté en lecture seule, dossier inscriptible : à côté",
             line(true, false, true, true));
}

void TestSettingsPlace::choiceByPermissions() {
    if (m_means.isEmpty())
        QSKIP(qPrintable(m_reason));
    QFETCH(Means, means);
    QFETCH(bool, file);
    QFETCH(bool, fileWritable);
    QFETCH(bool, folderWritable);
    QFETCH(bool, besidePath);

    Tree tree;
    QVERIFY(tree.valid());
    const QString config = tree.config() + QStringLiteral("/vantori");
    int code = -1;
    const QStringList output =
        tree.launch(means, {file, fileWritable, folderWritable}, tree.helperCopy(),
                    {QStringLiteral("choisir"), tree.executable(), config},
                    QProcessEnvironment::systemEnvironment(), &code);
    QCOMPARE(code, 0);
    QCOMPARE(output,
             QStringList{besidePath ? tree.ini() : config + QStringLiteral("/vantori.INI")});
}

void TestSettingsPlace::defaultWrite_data() {
    QTest::addColumn<Means>("means");
    QTest::addColumn<bool>("folderWritable");
    QTest::addColumn<QString>("xdg");
    QTest::addColumn<QString>("expected"); // relative to the tree's base

    const auto line = [](bool folderWritable, const char* xdg, const char* expected) {
        return [=](QTestData& d) {
            d << folderWritable << QString::fromUtf8(xdg) << QString::fromUtf8(expected);
        };
    };
    addMeans("dossier inscriptible : à côté de l'exécutable",
             line(true, "config", "prog/vantori.INI"));
    addMeans("dossier en lecture seule : XDG_CONFIG_HOME/vantori créé",
             line(false, "config", "config/vantori/vantori.INI"));
    addMeans("dossier en lecture seule, XDG_CONFIG_HOME relatif : ~/.config/vantori créé",
             line(false, "relatif", "home/.config/vantori/vantori.INI"));
}

void TestSettingsPlace::defaultWrite() {
    if (m_means.isEmpty())
        QSKIP(qPrintable(m_reason));
    QFETCH(Means, means);
    QFETCH(bool, folderWritable);
    QFETCH(QString, xdg);
    QFETCH(QString, expected);

    // The helper itself, installed as "vantori": it finds its own path without an application
    // object, chooses, and makes the folder on its first write.
    Tree tree;
    QVERIFY(tree.valid());
    QVERIFY(QFile::copy(tree.helperCopy(), tree.executable()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                       xdg == QStringLiteral("relatif") ? xdg : tree.base() + u'/' + xdg);
    environment.insert(QStringLiteral("HOME"), tree.home());

    int code = -1;
    const QStringList output = tree.launch(means, {false, false, folderWritable}, tree.executable(),
                                           {QStringLiteral("ecrire")}, environment, &code);
    const QString path = tree.base() + u'/' + expected;
    QCOMPARE(output, QStringList({path, QStringLiteral("vantori"), QStringLiteral("écrit")}));
    QCOMPARE(code, 0);
    QCOMPARE(testsupport::readBytes(path),
             QByteArray("[OPTIONS]\r\nWORD=1\r\n[vantori]\r\nPOSITION=1:2:3:4\r\n"));
    if (!folderWritable) {
        QVERIFY(!QFileInfo::exists(tree.ini()));
        // The folder made for the settings is its owner's alone.
        QCOMPARE(QFileInfo(QFileInfo(path).absolutePath()).permissions() &
                     (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                      QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());
    }
}

void TestSettingsPlace::canWrite_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("expected");

    QTest::newRow("dossier inscriptible") << "dossier" << true;
    QTest::newRow("fichier inscriptible") << "fichier" << true;
    QTest::newRow("chemin absent") << "absent" << false;
    QTest::newRow("dans un dossier absent") << "absent/dedans" << false;
}

void TestSettingsPlace::canWrite() {
    QFETCH(QString, what);
    QFETCH(bool, expected);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(testsupport::writeBytes(folder.filePath(QStringLiteral("fichier")), "x"));
    const QString path = what == QStringLiteral("dossier") ? folder.path() : folder.filePath(what);
    QCOMPARE(os::canWrite(path), expected);
}

void TestSettingsPlace::configFolder_data() {
    QTest::addColumn<QByteArray>("xdg");
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QString>("expected");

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
    QFETCH(QString, expected);

    const QByteArray oldXdg = qgetenv("XDG_CONFIG_HOME");
    const bool hadXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const QByteArray oldHome = qgetenv("HOME");
    const bool hadHome = qEnvironmentVariableIsSet("HOME");
    const auto setVariable = [](const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    setVariable("XDG_CONFIG_HOME", xdg);
    setVariable("HOME", home);
    const QString got = os::configFolder();
    setVariable("XDG_CONFIG_HOME", hadXdg ? oldXdg : QByteArray());
    setVariable("HOME", hadHome ? oldHome : QByteArray());
    QCOMPARE(got, expected);
}

QTEST_GUILESS_MAIN(TestSettingsPlace)
#include "tst_settings_place.moc"
