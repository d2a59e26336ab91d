// The comparison through the real program, as a user runs it: a copy of the executable in a
// folder holding the sample files, on an X display of its own (Xvfb), driven with keys sent by
// xdotool: Ctrl+R opens the report, Ctrl+S its French save dialog, a typed name and Enter
// write the export, read back here; the state filter and a PDF; Enter on a report line with a
// window manager running; Ctrl+Q ends the program. An export over an old file in a
// folder that is read-only (a mount namespace of its own: refused even to root) gives the error
// box and leaves the old file whole.

#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRect>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString kProgram = QStringLiteral(VANTORI_PROGRAM);

// Runs xdotool with `arguments` on `display` and returns its output (empty on failure).
QString xdotool(const QString& display, const QStringList& arguments, int timeoutMs = 20000) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, display);
    p.setProcessEnvironment(env);
    p.start(u"xdotool"_s, arguments);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// The first visible window whose name matches `name`, waiting for it to appear.
QString windowNamed(const QString& display, const QString& name) {
    return xdotool(display, {u"search"_s, u"--sync"_s, u"--onlyvisible"_s, u"--name"_s, name})
        .section(u'\n', 0, 0);
}

// Gives the keyboard focus to `window` (there is no window manager) and sends it keys.
void keys(const QString& display, const QString& window, const QStringList& keys) {
    xdotool(display, {u"windowfocus"_s, u"--sync"_s, window});
    xdotool(display, QStringList{u"key"_s, u"--clearmodifiers"_s} + keys);
}

} // namespace

class TestCompareProgram : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void exportsFromTheReport_data();
    void exportsFromTheReport();
    void refusedExportKeepsTheOldFile_data();
    void refusedExportKeepsTheOldFile();
    void filtersAndPdfThroughTheProgram();
    void enterOnALineWithAWindowManager();
    void reportStaysAboveItsOwner();
    void typedListAndNewFilters_data();
    void typedListAndNewFilters();

private:
    QProcess m_xvfb;
    QString m_display;
};

void TestCompareProgram::initTestCase() {
    if (QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty() ||
        QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
        QSKIP("Xvfb and xdotool are needed (scripts/deps.sh test installs them)");
    // Xvfb picks a free display and writes its number on the descriptor given.
    m_xvfb.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1600x1000x24"_s,
                             u"-nolisten"_s, u"tcp"_s});
    QVERIFY(m_xvfb.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(m_xvfb.canReadLine(), 20000);
    m_display = u":"_s + QString::fromLatin1(m_xvfb.readLine()).trimmed();
    QVERIFY(m_display.size() > 1);
}

void TestCompareProgram::cleanupTestCase() {
    if (m_xvfb.state() != QProcess::NotRunning) {
        m_xvfb.terminate();
        if (!m_xvfb.waitForFinished(5000))
            m_xvfb.kill();
    }
}

// The program, its settings file beside it and the sample files, all in a folder of its own,
// started on the test's display (through `prefix`, a command that runs it, when given).
class Run {
public:
    bool start(const QString& display, const QStringList& prefix = {}) {
        const QString program = folder.filePath(u"vantori"_s);
        if (!QFile::copy(kProgram, program) || !QDir(folder.path()).mkdir(u"home"_s) ||
            !QDir(folder.path()).mkdir(u"runtime"_s))
            return false;
        for (const char* sample : {"CCAM.TXT", "GYNECO.TXT"})
            if (!testsupport::writeBytes(folder.filePath(QLatin1String(sample)),
                                         testsupport::readExample(sample)))
                return false;
        if (!oldList.isEmpty() &&
            !testsupport::writeBytes(folder.filePath(u"GYNECO.TXT"_s), oldList))
            return false;
        QFile::setPermissions(folder.filePath(u"runtime"_s), QFileDevice::ReadOwner |
                                                                 QFileDevice::WriteOwner |
                                                                 QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_s, display);
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        env.insert(u"HOME"_s, folder.filePath(u"home"_s));
        env.insert(u"XDG_RUNTIME_DIR"_s, folder.filePath(u"runtime"_s));
        env.remove(u"WAYLAND_DISPLAY"_s);
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(folder.path());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QStringList command = prefix + QStringList{program};
        process.start(command.front(), command.mid(1));
        return process.waitForStarted();
    }
    ~Run() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    QTemporaryDir folder;
    QProcess process;
    /// The old list's bytes, instead of the sample's, when given.
    QByteArray oldList;
};

// openbox on `display` for one run; stopped with the returned guard.
std::unique_ptr<QProcess> startOpenbox(const QString& display) {
    auto manager = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, display);
    manager->setProcessEnvironment(env);
    manager->start(u"openbox"_s, {u"--sm-disable"_s});
    if (!manager->waitForStarted())
        return nullptr;
    QTest::qWait(500); // openbox holds the display before the program maps its windows
    return manager;
}

void stopOpenbox(QProcess& manager) {
    manager.terminate();
    if (!manager.waitForFinished(5000))
        manager.kill();
}

// The client windows in the manager's stacking order, bottom first (decimal ids, as xdotool).
QStringList stacking(const QString& display) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, display);
    p.setProcessEnvironment(env);
    p.start(u"xprop"_s, {u"-root"_s, u"_NET_CLIENT_LIST_STACKING"_s});
    if (!p.waitForFinished(10000))
        return {};
    QStringList ids;
    const QString out = QString::fromLatin1(p.readAllStandardOutput());
    for (const QString& id : out.section(u'#', 1).split(u',', Qt::SkipEmptyParts))
        ids << QString::number(id.trimmed().toULongLong(nullptr, 16));
    return ids;
}

// A window's place and size on the screen, from xdotool.
QRect windowRect(const QString& display, const QString& window) {
    const QString out = xdotool(display, {u"getwindowgeometry"_s, u"--shell"_s, window});
    QMap<QString, int> v;
    for (const QString& line : out.split(u'\n'))
        v[line.section(u'=', 0, 0)] = line.section(u'=', 1).toInt();
    return {v[u"X"_s], v[u"Y"_s], v[u"WIDTH"_s], v[u"HEIGHT"_s]};
}

// Ctrl+R in the main window, Ctrl+S in the report, `name` typed in the save dialog and Enter.
bool exportWithKeys(const QString& display, const QString& main, const QString& name) {
    keys(display, main, {u"ctrl+r"_s});
    const QString report = windowNamed(display, u"^Comparaison de l'ancienne liste"_s);
    if (report.isEmpty())
        return false;
    keys(display, report, {u"ctrl+s"_s});
    const QString dialog = windowNamed(display, u"^Exporter le rapport de comparaison"_s);
    if (dialog.isEmpty())
        return false;
    keys(display, dialog, {u"ctrl+a"_s});
    xdotool(display, {u"type"_s, u"--delay"_s, u"20"_s, name});
    xdotool(display, {u"key"_s, u"Return"_s});
    return true;
}

void TestCompareProgram::exportsFromTheReport_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("CSV for a spreadsheet") << u"rapport.csv"_s;
    QTest::newRow("PDF to print") << u"rapport.pdf"_s;
}

void TestCompareProgram::exportsFromTheReport() {
    QFETCH(QString, name);
    Run run;
    QVERIFY(run.start(m_display));
    const QString main = windowNamed(m_display, u"^Vantori"_s);
    QVERIFY2(!main.isEmpty(), "the main window did not appear");
    QVERIFY2(exportWithKeys(m_display, main, name), "no report or no save dialog");

    const QString target = run.folder.filePath(name);
    // Written whole at once: the name appears only when the file is complete.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(target), 20000);
    const QByteArray bytes = testsupport::readBytes(target);
    if (name.endsWith(u".csv"_s)) {
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"
                                 "Code;Libell\xC3\xA9;"));
        QCOMPARE(bytes.count("\r\n"), 1 + 333);
        QVERIFY(QString::fromUtf8(bytes).contains(
            u"\r\nJKQJ001;Hystérosonographie;1;0;69,72;70,54;0,82;1,2;69,72;70,54;0,82;1,2;"
            u"Tarif modifié;\r\n"_s));
    } else {
        QVERIFY(bytes.startsWith("%PDF-"));
        QVERIFY(bytes.trimmed().endsWith("%%EOF"));
    }
    QCOMPARE(QDir(run.folder.path()).entryList({u"rapport*"_s}, QDir::Files), QStringList{name});

    // Ctrl+Q in the main window ends the program.
    keys(m_display, main, {u"ctrl+q"_s});
    QVERIFY(run.process.waitForFinished(20000));
    QCOMPARE(run.process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.process.exitCode(), 0);
}

void TestCompareProgram::refusedExportKeepsTheOldFile_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("CSV: refused at its write") << u"rapport.csv"_s;
    QTest::newRow("PDF: refused before it is built") << u"rapport.pdf"_s;
}

void TestCompareProgram::refusedExportKeepsTheOldFile() {
    QFETCH(QString, name);
    // The program runs in a mount namespace of its own where the folder of an earlier export is
    // read-only: refused even to root. As root directly, else as root of a user namespace.
    QString why;
    const QStringList unshare = testsupport::mountNamespace(&why);
    if (unshare.isEmpty())
        QSKIP(qPrintable(why));
    Run run;
    QVERIFY(QDir(run.folder.path()).mkdir(u"partage"_s));
    const QString old = run.folder.filePath(u"partage/"_s + name);
    QVERIFY(testsupport::writeBytes(old, "ancien rapport"));
    const QString shared = run.folder.filePath(u"partage"_s);
    QVERIFY(run.start(m_display,
                      unshare + QStringList{u"sh"_s, u"-c"_s,
                                            u"mount --bind \"$0\" \"$0\" && mount -o "
                                            u"remount,bind,ro \"$0\" \"$0\" && exec \"$@\""_s,
                                            shared}));
    const QString main = windowNamed(m_display, u"^Vantori"_s);
    QVERIFY2(!main.isEmpty(), "the main window did not appear");
    QVERIFY2(exportWithKeys(m_display, main, old), "no report or no save dialog");
    // The error box (the application's title) says so; Enter closes it.
    // The dialog asks whether to replace the file: yes (« Oui »).
    QString confirm;
    QTRY_VERIFY_WITH_TIMEOUT(
        (confirm = xdotool(m_display, {u"search"_s, u"--onlyvisible"_s, u"--name"_s,
                                       u"^Exporter le rapport de comparaison"_s}))
                .count(u'\n') == 1,
        20000);
    keys(m_display, confirm.section(u'\n', 1, 1), {u"alt+o"_s});
    const QString box = windowNamed(m_display, u"^My Vantori"_s);
    QVERIFY2(!box.isEmpty(), "no error box");
    keys(m_display, box, {u"Return"_s});
    QCOMPARE(testsupport::readBytes(old), QByteArray("ancien rapport"));
    QCOMPARE(QDir(shared).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    keys(m_display, main, {u"ctrl+q"_s});
    QVERIFY(run.process.waitForFinished(20000));
    QCOMPARE(run.process.exitCode(), 0);
}

void TestCompareProgram::filtersAndPdfThroughTheProgram() {
    // A coder's round: the « Conditions modifiées » filter chosen with the keyboard, exported
    // (the CSV holds that filter's 219 lines); then « Tous » again, the text filter emptied,
    // and a PDF of every line, timed from Enter in the dialog.
    Run run;
    QVERIFY(run.start(m_display));
    const QString main = windowNamed(m_display, u"^Vantori"_s);
    QVERIFY2(!main.isEmpty(), "the main window did not appear");
    keys(m_display, main, {u"ctrl+r"_s});
    const QString report = windowNamed(m_display, u"^Comparaison de l'ancienne liste"_s);
    QVERIFY(!report.isEmpty());
    // The state box stands before the text filter; a letter picks its first item so named.
    keys(m_display, report, {u"ctrl+f"_s, u"shift+Tab"_s, u"c"_s, u"ctrl+s"_s});
    QString dialog = windowNamed(m_display, u"^Exporter le rapport de comparaison"_s);
    QVERIFY(!dialog.isEmpty());
    keys(m_display, dialog, {u"ctrl+a"_s});
    xdotool(m_display, {u"type"_s, u"--delay"_s, u"20"_s, u"conditions.csv"_s});
    xdotool(m_display, {u"key"_s, u"Return"_s});
    const QString csv = run.folder.filePath(u"conditions.csv"_s);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(csv), 20000);
    QCOMPARE(testsupport::readBytes(csv).count("\r\n"), 1 + 219);

    keys(m_display, report, {u"ctrl+f"_s, u"shift+Tab"_s, u"Home"_s, u"ctrl+s"_s});
    dialog = windowNamed(m_display, u"^Exporter le rapport de comparaison"_s);
    QVERIFY(!dialog.isEmpty());
    keys(m_display, dialog, {u"ctrl+a"_s});
    xdotool(m_display, {u"type"_s, u"--delay"_s, u"20"_s, u"tout.pdf"_s});
    QElapsedTimer pdfTime;
    pdfTime.start();
    xdotool(m_display, {u"key"_s, u"Return"_s});
    const QString pdf = run.folder.filePath(u"tout.pdf"_s);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pdf), 20000);
    qInfo("PDF of the 333 lines written %lld ms after Enter in the dialog", pdfTime.elapsed());
    QVERIFY(testsupport::readBytes(pdf).startsWith("%PDF-"));
    keys(m_display, main, {u"ctrl+q"_s});
    QVERIFY(run.process.waitForFinished(20000));
}

void TestCompareProgram::enterOnALineWithAWindowManager() {
    // Enter on a report line brings the main window forward: a window manager (openbox, on the
    // test's display for this run only) tells which window is active.
    if (QStandardPaths::findExecutable(u"openbox"_s).isEmpty())
        QSKIP("openbox is needed (scripts/deps.sh test installs it)");
    QProcess manager;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, m_display);
    manager.setProcessEnvironment(env);
    manager.start(u"openbox"_s, {u"--sm-disable"_s});
    QVERIFY(manager.waitForStarted());
    const auto stop = qScopeGuard([&manager] {
        manager.terminate();
        if (!manager.waitForFinished(5000))
            manager.kill();
    });
    QTest::qWait(500); // openbox holds the display before the program maps its windows
    Run run;
    QVERIFY(run.start(m_display));
    const QString main = windowNamed(m_display, u"^Vantori"_s);
    QVERIFY2(!main.isEmpty(), "the main window did not appear");
    xdotool(m_display, {u"windowactivate"_s, u"--sync"_s, main});
    xdotool(m_display, {u"key"_s, u"--clearmodifiers"_s, u"ctrl+r"_s});
    const QString report = windowNamed(m_display, u"^Comparaison de l'ancienne liste"_s);
    QVERIFY(!report.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(xdotool(m_display, {u"getactivewindow"_s}), report, 10000);
    xdotool(m_display, {u"key"_s, u"--clearmodifiers"_s, u"ctrl+f"_s});
    xdotool(m_display, {u"type"_s, u"--delay"_s, u"20"_s, u"hysterosono"_s});
    xdotool(m_display, {u"key"_s, u"--clearmodifiers"_s, u"Tab"_s, u"Tab"_s, u"Tab"_s, u"Down"_s,
                        u"Return"_s});
    QTRY_COMPARE_WITH_TIMEOUT(xdotool(m_display, {u"getactivewindow"_s}), main, 10000);
    xdotool(m_display, {u"key"_s, u"--clearmodifiers"_s, u"ctrl+q"_s});
    QVERIFY(run.process.waitForFinished(20000));
}

void TestCompareProgram::reportStaysAboveItsOwner() {
    // On a 1600 × 1000 screen the report opens at the main window's side, never over all of it;
    // a click on the main window leaves the report above it (openbox keeps the order).
    if (QStandardPaths::findExecutable(u"openbox"_s).isEmpty() ||
        QStandardPaths::findExecutable(u"xprop"_s).isEmpty())
        QSKIP("openbox and xprop are needed (scripts/deps.sh test installs them)");
    const std::unique_ptr<QProcess> manager = startOpenbox(m_display);
    QVERIFY(manager);
    const auto stop = qScopeGuard([&manager] { stopOpenbox(*manager); });
    Run run;
    QVERIFY(run.start(m_display));
    const QString main = windowNamed(m_display, u"^Vantori"_s);
    QVERIFY2(!main.isEmpty(), "the main window did not appear");
    xdotool(m_display, {u"windowactivate"_s, u"--sync"_s, main});
    xdotool(m_display, {u"key"_s, u"--clearmodifiers"_s, u"ctrl+r"_s});
    const QString report = windowNamed(m_display, u"^Comparaison de l'ancienne liste"_s);
    QVERIFY(!report.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(xdotool(m_display, {u"getactivewindow"_s}), report, 10000);
    const QRect mainRect = windowRect(m_display, main);
    const QRect reportRect = windowRect(m_display, report);
    QVERIFY2(!reportRect.contains(mainRect),
             qPrintable(u"main %1,%2 %3×%4 under the report %5,%6 %7×%8"_s.arg(mainRect.x())
                            .arg(mainRect.y())
                            .arg(mainRect.width())
                            .arg(mainRect.height())
                            .arg(reportRect.x())
                            .arg(reportRect.y())
                            .arg(reportRect.width())
                            .arg(reportRect.height())));
    // The report, too wide for the room beside, overlaps the main window's side at most: a
    // third of the main window or more stays bare.
    const int bare = std::max(0, reportRect.left() - mainRect.left()) +
                     std::max(0, mainRect.right() - reportRect.right());
    QVERIFY2(bare * 3 + 12 >= mainRect.width(), qPrintable(QString::number(bare))); // frames
    for (int round = 0; round < 2; ++round) {
        // A click inside the main window's client area, then its activation as the manager
        // sees it.
        xdotool(m_display,
                {u"mousemove"_s, u"--window"_s, main, u"40"_s, u"120"_s, u"click"_s, u"1"_s});
        QTRY_COMPARE_WITH_TIMEOUT(xdotool(m_display, {u"getactivewindow"_s}), main, 10000);
        QTest::qWait(300);
        QTRY_VERIFY_WITH_TIMEOUT(
            stacking(m_display).indexOf(report) > stacking(m_display).indexOf(main), 5000);
        xdotool(m_display, {u"windowactivate"_s, u"--sync"_s, main});
        QTest::qWait(300);
        QTRY_VERIFY_WITH_TIMEOUT(
            stacking(m_display).indexOf(report) > stacking(m_display).indexOf(main), 5000);
    }
    xdotool(m_display, {u"key"_s, u"--clearmodifiers"_s, u"ctrl+q"_s});
    QVERIFY(run.process.waitForFinished(20000));
}

void TestCompareProgram::typedListAndNewFilters_data() {
    QTest::addColumn<bool>("typed");     // the typed list, else the sample list
    QTest::addColumn<QString>("letter"); // the state box's item chosen by its first letter
    QTest::addColumn<QString>("state");  // what every exported line's state holds
    QTest::addColumn<int>("lines");
    QTest::newRow("Présents: the typed codes") << true << u"p"_s << u"Présent"_s << 6;
    QTest::newRow("Libellé modifié: none") << true << u"l"_s << u"Libellé modifié"_s << 0;
    QTest::newRow("Supprimés: the code the edition lacks") << true << u"s"_s << u"Supprimé"_s << 1;
    QTest::newRow("Notes modifiées: the sample list's one act")
        << false << u"n"_s << u"Notes modifiées"_s << 1;
}

void TestCompareProgram::typedListAndNewFilters() {
    // A list typed by hand as the old list: codes in small letters, followed by `;`, `,`, a tab
    // or a label, lines that are no code; the report reads every code, and its CSV writes the
    // amount `248, 15` (ADGA724, edition 78) as the number 248,15.
    QFETCH(bool, typed);
    QFETCH(QString, letter);
    QFETCH(QString, state);
    QFETCH(int, lines);
    Run run;
    if (typed)
        run.oldList =
            "Mes actes\r\njkqj001\r\nJKQE001;\r\nadga724, ablation\r\n"
            "JKHD001\tPr\xE9l\xE8vement\r\nJKQX015 examen\r\nZZZZ999\r\n\r\nvoir aussi\r\n";
    QVERIFY(run.start(m_display));
    const QString again = windowNamed(m_display, u"^Vantori"_s);
    QVERIFY2(!again.isEmpty(), "the main window did not appear");
    keys(m_display, again, {u"ctrl+r"_s});
    const QString report = windowNamed(m_display, u"^Comparaison de l'ancienne liste"_s);
    QVERIFY(!report.isEmpty());
    keys(m_display, report, {u"ctrl+f"_s, u"shift+Tab"_s, letter, u"ctrl+s"_s});
    const QString dialog = windowNamed(m_display, u"^Exporter le rapport de comparaison"_s);
    QVERIFY(!dialog.isEmpty());
    keys(m_display, dialog, {u"ctrl+a"_s});
    xdotool(m_display, {u"type"_s, u"--delay"_s, u"20"_s, u"liste.csv"_s});
    xdotool(m_display, {u"key"_s, u"Return"_s});
    const QString csv = run.folder.filePath(u"liste.csv"_s);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(csv), 20000);
    const QStringList rows =
        QString::fromUtf8(testsupport::readBytes(csv).mid(3)).split(u"\r\n"_s, Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 1 + lines);
    for (const QString& row : rows.mid(1))
        QVERIFY2(row.section(u';', 12, 12).contains(state), qPrintable(row));
    if (letter == u"p"_s) {
        QStringList codes;
        for (const QString& row : rows.mid(1))
            codes << row.section(u';', 0, 0);
        QCOMPARE(codes, (QStringList{u"JKQJ001"_s, u"JKQE001"_s, u"JKQE001"_s, u"ADGA724"_s,
                                     u"JKHD001"_s, u"JKQX015"_s}));
        QVERIFY2(rows[4].contains(u";1;0;;248,15;;;;248,15;;;Présent;"_s), qPrintable(rows[4]));
    }
    if (letter == u"n"_s)
        QVERIFY2(rows[1].section(u';', 13).contains(u"Notes\u00A0: "_s), qPrintable(rows[1]));
    keys(m_display, again, {u"ctrl+q"_s});
    QVERIFY(run.process.waitForFinished(20000));
}

QTEST_GUILESS_MAIN(TestCompareProgram)
#include "tst_compare_program.moc"
