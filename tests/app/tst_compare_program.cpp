// The comparison through the real program, as a user runs it: a copy of the executable in a
// folder holding the sample files, on an X display of its own (Xvfb), driven with keys sent by
// xdotool: Ctrl+R opens the report, Ctrl+S its French save dialog, a typed name and Enter
// write the export, read back here; Ctrl+Q ends the program.

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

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

void TestCompareProgram::exportsFromTheReport_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("CSV for a spreadsheet") << u"rapport.csv"_s;
    QTest::newRow("PDF to print") << u"rapport.pdf"_s;
}

void TestCompareProgram::exportsFromTheReport() {
    QFETCH(QString, name);
    // The program, its settings file beside it and the sample files, all in the test's folder.
    QTemporaryDir folder;
    const QString program = folder.filePath(u"vantori"_s);
    QVERIFY(QFile::copy(kProgram, program));
    for (const char* sample : {"CCAM.TXT", "GYNECO.TXT"})
        QVERIFY(QFile::copy(QStringLiteral(VANTORI_EXAMPLES "/") + QLatin1String(sample),
                            folder.filePath(QLatin1String(sample))));
    QVERIFY(QDir(folder.path()).mkdir(u"home"_s));
    QVERIFY(QDir(folder.path()).mkdir(u"runtime"_s));
    QFile::setPermissions(folder.filePath(u"runtime"_s),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QProcess vantori;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"DISPLAY"_s, m_display);
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    env.insert(u"HOME"_s, folder.filePath(u"home"_s));
    env.insert(u"XDG_RUNTIME_DIR"_s, folder.filePath(u"runtime"_s));
    env.remove(u"WAYLAND_DISPLAY"_s);
    vantori.setProcessEnvironment(env);
    vantori.setWorkingDirectory(folder.path());
    vantori.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    vantori.start(program, {});
    QVERIFY(vantori.waitForStarted());
    const auto stop = qScopeGuard([&vantori] {
        if (vantori.state() != QProcess::NotRunning) {
            vantori.kill();
            vantori.waitForFinished();
        }
    });

    const QString main = windowNamed(m_display, u"^Vantori"_s);
    QVERIFY2(!main.isEmpty(), "the main window did not appear");
    keys(m_display, main, {u"ctrl+r"_s});
    const QString report = windowNamed(m_display, u"^Comparaison de l'ancienne liste"_s);
    QVERIFY2(!report.isEmpty(), "Ctrl+R opened no report");
    keys(m_display, report, {u"ctrl+s"_s});
    const QString dialog = windowNamed(m_display, u"^Exporter le rapport de comparaison"_s);
    QVERIFY2(!dialog.isEmpty(), "Ctrl+S opened no save dialog");
    keys(m_display, dialog, {u"ctrl+a"_s});
    xdotool(m_display, {u"type"_s, u"--delay"_s, u"20"_s, name});
    xdotool(m_display, {u"key"_s, u"Return"_s});

    const QString target = folder.filePath(name);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(target), 20000);
    QByteArray bytes;
    // Written whole at once: the name appears only when the file is complete.
    bytes = testsupport::readBytes(target);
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
    QCOMPARE(QDir(folder.path()).entryList({u"rapport*"_s}, QDir::Files), QStringList{name});

    // Ctrl+Q in the main window ends the program.
    keys(m_display, main, {u"ctrl+q"_s});
    QVERIFY(vantori.waitForFinished(20000));
    QCOMPARE(vantori.exitStatus(), QProcess::NormalExit);
    QCOMPARE(vantori.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestCompareProgram)
#include "tst_compare_program.moc"
