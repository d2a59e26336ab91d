// The real executable, unchanged, in each placement it is run from: its build or unpacked
// folder, a folder mounted read-only (so that it holds for root too), an installed tree, an
// ordinary user. Each run answers both start-up dialogs, changes an option and closes the
// window, then starts again: the settings file must lie where the placement says, hold what
// was chosen, and be the only file that appeared in the home, the configuration folder and the
// executable's folder. The program is driven offscreen by a Qt plugin that Qt loads into it
// (driver.cpp); its close is the window's own close request, which stores the settings.

#include "initext.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

const QString kProgram = QStringLiteral(VANTORI_PROGRAM);
const QString kBuildDir = QStringLiteral(VANTORI_BUILD_DIR);
const QString kDriver = QStringLiteral(VANTORI_DRIVER);
const QString kExamples = QStringLiteral(VANTORI_EXAMPLES);
constexpr int kWait = 60000;
constexpr uint kNobody = 65534;

enum class Placement { Writable, ReadOnly, ReadOnlyWritableFile, Installed, OrdinaryUser };

const QByteArray kSeed = "; réglages d'avant\r\n[OPTIONS]\r\nWORD=1\r\n";

QString quoted(const QString& path) {
    return u'\'' + QString(path).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

int runToEnd(const QString& program, const QStringList& arguments, QString* output = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForFinished(kWait) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return p.exitCode();
}

// Every entry below the folder, relative to it, folders marked with a final '/'.
QStringList treeOf(const QString& folder) {
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        names << QDir(folder).relativeFilePath(path) + (it.fileInfo().isDir() ? "/" : "");
    }
    names.sort();
    return names;
}

// The running program seen through the driver: what it shows, line by line.
class Run {
public:
    Run(const QString& program, const QStringList& arguments, const QProcessEnvironment& env,
        const QString& folder) {
        m_p.setProcessEnvironment(env);
        m_p.setWorkingDirectory(folder);
        m_p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_p.start(program, arguments);
    }
    ~Run() {
        if (m_p.state() != QProcess::NotRunning) {
            m_p.kill();
            m_p.waitForFinished();
        }
    }

    /// The next report, or "(none: ...)" when the program ends or stays silent.
    QString next() {
        while (!m_p.canReadLine()) {
            if (m_p.state() == QProcess::NotRunning || !m_p.waitForReadyRead(kWait))
                return QStringLiteral("(none: %1)")
                    .arg(m_p.state() == QProcess::NotRunning ? "program ended" : "no report");
        }
        return QString::fromUtf8(m_p.readLine()).chopped(1);
    }
    void send(const QString& command) {
        m_p.write((command + u'\n').toUtf8());
        m_p.waitForBytesWritten();
    }
    /// The exit code once the program has ended, -1 when it did not end normally.
    int finish() {
        if (!m_p.waitForFinished(kWait) || m_p.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_p.exitCode();
    }

private:
    QProcess m_p;
};

QString optionsLine(bool word) {
    return QStringLiteral("window chk_word=%1 chk_match=0 chk_ligne=1 chk_clip=1").arg(int(word));
}

} // namespace

Q_DECLARE_METATYPE(Placement)

class TestRealProgram : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void firstRunAndRestart_data();
    void firstRunAndRestart();

private:
    bool m_mount = false;
    bool m_user = false;
};

void TestRealProgram::initTestCase() {
    QTemporaryDir probe;
    QVERIFY(probe.isValid());
    if (::geteuid() == 0) {
        m_mount = runToEnd(QStringLiteral("unshare"),
                           {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                            QStringLiteral("mount --bind -o ro \"$1\" \"$1\" && ! touch "
                                           "\"$1/probe\" 2>/dev/null"),
                            QStringLiteral("sh"), probe.path()}) == 0;
        m_user = runToEnd(QStringLiteral("setpriv"),
                          {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                           QStringLiteral("--clear-groups"), QStringLiteral("true")}) == 0;
    }
}

void TestRealProgram::firstRunAndRestart_data() {
    QTest::addColumn<Placement>("placement");
    // Relative to the test's base folder: the executable, and where its settings must be.
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("xdg"); // XDG_CONFIG_HOME set to a fresh empty folder, base/xdg

    QTest::newRow("dossier de l'exécutable inscriptible : à côté")
        << Placement::Writable << "prog/vantori"
        << "prog/vantori.INI" << false;
    QTest::newRow("dossier de l'exécutable en lecture seule : XDG_CONFIG_HOME/vantori")
        << Placement::ReadOnly << "prog/vantori"
        << "xdg/vantori/vantori.INI" << true;
    QTest::newRow("dossier en lecture seule, fichier à côté inscriptible : copie dans la "
                  "configuration")
        << Placement::ReadOnlyWritableFile << "prog/vantori"
        << "xdg/vantori/vantori.INI" << true;
    QTest::newRow("arbre installé (cmake --install) : ~/.config/vantori")
        << Placement::Installed << "tree/bin/vantori"
        << "home/.config/vantori/vantori.INI" << false;
    QTest::newRow("arbre installé, utilisateur ordinaire (setpriv) : ~/.config/vantori")
        << Placement::OrdinaryUser << "tree/bin/vantori"
        << "home/.config/vantori/vantori.INI" << false;
}

void TestRealProgram::firstRunAndRestart() {
    QFETCH(Placement, placement);
    QFETCH(QString, executable);
    QFETCH(QString, settings);
    QFETCH(bool, xdg);
    const bool readOnly =
        placement == Placement::ReadOnly || placement == Placement::ReadOnlyWritableFile;
    if (readOnly && !m_mount)
        QSKIP("no read-only bind mount here (needs root and unshare -m)");
    if (placement == Placement::OrdinaryUser && !m_user)
        QSKIP("no ordinary user here (needs root and setpriv)");

    // base/: data (the two files), cwd (where the program starts: the default names are not
    // there), home, xdg, run, plugins, and the executable's folder.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QDir base(folder.path());
    QVERIFY(QFile::setPermissions(base.path(), QFile::Permissions(0x7755)));
    for (const char* name : {"data", "cwd", "home", "xdg", "run", "plugins/generic", "rw"})
        QVERIFY(base.mkpath(QString::fromLatin1(name)));
    for (const char* name : {"CCAM.TXT", "GYNECO.TXT"})
        QVERIFY(QFile::copy(kExamples + u'/' + QString::fromLatin1(name),
                            base.filePath(QStringLiteral("data/") + QString::fromLatin1(name))));
    QVERIFY(QFile::copy(kDriver, base.filePath(QStringLiteral("plugins/generic/") +
                                               QFileInfo(kDriver).fileName())));
    const QString exe = base.filePath(executable);
    if (placement == Placement::Installed || placement == Placement::OrdinaryUser) {
        QString output;
        QVERIFY2(runToEnd(QStringLiteral("cmake"),
                          {QStringLiteral("--install"), kBuildDir, QStringLiteral("--prefix"),
                           base.filePath(QStringLiteral("tree"))},
                          &output) == 0,
                 qPrintable(output));
    } else {
        QVERIFY(base.mkdir(QStringLiteral("prog")));
        QVERIFY(QFile::copy(kProgram, exe));
    }
    const QString progFolder = QFileInfo(exe).absolutePath();
    if (placement == Placement::ReadOnlyWritableFile) {
        QVERIFY(testsupport::writeBytes(progFolder + QStringLiteral("/vantori.INI"), kSeed));
        QVERIFY(testsupport::writeBytes(base.filePath(QStringLiteral("rw/vantori.INI")), kSeed));
    }
    QVERIFY(QFile::setPermissions(base.filePath(QStringLiteral("run")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    if (placement == Placement::OrdinaryUser) {
        for (const char* name : {"home", "run"})
            QCOMPARE(
                ::chown(QFile::encodeName(base.filePath(QString::fromLatin1(name))).constData(),
                        kNobody, kNobody),
                0);
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME",
                             "QT_QPA_GENERIC_PLUGINS", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), base.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), base.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), base.filePath(QStringLiteral("plugins")));
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("vantoridriver"));
    if (xdg)
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), base.filePath(QStringLiteral("xdg")));

    QString program = exe;
    QStringList arguments;
    if (readOnly) {
        QStringList steps{QStringLiteral("mount --bind -o ro %1 %1").arg(quoted(progFolder))};
        if (placement == Placement::ReadOnlyWritableFile)
            steps << QStringLiteral("mount --bind %1 %2")
                         .arg(quoted(base.filePath(QStringLiteral("rw/vantori.INI"))),
                              quoted(progFolder + QStringLiteral("/vantori.INI")));
        steps << QStringLiteral("exec \"$@\"");
        program = QStringLiteral("unshare");
        arguments = {QStringLiteral("-m"), QStringLiteral("sh"),
                     QStringLiteral("-c"), steps.join(QStringLiteral(" && ")),
                     QStringLiteral("sh"), exe};
    } else if (placement == Placement::OrdinaryUser) {
        program = QStringLiteral("setpriv");
        arguments = {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                     QStringLiteral("--clear-groups"), exe};
    }

    const QStringList watched{QStringLiteral("home"), QStringLiteral("xdg"), progFolder};
    QList<QStringList> before;
    for (const QString& w : watched)
        before << treeOf(base.filePath(w));
    const QByteArray seedBefore =
        testsupport::readBytes(progFolder + QStringLiteral("/vantori.INI"));

    const QString ccam = base.filePath(QStringLiteral("data/CCAM.TXT"));
    const QString gyneco = base.filePath(QStringLiteral("data/GYNECO.TXT"));
    const bool seeded = placement == Placement::ReadOnlyWritableFile;
    {
        // First start: neither file is found; both dialogs are answered, one option changed.
        Run run(program, arguments, env, base.filePath(QStringLiteral("cwd")));
        QCOMPARE(run.next(), QStringLiteral("box CCAM.TXT non trouvé!"));
        run.send(QStringLiteral("ok"));
        QCOMPARE(run.next(), QStringLiteral("dialog Ouvrir un fichier CCAM|"));
        run.send(QStringLiteral("choose ") + ccam);
        QCOMPARE(run.next(), QStringLiteral("box GYNECO.TXT non trouvé!"));
        run.send(QStringLiteral("ok"));
        // A dialog of its own, handed the name chosen in the first one.
        QCOMPARE(run.next(),
                 QStringLiteral("dialog Ouvrir l'ancien fichier CCAM à comparer|CCAM.TXT"));
        run.send(QStringLiteral("choose ") + gyneco);
        QCOMPARE(run.next(), optionsLine(seeded));
        run.send(QStringLiteral("click chk_word"));
        QCOMPARE(run.next(), optionsLine(!seeded));
        run.send(QStringLiteral("close"));
        QCOMPARE(run.next(), QStringLiteral("closing"));
        QCOMPARE(run.finish(), 0);
    }
    const QByteArray written = testsupport::readBytes(base.filePath(settings));
    {
        // Restart: everything comes back from the settings file, no box, no dialog.
        Run run(program, arguments, env, base.filePath(QStringLiteral("cwd")));
        QCOMPARE(run.next(), optionsLine(!seeded));
        run.send(QStringLiteral("close"));
        QCOMPARE(run.next(), QStringLiteral("closing"));
        QCOMPARE(run.finish(), 0);
    }

    // The file where the placement says, with what was chosen.
    QVERIFY2(QFileInfo(base.filePath(settings)).isFile(), qPrintable(settings));
    const QByteArray bytes = testsupport::readBytes(base.filePath(settings));
    QCOMPARE(iniRead(bytes, "FICHIER", "OUVRIR"), std::optional(QFile::encodeName(ccam)));
    QCOMPARE(iniRead(bytes, "LISTE", "OUVRIR"), std::optional(QFile::encodeName(gyneco)));
    QCOMPARE(iniRead(bytes, "OPTIONS", "WORD"), std::optional(QByteArray(seeded ? "0" : "1")));
    QCOMPARE(iniRead(bytes, "OPTIONS", "MATCH"), std::optional(QByteArray("0")));
    QCOMPARE(iniRead(bytes, "OPTIONS", "LIGNE"), std::optional(QByteArray("1")));
    QCOMPARE(iniRead(bytes, "OPTIONS", "AUTOCLIP"), std::optional(QByteArray("1")));
    QVERIFY(QRegularExpression(QStringLiteral("^-?\\d+:-?\\d+:\\d+:\\d+$"))
                .match(QString::fromLatin1(iniRead(bytes, "vantori", "POSITION").value_or("")))
                .hasMatch());
    QCOMPARE(bytes, written); // the second close stored the same values again
    if (seeded)
        QVERIFY(bytes.startsWith("; réglages d'avant\r\n"));
    if (placement == Placement::OrdinaryUser)
        QCOMPARE(QFileInfo(base.filePath(settings)).ownerId(), kNobody);

    // Nothing else appeared anywhere: the settings file and its folder are all that is new.
    const QString relative = settings.section(u'/', 1);
    const QString top = settings.section(u'/', 0, 0);
    for (qsizetype i = 0; i < watched.size(); ++i) {
        QStringList expected = before[i];
        const QString w = QFileInfo(base.filePath(watched[i])).absoluteFilePath();
        if (base.filePath(top) == w || (top == QLatin1String("prog") && w == progFolder)) {
            for (qsizetype slash = relative.indexOf(u'/'); slash >= 0;
                 slash = relative.indexOf(u'/', slash + 1))
                if (!expected.contains(relative.left(slash + 1)))
                    expected << relative.left(slash + 1);
            if (!expected.contains(relative))
                expected << relative;
            expected.sort();
        }
        QCOMPARE(treeOf(w).join(u' '), expected.join(u' '));
    }
    // A folder made for the settings is its owner's alone; the file beside a read-only folder
    // is left as it was.
    if (settings.count(u'/') > 1 && top != QLatin1String("prog"))
        QCOMPARE(QFileInfo(QFileInfo(base.filePath(settings)).absolutePath()).permissions() &
                     QFile::Permissions(0x0077),
                 QFile::Permissions());
    if (readOnly)
        QCOMPARE(testsupport::readBytes(progFolder + QStringLiteral("/vantori.INI")), seedBefore);
}

QTEST_GUILESS_MAIN(TestRealProgram)
#include "tst_real_program.moc"
