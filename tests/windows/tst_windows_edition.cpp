// The Windows edition as a user gets it, run under Wine: the deployed vantori.exe of the
// portable folder, and the installer with its uninstaller. The program is unchanged; a Qt plugin
// that Qt loads into it (tests/support/driver.cpp) reports what it shows and acts as a user.
// The test installs into the profile of whoever runs it and deletes %APPDATA%\Vantori: it runs
// only under Wine, in a prefix that scripts/windows.sh made for the run and marked
// (VANTORI_THROWAWAY_PREFIX in the prefix's user environment), never on a real account.

#include "testsupport.h"
#include "windowsshell.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <knownfolders.h>

namespace {

const QString kStage = QStringLiteral(VANTORI_STAGE);
const QString kSetup = QStringLiteral(VANTORI_SETUP);
const QString kDriver = QStringLiteral(VANTORI_DRIVER);
const QString kMsi = QStringLiteral(VANTORI_MSI);
const QString kNextMsi = QStringLiteral(VANTORI_NEXT_MSI);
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
    Run(const QString& program, const QString& folder, const QString& plugins,
        const QString& appData = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!appData.isEmpty())
            env.insert(QStringLiteral("APPDATA"), QDir::toNativeSeparators(appData));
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
// The status bar's settings panel is empty: the settings lie where such a copy keeps them.
void searchAndClose(const QString& program, const QString& folder, const QString& plugins,
                    const QString& appData = {}) {
    Run run(program, folder, plugins, appData);
    // The first report is the window itself: no box said a file was not found.
    QCOMPARE(run.next(QString()).left(6), QStringLiteral("window"));
    run.send(QStringLiteral("search JKHD001"));
    run.send(QStringLiteral("state"));
    const QString state = run.next(QStringLiteral("state"));
    // Ligne/Mot is ticked at the first start: the counter counts lines.
    QVERIFY2(state.startsWith(QStringLiteral("state Ligne 1 sur 1|Ligne 17379 : Colonne 1")),
             qPrintable(state));
    run.send(QStringLiteral("status"));
    QCOMPARE(run.next(QStringLiteral("status")), QStringLiteral("status")); // trimmed: no text
    run.send(QStringLiteral("close"));
    QCOMPARE(run.next(QStringLiteral("closing")), QStringLiteral("closing"));
    QCOMPARE(run.finish(), 0);
}

// True in a process Wine runs: its ntdll exports wine_get_version.
bool underWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// What the user sees of the panes and of a search, once the program has opened the files its
// settings file names (the portable folder's own samples when it names none).
QStringList seenOnStart(const QString& folder, const QString& plugins) {
    Run run(folder + QStringLiteral("/vantori.exe"), folder, plugins);
    // The window's report without its geometry; anything else whole, to say what went wrong.
    const QString shown = run.next(QStringLiteral("window"));
    QStringList seen{shown.startsWith(QStringLiteral("window")) ? shown.left(6) : shown};
    // A large workbook's text comes once read, after the window shows.
    run.send(QStringLiteral("reads"));
    run.next(QStringLiteral("read"));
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

// The program's folder, copied from the portable one; with the install marker, an installed copy.
QString copyOfProgram(const QTemporaryDir& scratch, const QString& name, bool installed) {
    const QString folder = scratch.filePath(name);
    if (!copyTree(kStage, folder))
        return {};
    if (installed && !testsupport::writeBytes(folder + QStringLiteral("/vantori.installed"), ""))
        return {};
    return folder;
}

QByteArray iniValue(const QByteArray& ini, const QByteArray& section, const QByteArray& key) {
    const qsizetype at = ini.indexOf("[" + section + "]\r\n");
    const qsizetype start = at < 0 ? -1 : ini.indexOf("\r\n" + key + "=", at);
    if (start < 0)
        return {};
    const qsizetype value = start + key.size() + 3;
    return ini.mid(value, ini.indexOf("\r\n", value) - value);
}

// A path as the driver's "choose" takes it past ASCII.
QString escaped(const QString& path) {
    return QString::fromLatin1(
        QUrl::toPercentEncoding(QDir::toNativeSeparators(path), "\\:/ ._-'()"));
}

// An uninstaller started in place (_?=), so that its exit code is its own.
int uninstallInPlace(const QString& folder) {
    return QProcess::execute(
        folder + QStringLiteral("/uninstall.exe"),
        {QStringLiteral("/S"), QStringLiteral("_?=") + QDir::toNativeSeparators(folder)});
}

} // namespace

class TestWindowsEdition : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void portableFolder();
    void publisherFiles();
    void installerAndUninstaller();
    void runningCopy();
    void msiInstallUpgradeRemove_data();
    void msiInstallUpgradeRemove();
    void longPaths();
    void nonAnsiNames_data();
    void nonAnsiNames();
    void reportInDocuments();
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

void TestWindowsEdition::initTestCase() {
    if (!underWine() || qEnvironmentVariable("VANTORI_THROWAWAY_PREFIX") != QStringLiteral("1"))
        QSKIP("refused: this test installs into the user's profile and deletes its Vantori "
              "settings; it runs only in the Wine prefix scripts/windows.sh makes for it");
    // The prefix's ANSI code page, the settings file's text, is Windows-1252 as in France.
    QCOMPARE(GetACP(), UINT(1252));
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

    // Its manifest: long paths, Windows 10 and 11, per-monitor DPI v2, the user's own rights.
    const QByteArray manifest = manifestOf(folder + QStringLiteral("/vantori.exe"));
    for (const char* part :
         {"<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true<",
          "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>", ">PerMonitorV2",
          "<requestedExecutionLevel level=\"asInvoker\""})
        QVERIFY2(manifest.contains(part), part);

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
    // The shortcut starts the program in the user's Documents.
    QCOMPARE(QDir::cleanPath(shortcutFolder(shortcut)), knownFolder(FOLDERID_Documents));
    QVERIFY(QFileInfo(installed + QStringLiteral("/LICENSE.txt")).isFile());
    QVERIFY(QFileInfo(installed + QStringLiteral("/LISEZMOI.txt")).isFile());
    QVERIFY(QFileInfo(installed + QStringLiteral("/fonts/DejaVuSans.ttf")).isFile());
    // Each says what it is in its version text.
    QCOMPARE(descriptionOf(kSetup),
             QStringLiteral("Installation de Vantori — Recherche dans la CCAM"));
    QCOMPARE(descriptionOf(installed + QStringLiteral("/uninstall.exe")),
             QStringLiteral("Désinstallation de Vantori — Recherche dans la CCAM"));
    {
        QSettings entry(kUninstallKey, QSettings::NativeFormat);
        QCOMPARE(entry.value(QStringLiteral("DisplayName")).toString(),
                 QStringLiteral("Vantori — Recherche dans la CCAM"));
        QCOMPARE(entry.value(QStringLiteral("QuietUninstallString")).toString(),
                 u'"' + QDir::toNativeSeparators(installed) +
                     QStringLiteral("\\uninstall.exe\" /S"));
        for (const char* name :
             {"Publisher", "DisplayVersion", "VersionMajor", "VersionMinor", "URLInfoAbout",
              "HelpLink", "InstallDate", "NoModify", "NoRepair", "EstimatedSize"})
            QVERIFY2(!entry.value(QString::fromLatin1(name)).toString().isEmpty(), name);
        QCOMPARE(entry.value(QStringLiteral("InstallDate")).toString(),
                 QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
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

// Kept whole (about 70 lines): the installer and the uninstaller each met by a running copy and
// by a file another program holds, then the same steps once they are gone.
void TestWindowsEdition::runningCopy() {
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString installed = userFolder("LOCALAPPDATA") + QStringLiteral("/Programs/Vantori");
    QCOMPARE(QProcess::execute(kSetup, {QStringLiteral("/S")}), 0);
    const QStringList whole = treeOf(installed);
    {
        // A copy started from another folder holds no file of the installed one: only its
        // mark tells the installers that Vantori is open.
        const QString other = copyOfProgram(scratch, QStringLiteral("Autre copie"), false);
        QVERIFY(!other.isEmpty());
        Run run(other + QStringLiteral("/vantori.exe"), other, pluginFolder(scratch));
        QCOMPARE(run.next(QStringLiteral("window")).left(6), QStringLiteral("window"));
        // Over the running copy the installer replaces nothing and says so by its exit code.
        QCOMPARE(QProcess::execute(kSetup, {QStringLiteral("/S")}), 2);
        QCOMPARE(treeOf(installed), whole);
        // The uninstaller removes nothing either: program, shortcut, entry and marker stay.
        QCOMPARE(uninstallInPlace(installed), 2);
        QCOMPARE(treeOf(installed), whole);
        QVERIFY(QSettings(kUninstallKey, QSettings::NativeFormat)
                    .contains(QStringLiteral("DisplayName")));
        // The copy still runs as it did.
        run.send(QStringLiteral("search JKHD001"));
        run.send(QStringLiteral("state"));
        QVERIFY(run.next(QStringLiteral("state")).contains(QStringLiteral("Ligne 17379")));
        run.send(QStringLiteral("close"));
        QCOMPARE(run.next(QStringLiteral("closing")), QStringLiteral("closing"));
        QCOMPARE(run.finish(), 0);
    }
    // A file that another program holds: the installer stops without success, the uninstaller
    // stops before the shortcut, the entry and the marker go.
    {
        const std::wstring dll =
            QDir::toNativeSeparators(installed + QStringLiteral("/Qt6Core.dll")).toStdWString();
        HANDLE held = CreateFileW(dll.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        QVERIFY(held != INVALID_HANDLE_VALUE);
        const int setup = QProcess::execute(kSetup, {QStringLiteral("/S")});
        const int uninstall = uninstallInPlace(installed);
        CloseHandle(held);
        QVERIFY2(setup != 0 && setup != -2, qPrintable(QString::number(setup)));
        QCOMPARE(uninstall, 2);
        QVERIFY(QFileInfo(installed + QStringLiteral("/Qt6Core.dll")).isFile());
        QVERIFY(QFileInfo(installed + QStringLiteral("/vantori.installed")).isFile());
        QVERIFY(QSettings(kUninstallKey, QSettings::NativeFormat)
                    .contains(QStringLiteral("DisplayName")));
    }
    // Closed: the same installer replaces it, the uninstaller removes all but itself (it runs
    // in place), and the usual uninstaller then the rest.
    QTRY_COMPARE_WITH_TIMEOUT(QProcess::execute(kSetup, {QStringLiteral("/S")}), 0, kWait);
    QCOMPARE(uninstallInPlace(installed), 0);
    QCOMPARE(treeOf(installed), QStringList{QStringLiteral("uninstall.exe")});
    QVERIFY(
        !QSettings(kUninstallKey, QSettings::NativeFormat).contains(QStringLiteral("DisplayName")));
    QVERIFY(QFile::remove(installed + QStringLiteral("/uninstall.exe")));
    QVERIFY(QDir().rmdir(installed));
}

void TestWindowsEdition::msiInstallUpgradeRemove_data() {
    QTest::addColumn<QString>("folder"); // INSTALLDIR given to the first install, or none
    QTest::newRow("Program Files") << QString();
    QTest::newRow("INSTALLDIR") << QStringLiteral("C:/Logiciels/Vantori");
}

// Kept whole (about 65 lines): install, use, upgrade and removal of the MSI as IT runs them.
void TestWindowsEdition::msiInstallUpgradeRemove() {
    QFETCH(QString, folder);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString installed =
        folder.isEmpty() ? knownFolder(FOLDERID_ProgramFiles) + QStringLiteral("/Vantori") : folder;
    const QString settings = userFolder("APPDATA") + QStringLiteral("/Vantori/vantori.INI");
    const QString msiexec = QStringLiteral("msiexec");
    // The upgrade and the removal are not told the folder: the MSI finds it again.
    const auto msi = [&](const QString& action, const QString& package,
                         const QString& property = {}) {
        QStringList arguments{action, QDir::toNativeSeparators(package), QStringLiteral("/qn")};
        if (!property.isEmpty())
            arguments << QStringLiteral("INSTALLDIR=") + QDir::toNativeSeparators(property);
        return QProcess::execute(msiexec, arguments);
    };
    QFile::remove(settings);

    QCOMPARE(msi(QStringLiteral("/i"), kMsi, folder), 0);
    const QString program = installed + QStringLiteral("/vantori.exe");
    QVERIFY2(QFileInfo(program).isFile(), qPrintable(program));
    QVERIFY(QFileInfo(installed + QStringLiteral("/vantori.installed")).isFile());
    QVERIFY(QFileInfo(installed + QStringLiteral("/LICENSE.txt")).isFile());
    const QString name = QStringLiteral("/Vantori — Recherche dans la CCAM.lnk");
    QString shortcut = knownFolder(FOLDERID_CommonPrograms) + name;
    if (!QFileInfo(shortcut).isFile())
        shortcut = knownFolder(FOLDERID_Programs) + name;
    QVERIFY2(QFileInfo(shortcut).isFile(), qPrintable(shortcut));
    QCOMPARE(QDir::cleanPath(shortcutFolder(shortcut)), knownFolder(FOLDERID_Documents));

    // Used as installed: settings in %APPDATA%\Vantori, nothing written in Program Files.
    const QStringList before = treeOf(installed);
    searchAndClose(program, installed, pluginFolder(scratch));
    QCOMPARE(treeOf(installed), before);
    const QByteArray ini = testsupport::readBytes(settings);
    QVERIFY2(ini.contains("POSITION="), ini.constData());

    // A later version replaces it in place: one entry, the new version's, the same files.
    QCOMPARE(msi(QStringLiteral("/i"), kNextMsi), 0);
    QCOMPARE(treeOf(installed), before);
    QSettings entries(QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\"
                                     "CurrentVersion\\Uninstall"),
                      QSettings::NativeFormat);
    QStringList versions;
    for (const QString& key : entries.childGroups()) {
        entries.beginGroup(key);
        if (entries.value(QStringLiteral("Publisher")).toString() == QLatin1String("Vantori"))
            versions << entries.value(QStringLiteral("DisplayVersion")).toString();
        entries.endGroup();
    }
    QCOMPARE(versions, QStringList{QFileInfo(kNextMsi).fileName().section(u'-', 1, 1)});

    // Removed silently: nothing left but the user's settings.
    QCOMPARE(msi(QStringLiteral("/x"), kNextMsi), 0);
    QVERIFY2(!QFileInfo::exists(installed), qPrintable(treeOf(installed).join(u' ')));
    QVERIFY(!QFileInfo::exists(shortcut));
    QVERIFY(
        !QSettings(QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Vantori"), QSettings::NativeFormat)
             .contains(QStringLiteral("Raccourci")));
    QCOMPARE(testsupport::readBytes(settings), ini);
}

void TestWindowsEdition::longPaths() {
    // A nomenclature and a settings folder deeper than MAX_PATH: the copy opens the one the INI
    // names, and an installed copy keeps its settings in the other.
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    QString deep = scratch.path();
    while (deep.size() < 300)
        deep += QStringLiteral("/Nomenclatures de l'établissement");
    QVERIFY(QDir().mkpath(deep));
    const QString ccam = deep + QStringLiteral("/CCAM.TXT");
    const QString gyneco = deep + QStringLiteral("/GYNECO.TXT");
    QVERIFY(QFile::copy(kStage + QStringLiteral("/CCAM.TXT"), ccam));
    QVERIFY(QFile::copy(kStage + QStringLiteral("/GYNECO.TXT"), gyneco));
    QVERIFY(ccam.size() > 300);

    const QString folder = copyOfProgram(scratch, QStringLiteral("Vantori"), true);
    QVERIFY(!folder.isEmpty());
    const QString settings = deep + QStringLiteral("/Réglages/Vantori/vantori.INI");
    QVERIFY(QDir().mkpath(deep + QStringLiteral("/Réglages/Vantori")));
    const QByteArray named =
        "[FICHIER]\r\nOUVRIR=" + QDir::toNativeSeparators(ccam).toLatin1() +
        "\r\n[LISTE]\r\nOUVRIR=" + QDir::toNativeSeparators(gyneco).toLatin1() + "\r\n";
    QVERIFY(testsupport::writeBytes(settings, named));
    const QString plugins = pluginFolder(scratch);
    searchAndClose(folder + QStringLiteral("/vantori.exe"), folder, plugins,
                   deep + QStringLiteral("/Réglages"));
    // Written back whole over the old file, the long names still in it; opened again.
    const QByteArray ini = testsupport::readBytes(settings);
    QCOMPARE(iniValue(ini, "FICHIER", "OUVRIR"), QDir::toNativeSeparators(ccam).toLatin1());
    QVERIFY2(ini.contains("POSITION="), ini.constData());
    searchAndClose(folder + QStringLiteral("/vantori.exe"), folder, plugins,
                   deep + QStringLiteral("/Réglages"));
}

void TestWindowsEdition::nonAnsiNames_data() {
    QTest::addColumn<QString>("data"); // the folder of the files, under the scratch folder
    QTest::addColumn<QString>("nomenclature");
    QTest::addColumn<QString>("oldList");
    QTest::addColumn<QString>("settings"); // the roaming folder of an installed copy
    QTest::newRow("grec") << QStringLiteral("Ελλάδα") << QStringLiteral("CCAM_Ελλάδα.TXT")
                          << QStringLiteral("Παλιά λίστα.TXT") << QStringLiteral("Ρυθμίσεις");
    QTest::newRow("polonais") << QStringLiteral("Źródła") << QStringLiteral("CCAM_Łódź.TXT")
                              << QStringLiteral("Stara lista żółw.TXT")
                              << QStringLiteral("Ustawienia Łukasza");
}

// Kept whole (about 50 lines): two starts, the files chosen in the first one reopened by the
// second.
void TestWindowsEdition::nonAnsiNames() {
    QFETCH(QString, data);
    QFETCH(QString, nomenclature);
    QFETCH(QString, oldList);
    QFETCH(QString, settings);
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString files = scratch.filePath(data);
    QVERIFY(QDir().mkpath(files));
    const QString ccam = files + u'/' + nomenclature;
    const QString gyneco = files + u'/' + oldList;
    QVERIFY(QFile::copy(kStage + QStringLiteral("/CCAM.TXT"), ccam));
    QVERIFY(QFile::copy(kStage + QStringLiteral("/GYNECO.TXT"), gyneco));
    // Names the settings file's code page cannot hold.
    QVERIFY(QFile::decodeName(QFile::encodeName(ccam)) != ccam);
    const QString folder = copyOfProgram(scratch, QStringLiteral("Vantori"), true);
    QVERIFY(!folder.isEmpty());
    QFile::remove(folder + QStringLiteral("/CCAM.TXT"));
    QFile::remove(folder + QStringLiteral("/GYNECO.TXT"));
    const QString appData = scratch.filePath(settings);
    QVERIFY(QDir().mkpath(appData));
    const QString program = folder + QStringLiteral("/vantori.exe");
    const QString plugins = pluginFolder(scratch);
    {
        Run run(program, folder, plugins, appData);
        QCOMPARE(run.next(QStringLiteral("box")), QStringLiteral("box CCAM.TXT non trouvé!"));
        run.send(QStringLiteral("ok"));
        QVERIFY(run.next(QStringLiteral("dialog")).startsWith(QStringLiteral("dialog Ouvrir")));
        run.send(QStringLiteral("choose ") + escaped(ccam));
        QCOMPARE(run.next(QString()), QStringLiteral("box GYNECO.TXT non trouvé!"));
        run.send(QStringLiteral("ok"));
        QVERIFY(run.next(QStringLiteral("dialog")).startsWith(QStringLiteral("dialog Ouvrir")));
        run.send(QStringLiteral("choose ") + escaped(gyneco));
        QCOMPARE(run.next(QStringLiteral("window")).left(6), QStringLiteral("window"));
        run.send(QStringLiteral("close"));
        QCOMPARE(run.next(QStringLiteral("closing")), QStringLiteral("closing"));
        QCOMPARE(run.finish(), 0);
    }
    // The settings file, in a folder of the same kind of name, holds names that reopen the
    // files: their short names, never question marks.
    const QByteArray ini = testsupport::readBytes(appData + QStringLiteral("/Vantori/vantori.INI"));
    const QByteArray stored = iniValue(ini, "FICHIER", "OUVRIR");
    QVERIFY2(!stored.isEmpty() && !stored.contains('?'), ini.constData());
    QCOMPARE(longName(QString::fromLatin1(stored)), longName(ccam));
    QCOMPARE(longName(QString::fromLatin1(iniValue(ini, "LISTE", "OUVRIR"))), longName(gyneco));
    searchAndClose(program, folder, plugins, appData);
}

// Kept whole (about 45 lines): one export as a user makes it, from the main window's Ctrl+R to
// the PDF on disk.
void TestWindowsEdition::reportInDocuments() {
    // The report's export dialog opens in the user's Documents, and the PDF embeds the DejaVu
    // Sans shipped in the program's folder: Windows has none of its own, and scripts/windows.sh
    // shows Wine none of the build machine's fonts (without the shipped ones the PDF has none).
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString folder = copyOfProgram(scratch, QStringLiteral("Vantori"), false);
    QVERIFY(!folder.isEmpty());
    Run run(folder + QStringLiteral("/vantori.exe"), folder, pluginFolder(scratch));
    QCOMPARE(run.next(QStringLiteral("window")).left(6), QStringLiteral("window"));
    run.send(QStringLiteral("trigger Comparer"));
    // The report window comes up once its comparison is made: its button is pressed then.
    QString pressed;
    for (int attempt = 0; attempt < 300 && !pressed.startsWith(QLatin1String("pressed"));
         ++attempt) {
        run.send(QStringLiteral("press exportButton"));
        pressed = run.next(QString());
        while (!pressed.startsWith(QLatin1String("pressed")) &&
               !pressed.startsWith(QLatin1String("no button")) && !pressed.startsWith(u'('))
            pressed = run.next(QString());
        if (!pressed.startsWith(QLatin1String("pressed")))
            QTest::qWait(50);
    }
    QCOMPARE(pressed, QStringLiteral("pressed exportButton"));
    QVERIFY(run.next(QStringLiteral("dialog"))
                .startsWith(QStringLiteral("dialog Exporter le rapport de comparaison|")));
    run.send(QStringLiteral("folder"));
    QCOMPARE(run.next(QStringLiteral("folder")),
             QStringLiteral("folder ") + QDir::toNativeSeparators(knownFolder(FOLDERID_Documents)));
    const QString pdf = scratch.filePath(QStringLiteral("rapport.pdf"));
    run.send(QStringLiteral("choose ") + QDir::toNativeSeparators(pdf));
    QTRY_VERIFY_WITH_TIMEOUT(testsupport::readBytes(pdf).endsWith("%%EOF\n") ||
                                 testsupport::readBytes(pdf).endsWith("%%EOF"),
                             kWait);
    // Every font the PDF embeds is DejaVu Sans (a subset of it: ABCDEF+DejaVuSans...).
    const QByteArray bytes = testsupport::readBytes(pdf);
    QStringList fonts;
    for (qsizetype at = bytes.indexOf("/BaseFont /"); at >= 0;
         at = bytes.indexOf("/BaseFont /", at + 1)) {
        const qsizetype start = at + 11;
        qsizetype end = start;
        while (end < bytes.size() && !QByteArrayView(" /\r\n>").contains(bytes.at(end)))
            ++end;
        fonts << QString::fromLatin1(bytes.mid(start, end - start));
    }
    QVERIFY2(!fonts.isEmpty(), bytes.left(400).constData());
    for (const QString& font : std::as_const(fonts))
        QVERIFY2(font.section(u'+', -1).startsWith(QLatin1String("DejaVuSans")),
                 qPrintable(fonts.join(u' ')));
    run.send(QStringLiteral("close"));
    QCOMPARE(run.next(QStringLiteral("closing")), QStringLiteral("closing"));
    QCOMPARE(run.finish(), 0);
}

QTEST_GUILESS_MAIN(TestWindowsEdition)
#include "tst_windows_edition.moc"
