// The settings store shared and in trouble: the default file, other processes writing the same
// file, stale and held locks, failed writes, a full disk, symbolic links, read-only places,
// another user's file, hard links and what dead writers left.

#include "inifiletest.h"

#ifndef _WIN32
#include <unistd.h>
#endif

using namespace inifiletest;

class TestIniFileSharing : public QObject {
    Q_OBJECT

private slots:
    void defaultFile();
    void twoProcesses();
    void abandonedLock();
    void heldLock();
    void writeFailure_data();
    void writeFailure();
    void diskFull();
    void symbolicLink_data();
    void symbolicLink();
    void readOnlyFile();
    void readOnlyFolder();
    void heldOpen();
    void fileKeptAsItIs_data();
    void fileKeptAsItIs();
};

void TestIniFileSharing::defaultFile() {
    // A copy of the helper, named with two dots, in a folder of its own: its settings file and
    // its section come from its own name, with or without an application object.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString place = QFileInfo(folder.path()).canonicalFilePath();
    const QString program = place + QStringLiteral("/mon.prog.bin");
    QVERIFY(QFile::copy(kIniHelper, program));

    QProcess paths;
    paths.start(program, {QStringLiteral("chemins")});
    QVERIFY(paths.waitForFinished(60000));
    QCOMPARE(paths.exitCode(), 0);
    const QString ini = place + QStringLiteral("/mon.prog.INI");
    QCOMPARE(QString::fromUtf8(paths.readAllStandardOutput()).split(u'\n'),
             QStringList({ini, "mon.prog", ini, "mon.prog", ""}));
    QVERIFY(!QFile::exists(ini));

    QProcess position;
    position.start(program, {QStringLiteral("position"), "-4", "-4", "1288", "1002"});
    QVERIFY(position.waitForFinished(60000));
    QCOMPARE(position.exitCode(), 0);
    QCOMPARE(position.readAllStandardOutput(), QByteArray("-4:-4:1288:1002\n"));
    QCOMPARE(testsupport::readBytes(ini), QByteArray("[mon.prog]\r\nPOSITION=-4:-4:1288:1002\r\n"));

    // This test binary: the same rules on its own path.
    const QString self = QCoreApplication::applicationFilePath();
    QCOMPARE(FichierINI(), self.left(self.lastIndexOf(u'/') + 1) + NomProgramme() + ".INI");
    QCOMPARE(NomProgramme(), QStringLiteral("tst_inifile_sharing"));
}

void TestIniFileSharing::twoProcesses() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("partage.INI"));
    const int n = 150;

    // Both copies start together on a file that does not exist yet.
    QProcess a;
    QProcess b;
    a.start(kIniHelper, {"ecrire", path, "PARTAGE", "A", QString::number(n)});
    b.start(kIniHelper, {"ecrire", path, "PARTAGE", "B", QString::number(n)});
    QVERIFY(a.waitForStarted());
    QVERIFY(b.waitForStarted());
    // QProcess sends written data only while one waits on that process: send both first.
    a.write("go\n");
    b.write("go\n");
    QVERIFY(a.waitForBytesWritten());
    QVERIFY(b.waitForBytesWritten());
    a.closeWriteChannel();
    b.closeWriteChannel();
    QVERIFY(a.waitForFinished(300000));
    QVERIFY(b.waitForFinished(300000));
    QCOMPARE(a.exitCode(), 0);
    QCOMPARE(b.exitCode(), 0);

    const QString section = QStringLiteral("PARTAGE");
    for (const QString& prefixe : {QStringLiteral("A"), QStringLiteral("B")}) {
        for (int i = 0; i < n; ++i) {
            const QString key = prefixe + QString::number(i);
            QCOMPARE(LireINI(section, key, QStringLiteral("perdue"), path), key);
        }
    }
    const QString last = LireINI(section, QStringLiteral("DERNIER"), QString(), path);
    QVERIFY2(last == QStringLiteral("A%1").arg(n - 1) || last == QStringLiteral("B%1").arg(n - 1),
             qPrintable(last));
    QCOMPARE(testsupport::readBytes(path).count("[PARTAGE]"), 1);
    QCOMPARE(testsupport::folderEntries(folder.path()), QStringList{QStringLiteral("partage.INI")});
}

void TestIniFileSharing::abandonedLock() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("reglages.INI"));
    const QString lock = path + QStringLiteral(".lock");

    QProcess owner;
    owner.start(kIniHelper, {"verrou", path});
    QVERIFY(owner.waitForReadyRead(60000));
    QCOMPARE(owner.readLine(), QByteArray("pris\n"));
    owner.kill();
    QVERIFY(owner.waitForFinished(60000));

    // The lock's holder is dead: the write goes through at once, and no lock file stays.
    QCOMPARE(raisedMessage([&] {
                 EcrireINI(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"), path);
             }),
             std::optional<QString>());
    QCOMPARE(testsupport::readBytes(path), QByteArray("[S]\r\nK=v\r\n"));
    QVERIFY(!QFile::exists(lock));
}

void TestIniFileSharing::heldLock() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("reglages.INI"));
    const QByteArray before("[S]\r\nK=ancien\r\n");
    QVERIFY(testsupport::writeBytes(path, before));

    QProcess owner;
    owner.start(kIniHelper, {"verrou", path});
    QVERIFY(owner.waitForReadyRead(60000));
    QCOMPARE(owner.readLine(), QByteArray("pris\n"));

    // A copy that keeps the lock makes the write fail after a bounded wait.
    QElapsedTimer duration;
    duration.start();
    QCOMPARE(raisedMessage([&] {
                 EcrireINI(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("nouveau"),
                           path);
             }),
             std::optional(writeMessage(path)));
    QVERIFY2(duration.elapsed() < 20000, qPrintable(QString::number(duration.elapsed())));
    QCOMPARE(testsupport::readBytes(path), before);

    owner.closeWriteChannel();
    QVERIFY(owner.waitForFinished(60000));
    QCOMPARE(owner.exitCode(), 0);
    EcrireINI(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("nouveau"), path);
    QCOMPARE(testsupport::readBytes(path), QByteArray("[S]\r\nK=nouveau\r\n"));
}

void TestIniFileSharing::writeFailure_data() {
    QTest::addColumn<QString>("preparation");
    QTest::addColumn<QString>("name");

    QTest::newRow("dossier parent qui est un fichier") << "fichier plein.txt"
                                                       << "plein.txt/reglages.INI";
    QTest::newRow("dossier à la place du fichier") << "dossier reglages.INI"
                                                   << "reglages.INI";
    QTest::newRow("dossier parent absent") << ""
                                           << "absent/reglages.INI";
}

void TestIniFileSharing::writeFailure() {
    QFETCH(QString, preparation);
    QFETCH(QString, name);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QByteArray old("[S]\r\nK=ancien\r\n");
    if (preparation.startsWith(QStringLiteral("fichier "))) {
        QVERIFY(testsupport::writeBytes(folder.filePath(preparation.mid(8)), old));
    } else if (preparation.startsWith(QStringLiteral("dossier "))) {
        QVERIFY(QDir().mkdir(folder.filePath(preparation.mid(8))));
        QVERIFY(testsupport::writeBytes(
            folder.filePath(preparation.mid(8) + QStringLiteral("/dedans.txt")), old));
    }
    const QStringList before = testsupport::folderEntries(folder.path());
    const QString path = folder.filePath(name);

    QCOMPARE(raisedMessage([&] {
                 EcrireINI(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"), path);
             }),
             std::optional(writeMessage(path)));
    QCOMPARE(testsupport::folderEntries(folder.path()), before);
    if (preparation.startsWith(QStringLiteral("fichier ")))
        QCOMPARE(testsupport::readBytes(folder.filePath(preparation.mid(8))), old);
    if (preparation.startsWith(QStringLiteral("dossier "))) {
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(testsupport::readBytes(path + QStringLiteral("/dedans.txt")), old);
    }
}

void TestIniFileSharing::diskFull() {
    // The helper writes under a file-size limit, which fails like a full disk, root or not.
#ifdef _WIN32
    QSKIP("Windows: a file-size limit plays the full disk, and Windows has none");
#endif
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("reglages.INI"));
    const QByteArray old = "[S]\r\nK=ancien\r\n; " + QByteArray(200, '-') + "\r\n";
    QVERIFY(testsupport::writeBytes(path, old));

    QProcess writer;
    writer.start(kIniHelper, {"limite", "1024", path, "S", "K", QString(4000, u'v')});
    QVERIFY(writer.waitForFinished(60000));
    QCOMPARE(writer.exitCode(), 2);
    QCOMPARE(QString::fromUtf8(writer.readAllStandardOutput()), writeMessage(path) + u'\n');
    QCOMPARE(testsupport::readBytes(path), old);
    QCOMPARE(testsupport::folderEntries(folder.path()),
             QStringList{QStringLiteral("reglages.INI")});
}

void TestIniFileSharing::symbolicLink_data() {
    QTest::addColumn<QStringList>("chain");
    QTest::addColumn<bool>("absolute");
    QTest::addColumn<bool>("targetExists");

    // chaine[0] is the settings path; each element links to the next; the last is the file.
    QTest::newRow("lien relatif") << QStringList{"reglages.INI", "vrai.INI"} << false << true;
    QTest::newRow("lien absolu") << QStringList{"reglages.INI", "vrai.INI"} << true << true;
    QTest::newRow("lien vers un sous-dossier")
        << QStringList{"reglages.INI", "sous/vrai.INI"} << false << true;
    QTest::newRow("chaîne de deux liens")
        << QStringList{"reglages.INI", "lien2", "vrai.INI"} << false << true;
    QTest::newRow("lien vers un fichier absent")
        << QStringList{"reglages.INI", "vrai.INI"} << false << false;
}

void TestIniFileSharing::symbolicLink() {
#ifdef _WIN32
    QSKIP("Windows: QFile::link makes shortcuts (.lnk), which are no links for the system");
#endif
    QFETCH(QStringList, chain);
    QFETCH(bool, absolute);
    QFETCH(bool, targetExists);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QVERIFY(QDir().mkdir(folder.filePath(QStringLiteral("sous"))));
    const QString truthy = folder.filePath(chain.last());
    if (targetExists)
        QVERIFY(testsupport::writeBytes(truthy, "[S]\r\nA=1\r\n"));
    QStringList targets;
    for (qsizetype i = 0; i + 1 < chain.size(); ++i) {
        const QString target = absolute ? folder.filePath(chain[i + 1]) : chain[i + 1];
        QVERIFY(QFile::link(target, folder.filePath(chain[i])));
        targets << QFileInfo(folder.filePath(chain[i])).symLinkTarget();
    }
    const QString path = folder.filePath(chain.first());

    EcrireINI(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"), path);
    for (qsizetype i = 0; i + 1 < chain.size(); ++i) {
        const QFileInfo link(folder.filePath(chain[i]));
        QVERIFY2(link.isSymLink(), qPrintable(chain[i]));
        QCOMPARE(link.symLinkTarget(), targets[i]);
    }
    QCOMPARE(testsupport::readBytes(truthy),
             targetExists ? QByteArray("[S]\r\nA=1\r\nK=v\r\n") : QByteArray("[S]\r\nK=v\r\n"));
    QCOMPARE(LireINI(QStringLiteral("S"), QStringLiteral("K"), QString(), path),
             QStringLiteral("v"));
}

void TestIniFileSharing::readOnlyFile() {
    // Refused by the file's mode, for root too, who may write it all the same.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("reglages.INI"));
    const QByteArray old("[S]\r\nK=ancien\r\n");
    QVERIFY(testsupport::writeBytes(path, old));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));

    QCOMPARE(raisedMessage([&] {
                 EcrireINI(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"), path);
             }),
             std::optional(writeMessage(path)));
    QCOMPARE(testsupport::readBytes(path), old);
    QCOMPARE(testsupport::folderEntries(folder.path()),
             QStringList{QStringLiteral("reglages.INI")});
}

void TestIniFileSharing::readOnlyFolder() {
#ifdef _WIN32
    QSKIP("Windows: a folder's read-only attribute refuses no write (see heldOpen)");
#endif
    if (isRoot())
        VANTORI_SKIP_AS_ROOT("root may write in a read-only folder");
    // Neither a temporary file nor a lock file can be made: the write fails, and the file, which
    // an in-place rewrite would leave cut by a kill or a full disk, stays as it was.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("reglages.INI"));
    QVERIFY(testsupport::writeBytes(path, "[S]\r\nK=ancien\r\n"));
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner;
    QVERIFY(QFile::setPermissions(folder.path(), readOnly));

    const auto error = raisedMessage(
        [&] { EcrireINI(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"), path); });
    const auto missingError = raisedMessage([&] {
        EcrireINI(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"),
                  folder.filePath("absent.INI"));
    });
    const QByteArray after = testsupport::readBytes(path);
    const QStringList content = testsupport::folderEntries(folder.path());
    QVERIFY(QFile::setPermissions(folder.path(), readOnly | QFile::WriteOwner));

    QCOMPARE(error, std::optional(writeMessage(path)));
    QCOMPARE(after, QByteArray("[S]\r\nK=ancien\r\n"));
    QCOMPARE(missingError, std::optional(writeMessage(folder.filePath("absent.INI"))));
    QCOMPARE(content, QStringList{QStringLiteral("reglages.INI")});
}

void TestIniFileSharing::heldOpen() {
    // Another program holds the settings file open. Windows refuses to replace it: the write
    // fails and the file stays whole. Unix replaces the name: the holder keeps the old file,
    // whole, and the name gives the new one.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("reglages.INI"));
    const QByteArray old("[S]\r\nK=ancien\r\n");
    QVERIFY(testsupport::writeBytes(path, old));
    QProcess tenant;
    tenant.start(kIniHelper, {QStringLiteral("tenir"), path});
    QVERIFY(tenant.waitForStarted());
    QVERIFY(tenant.waitForReadyRead(60000));
    QCOMPARE(tenant.readLine().trimmed(), QByteArray("ouvert"));

    const auto error = raisedMessage(
        [&] { EcrireINI(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"), path); });
    const QByteArray after = testsupport::readBytes(path);
    tenant.write("go\n");
    tenant.closeWriteChannel();
    QVERIFY(tenant.waitForFinished(60000));
    QCOMPARE(tenant.exitCode(), 0);
    QCOMPARE(tenant.readAllStandardOutput().trimmed(), old.trimmed());
#ifdef _WIN32
    QCOMPARE(error, std::optional(writeMessage(path)));
    QCOMPARE(after, old);
#else
    QCOMPARE(error, std::optional<QString>());
    QCOMPARE(after, QByteArray("[S]\r\nK=v\r\n"));
#endif
    QCOMPARE(testsupport::folderEntries(folder.path()),
             QStringList{QStringLiteral("reglages.INI")});
}

void TestIniFileSharing::fileKeptAsItIs_data() {
    QTest::addColumn<QString>("cases");
    QTest::newRow("fichier d'un autre utilisateur écrit par root : propriétaire et droits gardés")
        << "autre-proprietaire";
    QTest::newRow("second lien dur : écriture refusée, les deux noms intacts") << "lien-dur";
    QTest::newRow("restes d'écrivains morts retirés, fichiers de l'utilisateur gardés") << "restes";
}

// Kept whole on purpose (about 75 lines): three short cases on the same file, one per row, each
// laid out and checked in its own branch.
void TestIniFileSharing::fileKeptAsItIs() {
    QFETCH(QString, cases);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("VANTORI.INI"));
    const QByteArray old("; à garder\r\n[S]\r\nK=ancien\r\n");
    QVERIFY(testsupport::writeBytes(path, old));
    const auto write = [&] {
        return raisedMessage([&] {
            EcrireINI(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"), path);
        });
    };
    const QByteArray updated("; à garder\r\n[S]\r\nK=v\r\n");

    if (cases == QLatin1String("autre-proprietaire")) {
#ifdef _WIN32
        QSKIP("Windows: Unix owners and modes; Windows files have access lists instead");
#else
        if (!isRoot())
            QSKIP("only root may write another user's file");
        // A user's folder and file; one write by root must leave them that user's.
        constexpr uint nobody = 65534;
        QVERIFY(::chown(QFile::encodeName(folder.path()).constData(), nobody, nobody) == 0);
        QVERIFY(::chown(QFile::encodeName(path).constData(), nobody, nobody) == 0);
        QVERIFY(
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QCOMPARE(write(), std::optional<QString>());
        QCOMPARE(testsupport::readBytes(path), updated);
        const QFileInfo info(path);
        QCOMPARE(info.ownerId(), nobody);
        QCOMPARE(info.groupId(), nobody);
        QCOMPARE(info.permissions() & QFile::Permissions(0x7077),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        // ...so that the user's own writes still go through.
        QProcess user;
        user.start(QStringLiteral("setpriv"),
                   {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                    QStringLiteral("--clear-groups"), kIniHelper, QStringLiteral("ecrire"), path,
                    QStringLiteral("S"), QStringLiteral("U"), QStringLiteral("1")});
        QVERIFY(user.waitForStarted());
        user.write("go\n");
        user.closeWriteChannel();
        QVERIFY(user.waitForFinished(60000));
        QCOMPARE(user.exitCode(), 0);
        QCOMPARE(LireINI(QStringLiteral("S"), QStringLiteral("U0"), QString(), path),
                 QStringLiteral("U0"));
#endif
    } else if (cases == QLatin1String("lien-dur")) {
        // A rename would give the settings a new file and leave the other name on the old one.
        const QString link = folder.filePath(QStringLiteral("copie-liee.INI"));
        QVERIFY(testsupport::makeHardLink(path, link));
        QCOMPARE(write(), std::optional(writeMessage(path)));
        QCOMPARE(testsupport::readBytes(path), old);
        QCOMPARE(testsupport::readBytes(link), old);
        QCOMPARE(testsupport::linkCount(path), 2);
        QCOMPARE(testsupport::linkCount(link), 2);
        QCOMPARE(testsupport::folderEntries(folder.path()),
                 QStringList({QStringLiteral("VANTORI.INI"), QStringLiteral("copie-liee.INI")}));
    } else {
        // A writer killed half-way leaves its temporary file, named after the file and its
        // process. The next writer holds the lock, so no write is under way: it removes every
        // one of them, whoever made them and whether or not a process of that number still
        // runs (process numbers mean nothing across namespaces), and nothing else: not a file
        // that merely looks like one.
        QProcess vivant;
        QTemporaryDir elsewhere;
        QVERIFY(elsewhere.isValid());
        vivant.start(kIniHelper,
                     {QStringLiteral("verrou"), elsewhere.filePath(QStringLiteral("x"))});
        QVERIFY(vivant.waitForStarted());
        QVERIFY(vivant.waitForReadyRead(60000));
        const QStringList dead{
            QStringLiteral("VANTORI.INI.2147483646.vantori-tmp"),
            QStringLiteral("VANTORI.INI.%1.vantori-tmp").arg(vivant.processId())};
        const QStringList keptLines{QStringLiteral("VANTORI.INI.bak"),
                                    QStringLiteral("VANTORI.INI.aB3xYz"),
                                    QStringLiteral("VANTORI.INI.12.vantori-tmp.txt"),
                                    QStringLiteral("VANTORI.INI.x12.vantori-tmp"),
                                    QStringLiteral("AUTRE.INI.12.vantori-tmp")};
        for (const QString& name : keptLines + dead)
            QVERIFY(testsupport::writeBytes(folder.filePath(name), old));
#ifndef _WIN32
        // One left by another user's copy.
        if (isRoot())
            QVERIFY(::chown(QFile::encodeName(folder.filePath(dead.front())).constData(), 65534,
                            65534) == 0);
#endif
        QCOMPARE(write(), std::optional<QString>());
        QCOMPARE(testsupport::readBytes(path), updated);
        vivant.write("go\n");
        vivant.closeWriteChannel();
        QVERIFY(vivant.waitForFinished(60000));
        QStringList expectedNames = keptLines + QStringList{QStringLiteral("VANTORI.INI")};
        expectedNames.sort();
        QCOMPARE(testsupport::folderEntries(folder.path()), expectedNames);
    }
}

QTEST_GUILESS_MAIN(TestIniFileSharing)
#include "tst_inifile_sharing.moc"
