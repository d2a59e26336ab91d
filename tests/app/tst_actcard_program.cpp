// The act's card and the review of a whole act through the real executable, as a user meets them:
// on a private X display (Xvfb) with openbox, the sample export, an old list starting with
// JKQX015's block and both options ticked in the settings file. The search typed with xdotool
// reaches JKQX015's row; « Copier la fiche » from the card's own menu puts the card on the
// clipboard (read back by this test's executable itself, run as a small X client); a double-click
// on the list's first line reviews JKQX015's whole block, so that the next double-click there
// reviews the act after it; the close writes both options back.

#include "testsupport.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

const QString kExecutable = QStringLiteral(VANTORI_EXECUTABLE);

// The old list: JKQX015's block, then JKQX426's row.
const QByteArray kOldList =
    "JKQX015\t\tExamen cytopathologique de contr\xF4le\t1\t0\t19,00\t19,00\t\t\t5-7\tATM\r\n"
    "\t\t\"Indication : selon les recommandations\n- aux anomalies\n\"\t\t\t\t\t\t\t\t\r\n"
    "\t\tEnvironnement : sur ce m\xEAme pr\xE9l\xE8vement\t\t\t\t\t\t\t\t\r\n"
    "JKQX426\t\tExamen cytopathologique en phase liquide\t1\t0\t17,00\t17,00\t\t\t7\tATM\r\n";

class TestActCardProgram : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcess m_xvfb;
    QProcess m_openbox;
    QProcess m_program;
    QProcessEnvironment m_env;
    QString m_window;

    QString run(const QString& program, const QStringList& arguments, int wait = 20000) {
        QProcess p;
        p.setProcessEnvironment(m_env);
        p.start(program, arguments);
        if (!p.waitForFinished(wait)) {
            p.kill();
            p.waitForFinished();
            return {};
        }
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    QString xdotool(const QStringList& arguments) { return run(u"xdotool"_s, arguments).trimmed(); }
    QString title() { return run(u"xdotool"_s, {u"getwindowname"_s, m_window}).chopped(1); }
    QString clipboard() {
        return run(QCoreApplication::applicationFilePath(), {u"--print-clipboard"_s});
    }
    // The window's inner size, from xdotool's "Geometry: WxH".
    QSize windowSize() {
        const QString out = xdotool({u"getwindowgeometry"_s, m_window});
        const QString geometry = out.section(u"Geometry: "_s, 1).section(u'\n', 0, 0);
        return {geometry.section(u'x', 0, 0).toInt(), geometry.section(u'x', 1, 1).toInt()};
    }
    void doubleClickAt(int x, int y) {
        xdotool({u"mousemove"_s, u"--window"_s, m_window, QString::number(x), QString::number(y),
                 u"click"_s, u"--repeat"_s, u"2"_s, u"--delay"_s, u"80"_s, u"1"_s});
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QVERIFY(QFile::copy(kExecutable, m_dir.filePath(u"vantori"_s)));
        QVERIFY(QFile::setPermissions(m_dir.filePath(u"vantori"_s),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(testsupport::writeBytes(m_dir.filePath(u"CCAM.TXT"_s),
                                        testsupport::readExample("CCAM.TXT")));
        QVERIFY(testsupport::writeBytes(m_dir.filePath(u"GYNECO.TXT"_s), kOldList));
        QVERIFY(testsupport::writeBytes(m_dir.filePath(u"vantori.INI"_s),
                                        "[OPTIONS]\r\nAUTOCLIP=0\r\nLIGNE=1\r\nFICHE=1\r\n"
                                        "REVUEACTE=1\r\n"));
        const QString runtime = m_dir.filePath(u"runtime"_s);
        QVERIFY(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        m_xvfb.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_xvfb.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1280x900x24"_s,
                                 u"-nolisten"_s, u"tcp"_s});
        QVERIFY2(m_xvfb.waitForStarted(), "Xvfb is missing (scripts/deps.sh test installs it)");
        QTRY_VERIFY_WITH_TIMEOUT(m_xvfb.canReadLine(), 20000);
        const QString display = u':' + QString::fromLatin1(m_xvfb.readLine()).trimmed();
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(u"DISPLAY"_s, display);
        m_env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        m_env.insert(u"XDG_RUNTIME_DIR"_s, runtime);
        m_env.insert(u"HOME"_s, m_dir.path());
        m_env.insert(u"XDG_CONFIG_HOME"_s, m_dir.filePath(u"config"_s));
        m_env.remove(u"WAYLAND_DISPLAY"_s);
        m_openbox.setProcessEnvironment(m_env);
        m_openbox.setProcessChannelMode(QProcess::ForwardedChannels);
        m_openbox.start(u"openbox"_s, {});
        QVERIFY2(m_openbox.waitForStarted(),
                 "openbox is missing (scripts/deps.sh test installs it)");
    }

    void cleanupTestCase() {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished();
        }
        m_openbox.kill();
        m_openbox.waitForFinished();
        m_xvfb.kill();
        m_xvfb.waitForFinished();
    }

    // Starts the program and finds its window. A window mapped while the manager is still
    // starting may stay unmanaged and unseen: that run is ended and the program started again.
    bool start() {
        for (int attempt = 0; attempt < 4; ++attempt) {
            m_program.setProcessEnvironment(m_env);
            m_program.setWorkingDirectory(m_dir.path());
            m_program.setProcessChannelMode(QProcess::ForwardedChannels);
            m_program.start(m_dir.filePath(u"vantori"_s), {});
            if (!m_program.waitForStarted())
                return false;
            QProcess search;
            search.setProcessEnvironment(m_env);
            search.start(u"xdotool"_s, {u"search"_s, u"--sync"_s, u"--onlyvisible"_s, u"--name"_s,
                                        u"^Vantori - Recherche CCAM"_s});
            if (search.waitForFinished(8000)) {
                m_window = QString::fromLatin1(search.readAllStandardOutput()).section(u'\n', 0, 0);
                if (!m_window.isEmpty())
                    return true;
            }
            search.kill();
            search.waitForFinished();
            m_program.kill();
            m_program.waitForFinished();
        }
        return false;
    }

    // The card as « Copier la fiche » from its own menu puts it on the clipboard, once it
    // starts with `title`: a right-click in the band above the status bar, Down, Enter.
    QString copiedCard(const QString& title) {
        const QSize size = windowSize();
        if (size.height() <= 300)
            return {};
        // A busy display may take the keys before the menu is up: the choice is made again.
        QString card;
        for (int attempt = 0; attempt < 5 && !card.startsWith(title); ++attempt) {
            xdotool({u"mousemove"_s, u"--window"_s, m_window, QString::number(size.width() / 2),
                     QString::number(size.height() - 19 - 60), u"click"_s, u"3"_s});
            QTest::qWait(300);
            xdotool({u"key"_s, u"Down"_s, u"Return"_s});
            if (QTest::qWaitFor([&] { return (card = clipboard()).startsWith(title); }, 2000))
                break;
        }
        return card;
    }

    void cardCopiedAndActReviewed() {
        QVERIFY(start());
        xdotool({u"windowactivate"_s, u"--sync"_s, m_window});

        // JKQX015's first two occurrences are in notes of JKQX027 and JKQX147: its row is the
        // third.
        xdotool({u"type"_s, u"--delay"_s, u"20"_s, u"JKQX015"_s});
        for (int i = 0; i < 3; ++i)
            xdotool({u"key"_s, u"Return"_s});
        QString card = copiedCard(u"JKQX015 "_s);
        QVERIFY2(card.startsWith(u"JKQX015 "_s), qPrintable(card));
        QVERIFY2(card.contains(u"Activité 1, phase 0\t23,00\u00A0€ (avant\u00A0: 19,00\u00A0€)\t"
                               u"23,00\u00A0€ (avant\u00A0: 19,00\u00A0€)\n"_s),
                 qPrintable(card));
        QVERIFY2(card.contains(u"\nIndication : selon les recommandations de bonnes pratiques"_s),
                 qPrintable(card));

        // BHNL001: each phase named beside its tariffs, the modifiers' meanings from the
        // appendix at the export's end.
        xdotool({u"key"_s, u"Escape"_s});
        xdotool({u"type"_s, u"--delay"_s, u"20"_s, u"BHNL001"_s});
        xdotool({u"key"_s, u"Return"_s});
        card = copiedCard(u"BHNL001 "_s);
        QVERIFY2(card.contains(u"\nActivité 1, phase 2\t125,40\u00A0€\t125,40\u00A0€\tPhase 2 : "
                               u"implantation sur la sclère"_s),
                 qPrintable(card));
        QVERIFY2(
            card.contains(u"\nActivité 4, phase 2\t83,60\u00A0€\t83,60\u00A0€\tanesthésie\n"_s),
            qPrintable(card));
        QVERIFY2(card.contains(u"\nSens des modificateurs\u00A0: A (Réalisation d'une anesthésie "
                               u"générale ou locorégionale chez un patient…), 7 (Majoration pour "
                               u"présence permanente du médecin anesthésiste durant…)"_s),
                 qPrintable(card));

        // The appendix's last modifier, at the export's end: its own card, no chapter.
        xdotool({u"key"_s, u"Escape"_s});
        // ASCII only: xdotool types an accented letter by remapping a key, which a busy display can
        // miss.
        xdotool({u"type"_s, u"--delay"_s, u"20"_s, u"rapie, niveau 4"_s});
        xdotool({u"key"_s, u"Return"_s});
        card = copiedCard(u"Modificateur W "_s);
        QVERIFY2(card.startsWith(u"Modificateur W Modificateur numérique pour radiothérapie, "
                                 u"niveau 4\n"_s),
                 qPrintable(card));
        QVERIFY2(card.contains(u"› 19.03 MODIFICATEURS › 19.03.04 Autres modificateurs\n"_s),
                 qPrintable(card));
        QVERIFY2(!card.contains(u"niveau 3"_s), qPrintable(card));

        // The old list's first line, a few pixels into the code: JKQX015's whole block goes;
        // the next double-click there meets JKQX426's row, not a note of JKQX015.
        doubleClickAt(20, 68);
        QTRY_VERIFY_WITH_TIMEOUT(title().startsWith(u"JKQX015\t"_s), 10000);
        QTest::qWait(400);
        doubleClickAt(20, 68);
        QTRY_VERIFY_WITH_TIMEOUT(title().startsWith(u"JKQX426\t"_s), 10000);

        for (int attempt = 0; attempt < 40 && m_program.state() != QProcess::NotRunning;
             ++attempt) {
            xdotool({u"windowactivate"_s, u"--sync"_s, m_window});
            xdotool({u"key"_s, u"alt+F4"_s});
            m_program.waitForFinished(500);
        }
        QCOMPARE(m_program.state(), QProcess::NotRunning);
        const QByteArray ini = testsupport::readBytes(m_dir.filePath(u"vantori.INI"_s));
        QVERIFY2(ini.contains("\r\nFICHE=1\r\n") && ini.contains("\r\nREVUEACTE=1\r\n"),
                 ini.constData());
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--print-clipboard") == 0) {
        // A small X client of the test's display: the clipboard's text on the standard output.
        int one = 1;
        QGuiApplication app(one, argv);
        std::fputs(QGuiApplication::clipboard()->text().toUtf8().constData(), stdout);
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestActCardProgram test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_actcard_program.moc"
