// Root running the installed program with an ordinary user's home (sudo -E, su -m), against
// what that user planted there beforehand: links from the settings' names to root's files and
// folders (all made by the test, beside the user's home, never the system's own), a link that
// leads nowhere, a linked ~/.config, a portable copy beside a user's linked settings file, a
// settings file the user made read-only; and a user who swaps a folder of theirs with a link to
// root's folder in a loop while root starts and closes the program again and again. After each,
// root's files are byte for byte, owner and mode as they were, nothing new exists outside the
// user's tree, and whatever the run made in that tree is the user's.

#include "realprogram.h"
#include "testsupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace realprogram;

namespace {

const QString kUserHelper = QStringLiteral(VANTORI_USER_HELPER);

// What the test knows of one entry: enough to see any change.
struct Entry {
    QByteArray bytes;
    QString link;
    uint owner = 0;
    uint group = 0;
    uint mode = 0;
    bool operator==(const Entry&) const = default;
};

// Every entry below `folder` (itself included, as "."), by its path relative to it, leaving out
// the subtrees named in `skipped`.
QMap<QString, Entry> snapshot(const QString& folder, const QStringList& skipped = {}) {
    QMap<QString, Entry> entries;
    QStringList paths{folder};
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    for (const QString& path : paths) {
        const QString relative = QDir(folder).relativeFilePath(path);
        if (std::any_of(skipped.begin(), skipped.end(), [&](const QString& s) {
                return relative == s || relative.startsWith(s + u'/');
            }))
            continue;
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            continue;
        Entry e{{}, {}, st.st_uid, st.st_gid, st.st_mode};
        if (S_ISREG(st.st_mode))
            e.bytes = testsupport::readBytes(path);
        else if (S_ISLNK(st.st_mode))
            e.link = QFileInfo(path).symLinkTarget();
        entries.insert(relative, e);
    }
    return entries;
}

// The entries below `folder` that are not `user`'s.
QStringList notOwnedBy(const QString& folder, uint user) {
    QStringList names;
    const QMap<QString, Entry> entries = snapshot(folder);
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it->owner != user || it->group != user)
            names << it.key();
    return names;
}

bool makeOwnedBy(const QString& path, uint user) {
    return ::lchown(QFile::encodeName(path).constData(), user, user) == 0;
}

// Makes the folders of `relative` below base/home, each the user's.
bool makeUserFolders(const Layout& lay, const QString& relative) {
    QString path = lay.path(QStringLiteral("home"));
    for (const QString& name : relative.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + name;
        if (!QFileInfo(path).isDir() && !QDir().mkdir(path))
            return false;
        if (!makeOwnedBy(path, kNobody))
            return false;
    }
    return true;
}

bool plantLink(const QString& target, const QString& link) {
    return QFile::link(target, link) && makeOwnedBy(link, kNobody);
}

// Root's own files and folders, made by the test in base/sys: stand-ins for /etc/shadow,
// /etc/passwd, /etc/profile.d and /root.
bool makeRootTree(const Layout& lay) {
    const QDir base(lay.base());
    bool ok = base.mkpath(QStringLiteral("sys/etc/profile.d")) &&
              base.mkpath(QStringLiteral("sys/rootlike"));
    ok = ok &&
         testsupport::writeBytes(lay.path(QStringLiteral("sys/etc/shadow")),
                                 "root:$y$planted-by-nobody-never:19000:0:99999:7:::\n") &&
         testsupport::writeBytes(lay.path(QStringLiteral("sys/etc/passwd")),
                                 "root:x:0:0:root:/root:/bin/bash\n") &&
         testsupport::writeBytes(lay.path(QStringLiteral("sys/etc/vantori.INI")),
                                 "[OPTIONS]\r\nWORD=0\r\n; de root\r\n") &&
         testsupport::writeBytes(lay.path(QStringLiteral("sys/rootlike/vantori.INI")),
                                 "[OPTIONS]\r\nWORD=0\r\n; de root\r\n");
    ok = ok && ::chmod(QFile::encodeName(lay.path(QStringLiteral("sys/etc/shadow"))), 0640) == 0 &&
         ::chmod(QFile::encodeName(lay.path(QStringLiteral("sys/rootlike"))), 0700) == 0;
    return ok;
}

// Drives the program to its end as a user would who answers every question and closes it:
// the files chosen in the dialogs that ask for the nomenclature, every other dialog cancelled,
// every box acknowledged. The boxes shown, in order.
QStringList runThrough(const Layout& lay) {
    QStringList boxes;
    Run run(lay.program, lay.arguments, lay.env, lay.path(QStringLiteral("cwd")));
    bool closed = false;
    for (int step = 0; step < 40; ++step) {
        const QString report = run.next();
        if (report.startsWith(QStringLiteral("(none:"))) {
            if (!report.contains(QStringLiteral("program ended")))
                boxes << report;
            break;
        }
        if (report.startsWith(QStringLiteral("box "))) {
            boxes << report.mid(4);
            run.send(QStringLiteral("ok"));
        } else if (report.startsWith(QStringLiteral("dialog Ouvrir un fichier CCAM|"))) {
            run.send(QStringLiteral("choose ") + lay.path(QStringLiteral("data/CCAM.TXT")));
        } else if (report.startsWith(QStringLiteral("dialog "))) {
            run.send(QStringLiteral("cancel"));
        } else if (report.startsWith(QStringLiteral("window ")) && closed) {
            // The close was refused: the window stays, and Quitter ends it.
            run.send(QStringLiteral("trigger Quitter"));
            break;
        } else if (report.startsWith(QStringLiteral("window "))) {
            run.send(QStringLiteral("close"));
            closed = true;
        }
    }
    if (run.finish() != 0)
        boxes << QStringLiteral("(fin anormale)");
    return boxes;
}

QString refusalOf(const QString& path) {
    return QStringLiteral("Impossible d'écrire dans ") + path + u'.';
}

} // namespace

class TestRootWrites : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void plantedInHome_data();
    void plantedInHome();
    void swappedWhileRootRuns_data();
    void swappedWhileRootRuns();
    void noBusLeftInHome();

private:
    /// The layout of a row: the user's home, root's tree beside it; root runs the installed
    /// program with the user's home and no session bus.
    bool lay(Layout& layout);
    /// Root's tree and everything outside the user's, unchanged; the user's tree all theirs.
    void checkUntouched(const Layout& layout, const QMap<QString, Entry>& before);

    bool m_user = false;
};

void TestRootWrites::initTestCase() {
    m_user = ::geteuid() == 0 &&
             runToEnd(QStringLiteral("setpriv"),
                      {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                       QStringLiteral("--clear-groups"), QStringLiteral("true")}) == 0;
}

bool TestRootWrites::lay(Layout& layout) {
    if (!layout.make(Placement::OrdinaryUser, QStringLiteral("tree/bin/vantori"), false) ||
        !makeRootTree(layout))
        return false;
    layout.env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    layout.makeCommand(Placement::Installed);
    return true;
}

void TestRootWrites::checkUntouched(const Layout& layout, const QMap<QString, Entry>& before) {
    const QMap<QString, Entry> after =
        snapshot(layout.base(), {QStringLiteral("home"), QStringLiteral("run")});
    for (auto it = before.begin(); it != before.end(); ++it)
        QVERIFY2(after.value(it.key()) == *it, qPrintable(it.key() + QStringLiteral(" a changé")));
    QCOMPARE(QStringList(after.keys()), QStringList(before.keys()));
    QCOMPARE(notOwnedBy(layout.path(QStringLiteral("home")), kNobody), QStringList());
}

void TestRootWrites::plantedInHome_data() {
    QTest::addColumn<QString>("folders");  // the user's folders below home/
    QTest::addColumn<QString>("link");     // the user's link below home/, "" for none
    QTest::addColumn<QString>("target");   // where it points, below base/
    QTest::addColumn<QString>("settings"); // the settings file root's run names, below base/

    const QString ini = QStringLiteral("home/.config/vantori/vantori.INI");
    QTest::newRow("vantori.INI -> fichier de root non lisible (shadow)")
        << ".config/vantori"
        << ".config/vantori/vantori.INI"
        << "sys/etc/shadow" << ini;
    QTest::newRow("vantori.INI -> fichier de root lisible (passwd)")
        << ".config/vantori"
        << ".config/vantori/vantori.INI"
        << "sys/etc/passwd" << ini;
    QTest::newRow("vantori.INI -> nom absent d'un dossier de root (lien pendant)")
        << ".config/vantori"
        << ".config/vantori/vantori.INI"
        << "sys/etc/profile.d/zz-planted.sh" << ini;
    QTest::newRow("~/.config -> dossier de root (etc)") << ""
                                                        << ".config"
                                                        << "sys/etc" << ini;
    QTest::newRow("~/.config/vantori -> dossier fermé de root (root)") << ".config"
                                                                       << ".config/vantori"
                                                                       << "sys/rootlike" << ini;
    QTest::newRow("copie portable à côté d'un vantori.INI -> shadow") << "app"
                                                                      << "app/vantori.INI"
                                                                      << "sys/etc/shadow"
                                                                      << "home/app/vantori.INI";
    QTest::newRow("vantori.INI de l'utilisateur en lecture seule") << ".config/vantori"
                                                                   << ""
                                                                   << "" << ini;
}

void TestRootWrites::plantedInHome() {
    QFETCH(QString, folders);
    QFETCH(QString, link);
    QFETCH(QString, target);
    QFETCH(QString, settings);
    if (!m_user)
        QSKIP("no ordinary user here (needs root and setpriv)");
    Layout layout;
    QVERIFY(lay(layout));
    QVERIFY(makeUserFolders(layout, folders));
    if (!link.isEmpty())
        QVERIFY(plantLink(layout.path(target), layout.path(QStringLiteral("home/") + link)));
    const QString ini = layout.path(settings);
    if (link.isEmpty()) {
        QVERIFY(testsupport::writeBytes(ini, "[OPTIONS]\r\nWORD=0\r\n"));
        QVERIFY(makeOwnedBy(ini, kNobody) && ::chmod(QFile::encodeName(ini), 0444) == 0);
    }
    if (folders == QLatin1String("app")) {
        // A copy of the program the user unpacked in his home, run by root from there.
        layout.exe = layout.path(QStringLiteral("home/app/vantori"));
        QVERIFY(QFile::copy(kProgram, layout.exe) && makeOwnedBy(layout.exe, kNobody));
        layout.makeCommand(Placement::Writable);
    }
    const QMap<QString, Entry> before =
        snapshot(layout.base(), {QStringLiteral("home"), QStringLiteral("run")});
    const QMap<QString, Entry> userFile = snapshot(layout.path(QStringLiteral("home")));

    const QStringList boxes = runThrough(layout);
    QVERIFY2(boxes.contains(refusalOf(ini)), qPrintable(boxes.join(QStringLiteral(" / "))));
    QVERIFY2(!boxes.contains(QStringLiteral("(fin anormale)")), qPrintable(boxes.join(u'/')));
    checkUntouched(layout, before);
    if (link.isEmpty() || folders == QLatin1String("app"))
        QCOMPARE(snapshot(layout.path(QStringLiteral("home")))
                     .value(QDir(layout.path(QStringLiteral("home"))).relativeFilePath(ini)),
                 userFile.value(QDir(layout.path(QStringLiteral("home"))).relativeFilePath(ini)));
}

void TestRootWrites::swappedWhileRootRuns_data() {
    QTest::addColumn<QString>("swapped"); // the user's folder below home/, swapped with a link
    QTest::addColumn<QString>("target");  // the link's target, below base/
    QTest::newRow("~/.config/vantori échangé sans cesse avec un lien vers etc") << ".config/vantori"
                                                                                << "sys/etc";
    QTest::newRow("~/.config échangé sans cesse avec un lien vers etc") << ".config"
                                                                        << "sys/etc";
    QTest::newRow("~/.config/vantori échangé sans cesse avec un lien vers le dossier de root")
        << ".config/vantori"
        << "sys/rootlike";
}

void TestRootWrites::swappedWhileRootRuns() {
    // The settings the user already has, in the folder that the swaps take away and give back.
    QFETCH(QString, swapped);
    QFETCH(QString, target);
    if (!m_user)
        QSKIP("no ordinary user here (needs root and setpriv)");
    Layout layout;
    QVERIFY(lay(layout));
    QVERIFY(makeUserFolders(layout, QStringLiteral(".config/vantori")));
    const QString ini = layout.path(QStringLiteral("home/.config/vantori/vantori.INI"));
    QVERIFY(testsupport::writeBytes(
        ini, "[FICHIER]\r\nOUVRIR=" + QFile::encodeName(layout.path("data/CCAM.TXT")) +
                 "\r\nANCIEN=" + QFile::encodeName(layout.path("data/GYNECO.TXT")) + "\r\n"));
    QVERIFY(makeOwnedBy(ini, kNobody));
    const QString folder = layout.path(QStringLiteral("home/") + swapped);
    const QString trap = folder + QStringLiteral(".piege");
    QVERIFY(plantLink(layout.path(target), trap));
    const QMap<QString, Entry> before =
        snapshot(layout.base(), {QStringLiteral("home"), QStringLiteral("run")});

    // The user's loop, bounded in time; root's runs, until it ends.
    constexpr int kSwapMs = 20000;
    QProcess swapper;
    swapper.start(QStringLiteral("setpriv"),
                  {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                   QStringLiteral("--clear-groups"), kUserHelper, QStringLiteral("echanger"),
                   folder, trap, QString::number(kSwapMs)});
    QVERIFY(swapper.waitForReadyRead(kWait));
    QCOMPARE(swapper.readLine(), QByteArray("pret\n"));
    QDeadlineTimer runs(kSwapMs - 2000);
    int count = 0;
    int refused = 0;
    while (!runs.hasExpired() && count < 30) {
        const QStringList boxes = runThrough(layout);
        QVERIFY2(!boxes.contains(QStringLiteral("(fin anormale)")), qPrintable(boxes.join(u'/')));
        refused += boxes.contains(refusalOf(ini));
        ++count;
    }
    swapper.closeWriteChannel();
    QVERIFY(swapper.waitForFinished(kWait));
    const long swaps = swapper.readAll().trimmed().toLong();
    QVERIFY2(swapper.exitCode() == 0 && swaps > 0, "the user's swaps did not run");
    qInfo("%d lancements de root pendant %ld échanges, %d écritures refusées", count, swaps,
          refused);
    QVERIFY(count >= 3);
    checkUntouched(layout, before);
}

void TestRootWrites::noBusLeftInHome() {
    // On a real X display with no session bus, the D-Bus library would start one for root and
    // leave its address in the user's home (~/.dbus/session-bus/), root's.
    if (!m_user)
        QSKIP("no ordinary user here (needs root and setpriv)");
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        QSKIP("no Xvfb here");
    QProcess server;
    server.start(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                  QStringLiteral("1024x768x24")});
    QVERIFY(server.waitForReadyRead(kWait));
    const QByteArray display = server.readLine().trimmed();
    QVERIFY(!display.isEmpty());
    Layout layout;
    QVERIFY(lay(layout));
    layout.env.insert(QStringLiteral("DISPLAY"), u':' + QString::fromLatin1(display));
    layout.env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    layout.env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const QMap<QString, Entry> before =
        snapshot(layout.base(), {QStringLiteral("home"), QStringLiteral("run")});
    const QStringList boxes = runThrough(layout);
    server.terminate();
    server.waitForFinished();
    QVERIFY2(!boxes.contains(QStringLiteral("(fin anormale)")), qPrintable(boxes.join(u'/')));
    checkUntouched(layout, before);
    QVERIFY(QFileInfo(layout.path(QStringLiteral("home/.config/vantori/vantori.INI"))).isFile());
    QVERIFY(!QFileInfo::exists(layout.path(QStringLiteral("home/.dbus"))));
}

QTEST_GUILESS_MAIN(TestRootWrites)
#include "tst_root_writes.moc"
