// The real executable keeps Sans accents and Tous les mots in its settings file across a start
// and a close by the window manager, as a user closes it: on a private X display (Xvfb) with
// openbox, the close asked with Alt+F4 through xdotool. Its placement there: a stored size the
// screen cannot hold comes onto it, and a window maximized by the user (a double-click on its
// title bar) stores what it covers of the screen.

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

const QString kExecutable = QStringLiteral(VANTORI_EXECUTABLE);

// Runs xdotool on the display for at most `wait` ms; its standard output, trimmed.
QString xdotool(const QProcessEnvironment& env, const QStringList& arguments, int wait = 20000) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), arguments);
    if (!p.waitForFinished(wait)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

constexpr QSize kScreen(1280, 900);

} // namespace

class TestOptionsExecutable : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcess m_xvfb;
    QProcess m_openbox;
    QProcessEnvironment m_env;

    // Starts the program in the folder, waits for its window, closes it as a user does. A
    // window mapped while the manager is still starting up may stay unmanaged and unseen: that
    // run is ended without a close (which writes nothing) and the program started again.
    bool startAndClose(const std::function<void(const QString&)>& beforeClose = {}) {
        for (int run = 0; run < 4; ++run) {
            QProcess program;
            program.setProcessEnvironment(m_env);
            program.setWorkingDirectory(m_dir.path());
            program.setProcessChannelMode(QProcess::ForwardedChannels);
            program.start(m_dir.filePath(QStringLiteral("vantori")), {});
            if (!program.waitForStarted())
                return false;
            // The main window, by its title (each run is alone on the display).
            const QString window =
                xdotool(m_env,
                        {QStringLiteral("search"), QStringLiteral("--sync"),
                         QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                         QStringLiteral("^Vantori - Recherche CCAM")},
                        8000)
                    .section(u'\n', 0, 0);
            if (window.isEmpty()) {
                program.kill();
                program.waitForFinished();
                continue;
            }
            if (beforeClose)
                beforeClose(window);
            for (int attempt = 0; attempt < 40 && program.state() != QProcess::NotRunning;
                 ++attempt) {
                xdotool(m_env,
                        {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
                xdotool(m_env, {QStringLiteral("key"), QStringLiteral("alt+F4")});
                program.waitForFinished(500);
            }
            return program.state() == QProcess::NotRunning && program.exitCode() == 0;
        }
        return false;
    }

    // The window's outer bounds as the X server has them: its client area (xwininfo) and the
    // frame the manager puts around it (_NET_FRAME_EXTENTS: left, right, top, bottom).
    QRect frameOf(const QString& window) const {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
        p.waitForFinished(10000);
        const QString info = QString::fromLocal8Bit(p.readAllStandardOutput());
        const auto field = [&info](const char* name) {
            const QRegularExpression re(QString::fromLatin1(name) +
                                        QStringLiteral(":\\s*(-?\\d+)"));
            return re.match(info).captured(1).toInt();
        };
        const QRect client(field("Absolute upper-left X"), field("Absolute upper-left Y"),
                           field("Width"), field("Height"));
        p.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")});
        p.waitForFinished(10000);
        const QStringList extents = QString::fromLocal8Bit(p.readAllStandardOutput())
                                        .section(u'=', 1)
                                        .split(u',', Qt::SkipEmptyParts);
        if (extents.size() != 4)
            return {};
        return client.marginsAdded(QMargins(extents[0].toInt(), extents[2].toInt(),
                                            extents[1].toInt(), extents[3].toInt()));
    }

    QString storedPosition() const {
        return QRegularExpression(QStringLiteral("POSITION=([^\\r\\n]*)")).match(ini()).captured(1);
    }

    QString ini() const {
        return QString::fromLatin1(
            testsupport::readBytes(m_dir.filePath(QStringLiteral("vantori.INI"))));
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QVERIFY(QFile::copy(kExecutable, m_dir.filePath(QStringLiteral("vantori"))));
        QVERIFY(QFile::setPermissions(m_dir.filePath(QStringLiteral("vantori")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray ccam = "JKQJ001\tHyst\xE9roscopie\t69,72\r\n";
        QVERIFY(testsupport::writeBytes(m_dir.filePath(QStringLiteral("CCAM.TXT")), ccam));
        QVERIFY(
            testsupport::writeBytes(m_dir.filePath(QStringLiteral("GYNECO.TXT")), "JKQJ001\r\n"));
        const QString runtime = m_dir.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // Their messages must never fill a pipe nobody reads: a blocked X server stops everything.
        m_xvfb.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_xvfb.start(QStringLiteral("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                      QStringLiteral("0"),
                      QStringLiteral("%1x%2x24").arg(kScreen.width()).arg(kScreen.height()),
                      QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QVERIFY2(m_xvfb.waitForStarted(), "Xvfb is missing (scripts/deps.sh test installs it)");
        QTRY_VERIFY_WITH_TIMEOUT(m_xvfb.canReadLine(), 20000);
        const QString display = u':' + QString::fromLatin1(m_xvfb.readLine()).trimmed();

        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("DISPLAY"), display);
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        m_env.insert(QStringLiteral("HOME"), m_dir.path());
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        m_env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        QProcessEnvironment manager = QProcessEnvironment::systemEnvironment();
        manager.insert(QStringLiteral("DISPLAY"), display);
        m_openbox.setProcessEnvironment(manager);
        m_openbox.setProcessChannelMode(QProcess::ForwardedChannels);
        m_openbox.start(QStringLiteral("openbox"), {});
        QVERIFY2(m_openbox.waitForStarted(),
                 "openbox is missing (scripts/deps.sh test installs it)");
    }

    void cleanupTestCase() {
        m_openbox.kill();
        m_openbox.waitForFinished();
        m_xvfb.kill();
        m_xvfb.waitForFinished();
    }

    void writtenAtCloseAndReadAtStart() {
        // A first run writes both options, unticked, right after AUTOCLIP.
        QVERIFY(startAndClose());
        QString text = ini();
        const QRegularExpression order(QStringLiteral("AUTOCLIP=1\r\nACCENTS=0\r\nTOUSMOTS=0\r\n"));
        QVERIFY2(order.match(text).hasMatch(), qPrintable(text));
        // Ticked in the file, they are read at start-up and written back ticked.
        text.replace(QStringLiteral("ACCENTS=0"), QStringLiteral("ACCENTS=1"));
        text.replace(QStringLiteral("TOUSMOTS=0"), QStringLiteral("TOUSMOTS=1"));
        QVERIFY(testsupport::writeBytes(m_dir.filePath(QStringLiteral("vantori.INI")),
                                        text.toLatin1()));
        QVERIFY(startAndClose());
        QVERIFY2(ini().contains(QStringLiteral("AUTOCLIP=1\r\nACCENTS=1\r\nTOUSMOTS=1\r\n")),
                 qPrintable(ini()));
    }

    // A stored size far beyond the screen would put the title bar's buttons and the status bar
    // off it: the window opens fitted to the screen, and the close stores the fitted bounds.
    void hugeSizeFittedToTheScreen() {
        QVERIFY(testsupport::writeBytes(m_dir.filePath(QStringLiteral("vantori.INI")),
                                        "[vantori]\r\nPOSITION=0:0:100000:100000\r\n"));
        QRect shown;
        QVERIFY(startAndClose([&](const QString& window) {
            // X11 places asynchronously: the bounds settle once the manager has framed it.
            QTRY_COMPARE_WITH_TIMEOUT((shown = frameOf(window)), QRect(QPoint(0, 0), kScreen),
                                      10000);
        }));
        QCOMPARE(shown, QRect(QPoint(0, 0), kScreen));
        QCOMPARE(storedPosition(),
                 QStringLiteral("0:0:%1:%2").arg(kScreen.width()).arg(kScreen.height()));
    }

    // Maximized with a double-click on its title bar and closed at once, run after run: the
    // stored bounds are the maximized window's, never its client area plus the margins of the
    // frame it had before (openbox drops the borders of a maximized frame just after it has
    // given the new bounds).
    void maximizedStoresItsBounds() {
        const QString maximized =
            QStringLiteral("0:0:%1:%2").arg(kScreen.width()).arg(kScreen.height());
        for (int run = 0; run < 8; ++run) {
            QFile::remove(m_dir.filePath(QStringLiteral("vantori.INI")));
            QVERIFY(startAndClose([&](const QString& window) {
                // No settings yet: the window opens at the design bounds, once they settle.
                const QRect design(303, 109, 783, 533);
                QTRY_COMPARE_WITH_TIMEOUT(frameOf(window), design, 10000);
                const QString x = QString::number(design.left() + 200);
                const QString y = QString::number(design.top() + 8);
                xdotool(m_env,
                        {QStringLiteral("mousemove"), x, y, QStringLiteral("click"),
                         QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                         QStringLiteral("60"), QStringLiteral("1")});
            }));
            QCOMPARE(storedPosition(), maximized);
        }
    }
};

QTEST_GUILESS_MAIN(TestOptionsExecutable)
#include "tst_options_executable.moc"
