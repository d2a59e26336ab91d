// The Windows edition as a user gets it, run under Wine: the deployed vantori.exe of the
// portable folder, and the installer with its uninstaller. The program is unchanged; a Qt plugin
// that Qt loads into it (tests/support/driver.cpp) reports what it shows and acts as a user.

#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kStage = QStringLiteral(VANTORI_STAGE);
const QString kSetup = QStringLiteral(VANTORI_SETUP);
const QString kDriver = QStringLiteral(VANTORI_DRIVER);
const QString kUninstallKey =
    QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
                   "Vantori");
constexpr int kWait = 60000;

// Every file and folder under `folder`, relative to it, sorted.
QStringList treeOf(const QString& folder) {
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
}

bool copyTree(const QString& from, const QString& to) {
    bool ok = QDir().mkpath(to);
    for (const QString& name : treeOf(from)) {
        const QString source = from + u'/' + name;
        ok = ok && (QFileInfo(source).isDir() ? QDir().mkpath(to + u'/' + name)
                                              : QFile::copy(source, to + u'/' + name));
    }
    return ok;
}

// The real program started in `folder` on Windows' own platform, with the driver loaded.
class Run {
public:
    Run(const QString& program, const QString& folder, const QString& plugins) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("windows"));
        env.insert(QStringLiteral("QT_PLUGIN_PATH"), plugins);
        env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("vantoridriver"));
        m_p.setProcessEnvironment(env);
        m_p.setWorkingDirectory(folder);
        m_p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_p.start(program, {});
    }
    ~Run() {
        if (m_p.state() != QProcess::NotRunning) {
            m_p.kill();
            m_p.waitForFinished();
        }
    }
    /// The next report that starts with `prefix`, or "(none: ...)".
    QString next(const QString& prefix) {
        for (;;) {
            while (!m_p.canReadLine()) {
                if (m_p.state() == QProcess::NotRunning || !m_p.waitForReadyRead(kWait))
                    return QStringLiteral("(none: %1)")
                        .arg(m_p.state() == QProcess::NotRunning ? "program ended" : "no report");
            }
            const QString line = QString::fromUtf8(m_p.readLine()).trimmed();
            if (line.startsWith(prefix))
                return line;
        }
    }
    void send(const QString& command) {
        m_p.write((command + u'\n').toUtf8());
        m_p.waitForBytesWritten();
    }
    int finish() {
        m_p.closeWriteChannel();
        if (!m_p.waitForFinished(kWait) || m_p.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_p.exitCode();
    }

private:
    QProcess m_p;
};

// The driver in a plugin folder of its own (generic/), as Qt looks for it.
QString pluginFolder(const QTemporaryDir& scratch) {
    const QString folder = scratch.filePath(QStringLiteral("plugins"));
    QDir().mkpath(folder + QStringLiteral("/generic"));
    QFile::copy(kDriver, folder + QStringLiteral("/generic/") + QFileInfo(kDriver).fileName());
    return folder;
}

// Starts the program, looks up JKHD001 on the sample text it opens, and closes it as a user does.
void searchAndClose(const QString& program, const QString& folder, const QString& plugins) {
    Run run(program, folder, plugins);
    QCOMPARE(run.next(QStringLiteral("window")).left(6), QStringLiteral("window"));
    run.send(QStringLiteral("search JKHD001"));
    run.send(QStringLiteral("state"));
    const QString state = run.next(QStringLiteral("state"));
    // Ligne/Mot is ticked at the first start: the counter counts lines.
    QVERIFY2(state.startsWith(QStringLiteral("state Ligne 1 sur 1|Ligne 17379 : Colonne 1")),
             qPrintable(state));
    run.send(QStringLiteral("close"));
    QCOMPARE(run.next(QStringLiteral("closing")), QStringLiteral("closing"));
    QCOMPARE(run.finish(), 0);
}

// What the user sees of the panes and of a search, once the program has opened the files its
// settings file names (the portable folder's own samples when it names none).
QStringList seenOnStart(const QString& folder, const QString& plugins) {
    Run run(folder + QStringLiteral("/vantori.exe"), folder, plugins);
    QStringList seen{run.next(QStringLiteral("window")).left(6)};
    for (const char* pane : {"RichEdit1", "Memo1"}) {
        run.send(QStringLiteral("text ") + QLatin1String(pane));
        seen << run.next(QStringLiteral("text "));
    }
    run.send(QStringLiteral("search JKHD001"));
    run.send(QStringLiteral("state"));
    seen << run.next(QStringLiteral("state"));
    run.send(QStringLiteral("close"));
    seen << run.next(QStringLiteral("closing"));
    seen << QString::number(run.finish());
    return seen;
}

QString userFolder(const char* variable) {
    return QDir::fromNativeSeparators(qEnvironmentVariable(variable));
}

} // namespace

class TestWindowsEdition : public QObject {
    Q_OBJECT

private slots:
    void portableFolder();
    void publisherFiles();
    void installerAndUninstaller();
};

// The publisher's archive and an Excel 97-2003 old list, named by the settings file, show what
// the tab-separated samples show: the same panes, the same search.
void TestWindowsEdition::publisherFiles() {
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString folder = scratch.filePath(QStringLiteral("Vantori"));
    QVERIFY(copyTree(kStage, folder));
    const QString plugins = pluginFolder(scratch);
    const QStringList samples = seenOnStart(folder, plugins);
    QCOMPARE(samples.value(0), QStringLiteral("window"));
    QVERIFY2(samples.value(3).startsWith(QStringLiteral("state Ligne 1 sur 1|Ligne 17379")),
             qPrintable(samples.join(u'\n')));
    const QString workbooks = QStringLiteral(VANTORI_EXAMPLES "/workbooks/");
    const QByteArray ini =
        "[FICHIER]\r\nOUVRIR=" +
        QDir::toNativeSeparators(workbooks + QStringLiteral("CCAM.zip")).toUtf8() +
        "\r\n[LISTE]\r\nOUVRIR=" +
        QDir::toNativeSeparators(workbooks + QStringLiteral("GYNECO.xls")).toUtf8() + "\r\n";
    QVERIFY(testsupport::writeBytes(folder + QStringLiteral("/vantori.INI"), ini));
    QCOMPARE(seenOnStart(folder, plugins), samples);
}

void TestWindowsEdition::portableFolder() {
    // The zip's folder, unpacked anywhere (a USB stick): its settings file beside vantori.exe.
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString folder = scratch.filePath(QStringLiteral("Clé USB/Vantori"));
    QVERIFY(copyTree(kStage, folder));
    const QString roaming = userFolder("APPDATA") + QStringLiteral("/Vantori");
    const bool roamingBefore = QFileInfo::exists(roaming);

    searchAndClose(folder + QStringLiteral("/vantori.exe"), folder, pluginFolder(scratch));

    const QByteArray ini = testsupport::readBytes(folder + QStringLiteral("/vantori.INI"));
    QVERIFY2(ini.contains("[OPTIONS]\r\n") && ini.contains("POSITION="), ini.constData());
    QCOMPARE(QFileInfo::exists(roaming), roamingBefore);
}

// Kept whole (about 60 lines): one install, one use and one uninstall, each step checked where
// the next one relies on it.
void TestWindowsEdition::installerAndUninstaller() {
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString installed = userFolder("LOCALAPPDATA") + QStringLiteral("/Programs/Vantori");
    const QString settings = userFolder("APPDATA") + QStringLiteral("/Vantori");
    const QString shortcut =
        userFolder("APPDATA") + QStringLiteral("/Microsoft/Windows/Start Menu/Programs/"
                                               "Vantori — Recherche dans la CCAM.lnk");
    QDir(settings).removeRecursively();

    // A silent install for the current user, without administrator rights.
    QCOMPARE(QProcess::execute(kSetup, {QStringLiteral("/S")}), 0);
    const QString program = installed + QStringLiteral("/vantori.exe");
    QVERIFY2(QFileInfo(program).isFile(), qPrintable(program));
    QVERIFY(QFileInfo(installed + QStringLiteral("/vantori.installed")).isFile());
    QVERIFY(QFileInfo(installed + QStringLiteral("/translations/qtbase_fr.qm")).isFile());
    QVERIFY2(QFileInfo(shortcut).isFile(), qPrintable(shortcut));
    {
        QSettings entry(kUninstallKey, QSettings::NativeFormat);
        QCOMPARE(entry.value(QStringLiteral("DisplayName")).toString(),
                 QStringLiteral("Vantori — Recherche dans la CCAM"));
        QCOMPARE(entry.value(QStringLiteral("QuietUninstallString")).toString(),
                 u'"' + QDir::toNativeSeparators(installed) +
                     QStringLiteral("\\uninstall.exe\" /S"));
    }

    // Used from the shortcut's folder: the settings go to %APPDATA%\Vantori, nothing is written
    // in the program's folder.
    const QStringList before = treeOf(installed);
    searchAndClose(program, installed, pluginFolder(scratch));
    QCOMPARE(treeOf(installed), before);
    const QByteArray ini = testsupport::readBytes(settings + QStringLiteral("/vantori.INI"));
    QVERIFY2(ini.contains("[OPTIONS]\r\n") && ini.contains("POSITION="), ini.constData());

    // The uninstaller (which runs from a copy of itself and returns at once) removes the program,
    // its shortcut and its entry, and leaves the user's settings.
    QCOMPARE(
        QProcess::execute(installed + QStringLiteral("/uninstall.exe"), {QStringLiteral("/S")}), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(installed), kWait);
    QVERIFY(!QFileInfo::exists(shortcut));
    QVERIFY(
        !QSettings(kUninstallKey, QSettings::NativeFormat).contains(QStringLiteral("DisplayName")));
    QCOMPARE(testsupport::readBytes(settings + QStringLiteral("/vantori.INI")), ini);
}

QTEST_GUILESS_MAIN(TestWindowsEdition)
#include "tst_windows_edition.moc"
