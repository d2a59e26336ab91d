// The real executable, unchanged, in each placement it is run from: its build or unpacked
// folder, a folder mounted read-only (so that it holds for root too), an installed tree, an
// ordinary user. Each run answers both start-up dialogs, changes an option and closes the
// window, then starts again: the settings file must lie where the placement says, hold what
// was chosen, and be the only file that appeared in the home, the configuration folder and the
// executable's folder. The program is driven offscreen by a Qt plugin that Qt loads into it
// (driver.cpp); its close is the window's own close request, which stores the settings.

#include "initext.h"
#include "realprogram.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <QRandomGenerator>

#include <unistd.h>

using namespace realprogram;

class TestRealProgram : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void firstRunAndRestart_data();
    void firstRunAndRestart();
    void killedDuringClose_data();
    void killedDuringClose();
    void closeRefused_data();
    void closeRefused();

private:
    bool m_mount = false;
    bool m_user = false;
};

void TestRealProgram::initTestCase() {
    m_mount = !testsupport::mountNamespace().isEmpty();
    m_user = ::geteuid() == 0 &&
             runToEnd(QStringLiteral("setpriv"),
                      {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                       QStringLiteral("--clear-groups"), QStringLiteral("true")}) == 0;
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

// Kept whole on purpose (about 100 lines): the user's two runs and the checks of what they
// left, in the order a user meets them.
void TestRealProgram::firstRunAndRestart() {
    QFETCH(Placement, placement);
    QFETCH(QString, executable);
    QFETCH(QString, settings);
    QFETCH(bool, xdg);
    const bool readOnly =
        placement == Placement::ReadOnly || placement == Placement::ReadOnlyWritableFile;
    if (readOnly && !m_mount)
        QSKIP("no read-only bind mount in a mount namespace here (unshare)");
    if (placement == Placement::OrdinaryUser && !m_user)
        QSKIP("no ordinary user here (needs root and setpriv)");

    Layout lay;
    QVERIFY(lay.make(placement, executable, xdg));
    const QDir base(lay.base());
    const QString& progFolder = lay.progFolder;
    const QString& program = lay.program;
    const QStringList& arguments = lay.arguments;
    const QProcessEnvironment& env = lay.env;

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
        // A copy kept from its read-only folder says in the status bar where its settings go.
        run.send(QStringLiteral("status"));
        QCOMPARE(run.next(),
                 QStringLiteral("status ") +
                     (readOnly ? QStringLiteral("Dossier du programme en lecture seule : réglages "
                                                "enregistrés dans ") +
                                     base.filePath(settings)
                               : QString()));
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

void TestRealProgram::killedDuringClose_data() {
    QTest::addColumn<Placement>("placement");
    QTest::addColumn<QString>("settings");
    QTest::newRow("dossier de l'exécutable inscriptible")
        << Placement::Writable << "prog/vantori.INI";
    QTest::newRow("dossier en lecture seule, fichier à côté inscriptible")
        << Placement::ReadOnlyWritableFile << "xdg/vantori/vantori.INI";
}

// Kept whole on purpose (about 75 lines): one loop of start, change, close request and kill,
// then the checks of the file that run left.
void TestRealProgram::killedDuringClose() {
    // The program is killed at a random moment of its close, after the window's close
    // request: every time, the settings file is whole, each entry old or new, and no more than
    // the last write's temporary file is left beside it.
    QFETCH(Placement, placement);
    QFETCH(QString, settings);
    if (placement == Placement::ReadOnlyWritableFile && !m_mount)
        QSKIP("no read-only bind mount in a mount namespace here (unshare)");
    Layout lay;
    QVERIFY(lay.make(placement, QStringLiteral("prog/vantori"), true));
    const QString file = lay.path(settings);
    QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
    const QByteArray ccam = QFile::encodeName(lay.path(QStringLiteral("data/CCAM.TXT")));
    const QByteArray gyneco = QFile::encodeName(lay.path(QStringLiteral("data/GYNECO.TXT")));
    QVERIFY(testsupport::writeBytes(
        file, "; à garder\r\n[AUTRE]\r\nCLE=valeur\r\n[OPTIONS]\r\nWORD=0\r\n[FICHIER]\r\nOUVRIR=" +
                  ccam + "\r\n[LISTE]\r\nOUVRIR=" + gyneco + "\r\n"));

    // How long a close takes here, from its request to the program's end: the kills fall
    // anywhere in that span.
    qint64 closeNs = 0;
    {
        Run run(lay.program, lay.arguments, lay.env, lay.path(QStringLiteral("cwd")));
        QCOMPARE(run.next(), optionsLine(false));
        run.send(QStringLiteral("close"));
        QCOMPARE(run.next(), QStringLiteral("closing"));
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(run.finish(), 0);
        closeNs = timer.nsecsElapsed();
    }
    QRandomGenerator random(20261221);
    constexpr int kRuns = 40;
    int killed = 0;
    int changed = 0; // runs whose kill fell after the option's write
    bool word = false;
    for (int i = 0; i < kRuns; ++i) {
        const QByteArray before = testsupport::readBytes(file);
        {
            Run run(lay.program, lay.arguments, lay.env, lay.path(QStringLiteral("cwd")));
            QCOMPARE(run.next(), optionsLine(word));
            run.send(QStringLiteral("click chk_word"));
            QCOMPARE(run.next(), optionsLine(!word));
            run.send(QStringLiteral("close"));
            QCOMPARE(run.next(), QStringLiteral("closing"));
            const qint64 delay = qint64(random.bounded(double(closeNs)));
            QElapsedTimer timer;
            timer.start();
            while (timer.nsecsElapsed() < delay) {
            }
            killed += run.kill();
        }
        const QByteArray bytes = testsupport::readBytes(file);
        QVERIFY2(bytes.startsWith("; à garder\r\n[AUTRE]\r\nCLE=valeur\r\n"),
                 qPrintable(QStringLiteral("run %1: %2").arg(i).arg(QString::fromUtf8(bytes))));
        QCOMPARE(iniRead(bytes, "FICHIER", "OUVRIR"), std::optional(ccam));
        QCOMPARE(iniRead(bytes, "LISTE", "OUVRIR"), std::optional(gyneco));
        const std::optional<QByteArray> stored = iniRead(bytes, "OPTIONS", "WORD");
        QVERIFY(stored == QByteArray("0") || stored == QByteArray("1"));
        changed += (*stored == "1") != word;
        word = *stored == "1";
        // Each write replaces the whole file: the bytes are those of one complete write.
        QVERIFY(bytes == before || bytes.size() >= before.size());
        QStringList left = testsupport::folderEntries(QFileInfo(file).absolutePath())
                               .filter(QRegularExpression(QStringLiteral("vantori-tmp$")));
        QVERIFY2(left.size() <= 1, qPrintable(left.join(u' ')));
    }
    qInfo("%d runs, %d killed before their end (a close takes %.1f ms), %d after the option's "
          "write; the file whole each time",
          kRuns, killed, double(closeNs) / 1e6, changed);
    QVERIFY(killed > 0 && changed > 0);
    if (placement == Placement::ReadOnlyWritableFile)
        QCOMPARE(testsupport::readBytes(lay.path(QStringLiteral("rw/vantori.INI"))), kSeed);
}

void TestRealProgram::closeRefused_data() {
    QTest::addColumn<QString>("mount");
    QTest::newRow("dossier de configuration monté en lecture seule") << "mount --bind -o ro %1 %1";
    QTest::newRow("disque plein")
        << "mount -t tmpfs -o size=64k vantori %1 && cp %2 %1/vantori.INI && "
           "{ dd if=/dev/zero of=%1/remplissage bs=4k 2>/dev/null || true; }";
}

void TestRealProgram::closeRefused() {
    // The executable in a read-only folder, its file beside it writable, its settings in the
    // configuration folder, which then refuses the close's writes: the close fails with the
    // message, the window stays, Quitter ends the program, and the old file is as it was.
    QFETCH(QString, mount);
    if (!m_mount)
        QSKIP("no read-only bind mount in a mount namespace here (unshare)");
    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    const QString old = scratch.filePath(QStringLiteral("old.INI"));
    const QString after = scratch.filePath(QStringLiteral("after.INI"));
    Layout lay;
    QVERIFY(lay.make(Placement::ReadOnlyWritableFile, QStringLiteral("prog/vantori"), true));
    const QString folder = lay.path(QStringLiteral("xdg/vantori"));
    QVERIFY(QDir().mkpath(folder));
    const QByteArray bytes =
        "; à garder\r\n[OPTIONS]\r\nWORD=0\r\n[FICHIER]\r\nOUVRIR=" +
        QFile::encodeName(lay.path(QStringLiteral("data/CCAM.TXT"))) +
        "\r\n[LISTE]\r\nOUVRIR=" + QFile::encodeName(lay.path(QStringLiteral("data/GYNECO.TXT"))) +
        "\r\n";
    QVERIFY(testsupport::writeBytes(folder + QStringLiteral("/vantori.INI"), bytes));
    QVERIFY(testsupport::writeBytes(old, bytes));
    // The refusal holds in the program's mount namespace alone: the file is copied out of it
    // once the program has ended.
    lay.makeCommand(Placement::ReadOnlyWritableFile,
                    {QString(mount)
                         .replace(QStringLiteral("%1"), quoted(folder))
                         .replace(QStringLiteral("%2"), quoted(old))},
                    QStringLiteral("cp %1/vantori.INI %2").arg(quoted(folder), quoted(after)));

    Run run(lay.program, lay.arguments, lay.env, lay.path(QStringLiteral("cwd")));
    QCOMPARE(run.next(), optionsLine(false));
    run.send(QStringLiteral("click chk_word"));
    QCOMPARE(run.next(), optionsLine(true));
    run.send(QStringLiteral("close"));
    QCOMPARE(run.next(), QStringLiteral("closing"));
    QCOMPARE(run.next(), QStringLiteral("box Impossible d'écrire dans ") + folder +
                             QStringLiteral("/vantori.INI."));
    run.send(QStringLiteral("ok"));
    QCOMPARE(run.next(), optionsLine(true));
    run.send(QStringLiteral("trigger Quitter"));
    QCOMPARE(run.finish(), 0);
    QCOMPARE(testsupport::readBytes(after), bytes);
    QCOMPARE(testsupport::readBytes(lay.path(QStringLiteral("rw/vantori.INI"))), kSeed);
}

QTEST_GUILESS_MAIN(TestRealProgram)
#include "tst_real_program.moc"
