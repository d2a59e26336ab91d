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
    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    const QString lieu = QFileInfo(dossier.path()).canonicalFilePath();
    const QString programme = lieu + QStringLiteral("/mon.prog.bin");
    QVERIFY(QFile::copy(kIniHelper, programme));

    QProcess chemins;
    chemins.start(programme, {QStringLiteral("chemins")});
    QVERIFY(chemins.waitForFinished(60000));
    QCOMPARE(chemins.exitCode(), 0);
    const QString ini = lieu + QStringLiteral("/mon.prog.INI");
    QCOMPARE(QString::fromUtf8(chemins.readAllStandardOutput()).split(u'\n'),
             QStringList({ini, "mon.prog", ini, "mon.prog", ""}));
    QVERIFY(!QFile::exists(ini));

    QProcess position;
    position.start(programme, {QStringLiteral("position"), "-4", "-4", "1288", "1002"});
    QVERIFY(position.waitForFinished(60000));
    QCOMPARE(position.exitCode(), 0);
    QCOMPARE(position.readAllStandardOutput(), QByteArray("-4:-4:1288:1002\n"));
    QCOMPARE(testsupport::readBytes(ini), QByteArray("[mon.prog]\r\nPOSITION=-4:-4:1288:1002\r\n"));

    // This test binary: the same rules on its own path.
    const QString moi = QCoreApplication::applicationFilePath();
    QCOMPARE(FichierINI(), moi.left(moi.lastIndexOf(u'/') + 1) + NomProgramme() + ".INI");
    QCOMPARE(NomProgramme(), QStringLiteral("tst_inifile_sharing"));
}

void TestIniFileSharing::twoProcesses() {
    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    const QString chemin = dossier.filePath(QStringLiteral("partage.INI"));
    const int n = 150;

    // Both copies start together on a file that does not exist yet.
    QProcess a;
    QProcess b;
    a.start(kIniHelper, {"ecrire", chemin, "PARTAGE", "A", QString::number(n)});
    b.start(kIniHelper, {"ecrire", chemin, "PARTAGE", "B", QString::number(n)});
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
            const QString cle = prefixe + QString::number(i);
            QCOMPARE(LireINI(section, cle, QStringLiteral("perdue"), chemin), cle);
        }
    }
    const QString dernier = LireINI(section, QStringLiteral("DERNIER"), QString(), chemin);
    QVERIFY2(dernier == QStringLiteral("A%1").arg(n - 1) ||
                 dernier == QStringLiteral("B%1").arg(n - 1),
             qPrintable(dernier));
    QCOMPARE(testsupport::readBytes(chemin).count("[PARTAGE]"), 1);
    QCOMPARE(testsupport::folderEntries(dossier.path()),
             QStringList{QStringLiteral("partage.INI")});
}

void TestIniFileSharing::abandonedLock() {
    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    const QString chemin = dossier.filePath(QStringLiteral("reglages.INI"));
    const QString verrou = chemin + QStringLiteral(".lock");

    QProcess proprietaire;
    proprietaire.start(kIniHelper, {"verrou", chemin});
    QVERIFY(proprietaire.waitForReadyRead(60000));
    QCOMPARE(proprietaire.readLine(), QByteArray("pris\n"));
    proprietaire.kill();
    QVERIFY(proprietaire.waitForFinished(60000));
    QVERIFY(QFile::exists(verrou));

    // The lock is younger than its stale age, so only the dead owner lets the write through.
    QCOMPARE(raisedMessage([&] {
                 EcrireINI(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"), chemin);
             }),
             std::optional<QString>());
    QCOMPARE(testsupport::readBytes(chemin), QByteArray("[S]\r\nK=v\r\n"));
    QVERIFY(!QFile::exists(verrou));
}

void TestIniFileSharing::heldLock() {
    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    const QString chemin = dossier.filePath(QStringLiteral("reglages.INI"));
    const QByteArray avant("[S]\r\nK=ancien\r\n");
    QVERIFY(testsupport::writeBytes(chemin, avant));

    QProcess proprietaire;
    proprietaire.start(kIniHelper, {"verrou", chemin});
    QVERIFY(proprietaire.waitForReadyRead(60000));
    QCOMPARE(proprietaire.readLine(), QByteArray("pris\n"));

    // A copy that keeps the lock makes the write fail after a bounded wait.
    QElapsedTimer duree;
    duree.start();
    QCOMPARE(raisedMessage([&] {
                 EcrireINI(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("nouveau"),
                           chemin);
             }),
             std::optional(writeMessage(chemin)));
    QVERIFY2(duree.elapsed() < 20000, qPrintable(QString::number(duree.elapsed())));
    QCOMPARE(testsupport::readBytes(chemin), avant);

    proprietaire.closeWriteChannel();
    QVERIFY(proprietaire.waitForFinished(60000));
    QCOMPARE(proprietaire.exitCode(), 0);
    EcrireINI(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("nouveau"), chemin);
    QCOMPARE(testsupport::readBytes(chemin), QByteArray("[S]\r\nK=nouveau\r\n"));
}

void TestIniFileSharing::writeFailure_data() {
    QTest::addColumn<QString>("preparation");
    QTest::addColumn<QString>("nom");

    QTest::newRow("dossier parent qui est un fichier") << "fichier plein.txt"
                                                       << "plein.txt/reglages.INI";
    QTest::newRow("dossier à la place du fichier") << "dossier reglages.INI"
                                                   << "reglages.INI";
    QTest::newRow("dossier parent absent") << ""
                                           << "absent/reglages.INI";
}

void TestIniFileSharing::writeFailure() {
    QFETCH(QString, preparation);
    QFETCH(QString, nom);

    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    const QByteArray ancien("[S]\r\nK=ancien\r\n");
    if (preparation.startsWith(QStringLiteral("fichier "))) {
        QVERIFY(testsupport::writeBytes(dossier.filePath(preparation.mid(8)), ancien));
    } else if (preparation.startsWith(QStringLiteral("dossier "))) {
        QVERIFY(QDir().mkdir(dossier.filePath(preparation.mid(8))));
        QVERIFY(testsupport::writeBytes(
            dossier.filePath(preparation.mid(8) + QStringLiteral("/dedans.txt")), ancien));
    }
    const QStringList avant = testsupport::folderEntries(dossier.path());
    const QString chemin = dossier.filePath(nom);

    QCOMPARE(raisedMessage([&] {
                 EcrireINI(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"), chemin);
             }),
             std::optional(writeMessage(chemin)));
    QCOMPARE(testsupport::folderEntries(dossier.path()), avant);
    if (preparation.startsWith(QStringLiteral("fichier ")))
        QCOMPARE(testsupport::readBytes(dossier.filePath(preparation.mid(8))), ancien);
    if (preparation.startsWith(QStringLiteral("dossier "))) {
        QVERIFY(QFileInfo(chemin).isDir());
        QCOMPARE(testsupport::readBytes(chemin + QStringLiteral("/dedans.txt")), ancien);
    }
}

void TestIniFileSharing::diskFull() {
    // The helper writes under a file-size limit, which fails like a full disk, root or not.
#ifdef _WIN32
    QSKIP("Windows: a file-size limit plays the full disk, and Windows has none");
#endif
    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    const QString chemin = dossier.filePath(QStringLiteral("reglages.INI"));
    const QByteArray ancien = "[S]\r\nK=ancien\r\n; " + QByteArray(200, '-') + "\r\n";
    QVERIFY(testsupport::writeBytes(chemin, ancien));

    QProcess ecrivain;
    ecrivain.start(kIniHelper, {"limite", "1024", chemin, "S", "K", QString(4000, u'v')});
    QVERIFY(ecrivain.waitForFinished(60000));
    QCOMPARE(ecrivain.exitCode(), 2);
    QCOMPARE(QString::fromUtf8(ecrivain.readAllStandardOutput()), writeMessage(chemin) + u'\n');
    QCOMPARE(testsupport::readBytes(chemin), ancien);
    QCOMPARE(testsupport::folderEntries(dossier.path()),
             QStringList{QStringLiteral("reglages.INI")});
}

void TestIniFileSharing::symbolicLink_data() {
    QTest::addColumn<QStringList>("chaine");
    QTest::addColumn<bool>("absolu");
    QTest::addColumn<bool>("cibleExiste");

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
    QFETCH(QStringList, chaine);
    QFETCH(bool, absolu);
    QFETCH(bool, cibleExiste);

    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    QVERIFY(QDir().mkdir(dossier.filePath(QStringLiteral("sous"))));
    const QString vrai = dossier.filePath(chaine.last());
    if (cibleExiste)
        QVERIFY(testsupport::writeBytes(vrai, "[S]\r\nA=1\r\n"));
    QStringList cibles;
    for (qsizetype i = 0; i + 1 < chaine.size(); ++i) {
        const QString cible = absolu ? dossier.filePath(chaine[i + 1]) : chaine[i + 1];
        QVERIFY(QFile::link(cible, dossier.filePath(chaine[i])));
        cibles << QFileInfo(dossier.filePath(chaine[i])).symLinkTarget();
    }
    const QString chemin = dossier.filePath(chaine.first());

    EcrireINI(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"), chemin);
    for (qsizetype i = 0; i + 1 < chaine.size(); ++i) {
        const QFileInfo lien(dossier.filePath(chaine[i]));
        QVERIFY2(lien.isSymLink(), qPrintable(chaine[i]));
        QCOMPARE(lien.symLinkTarget(), cibles[i]);
    }
    QCOMPARE(testsupport::readBytes(vrai),
             cibleExiste ? QByteArray("[S]\r\nA=1\r\nK=v\r\n") : QByteArray("[S]\r\nK=v\r\n"));
    QCOMPARE(LireINI(QStringLiteral("S"), QStringLiteral("K"), QString(), chemin),
             QStringLiteral("v"));
}

void TestIniFileSharing::readOnlyFile() {
    if (isRoot())
        VANTORI_SKIP_AS_ROOT("root may write a read-only file");
    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    const QString chemin = dossier.filePath(QStringLiteral("reglages.INI"));
    const QByteArray ancien("[S]\r\nK=ancien\r\n");
    QVERIFY(testsupport::writeBytes(chemin, ancien));
    QVERIFY(QFile::setPermissions(chemin, QFile::ReadOwner | QFile::ReadGroup));

    QCOMPARE(raisedMessage([&] {
                 EcrireINI(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"), chemin);
             }),
             std::optional(writeMessage(chemin)));
    QCOMPARE(testsupport::readBytes(chemin), ancien);
    QCOMPARE(testsupport::folderEntries(dossier.path()),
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
    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    const QString chemin = dossier.filePath(QStringLiteral("reglages.INI"));
    QVERIFY(testsupport::writeBytes(chemin, "[S]\r\nK=ancien\r\n"));
    const QFile::Permissions lectureSeule = QFile::ReadOwner | QFile::ExeOwner;
    QVERIFY(QFile::setPermissions(dossier.path(), lectureSeule));

    const auto erreur = raisedMessage(
        [&] { EcrireINI(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"), chemin); });
    const auto erreurAbsent = raisedMessage([&] {
        EcrireINI(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"),
                  dossier.filePath("absent.INI"));
    });
    const QByteArray apres = testsupport::readBytes(chemin);
    const QStringList contenu = testsupport::folderEntries(dossier.path());
    QVERIFY(QFile::setPermissions(dossier.path(), lectureSeule | QFile::WriteOwner));

    QCOMPARE(erreur, std::optional(writeMessage(chemin)));
    QCOMPARE(apres, QByteArray("[S]\r\nK=ancien\r\n"));
    QCOMPARE(erreurAbsent, std::optional(writeMessage(dossier.filePath("absent.INI"))));
    QCOMPARE(contenu, QStringList{QStringLiteral("reglages.INI")});
}

void TestIniFileSharing::heldOpen() {
    // Another program holds the settings file open. Windows refuses to replace it: the write
    // fails and the file stays whole. Unix replaces the name: the holder keeps the old file,
    // whole, and the name gives the new one.
    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    const QString chemin = dossier.filePath(QStringLiteral("reglages.INI"));
    const QByteArray ancien("[S]\r\nK=ancien\r\n");
    QVERIFY(testsupport::writeBytes(chemin, ancien));
    QProcess tenant;
    tenant.start(kIniHelper, {QStringLiteral("tenir"), chemin});
    QVERIFY(tenant.waitForStarted());
    QVERIFY(tenant.waitForReadyRead(60000));
    QCOMPARE(tenant.readLine().trimmed(), QByteArray("ouvert"));

    const auto erreur = raisedMessage(
        [&] { EcrireINI(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"), chemin); });
    const QByteArray apres = testsupport::readBytes(chemin);
    tenant.write("go\n");
    tenant.closeWriteChannel();
    QVERIFY(tenant.waitForFinished(60000));
    QCOMPARE(tenant.exitCode(), 0);
    QCOMPARE(tenant.readAllStandardOutput().trimmed(), ancien.trimmed());
#ifdef _WIN32
    QCOMPARE(erreur, std::optional(writeMessage(chemin)));
    QCOMPARE(apres, ancien);
#else
    QCOMPARE(erreur, std::optional<QString>());
    QCOMPARE(apres, QByteArray("[S]\r\nK=v\r\n"));
#endif
    QCOMPARE(testsupport::folderEntries(dossier.path()),
             QStringList{QStringLiteral("reglages.INI")});
}

void TestIniFileSharing::fileKeptAsItIs_data() {
    QTest::addColumn<QString>("cas");
    QTest::newRow("fichier d'un autre utilisateur écrit par root : propriétaire et droits gardés")
        << "autre-proprietaire";
    QTest::newRow("second lien dur : écriture refusée, les deux noms intacts") << "lien-dur";
    QTest::newRow("restes d'écrivains morts retirés, fichiers de l'utilisateur gardés") << "restes";
}

// Kept whole on purpose (about 75 lines): three short cases on the same file, one per row, each
// laid out and checked in its own branch.
void TestIniFileSharing::fileKeptAsItIs() {
    QFETCH(QString, cas);
    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    const QString chemin = dossier.filePath(QStringLiteral("VANTORI.INI"));
    const QByteArray ancien("; à garder\r\n[S]\r\nK=ancien\r\n");
    QVERIFY(testsupport::writeBytes(chemin, ancien));
    const auto ecrire = [&] {
        return raisedMessage([&] {
            EcrireINI(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"), chemin);
        });
    };
    const QByteArray nouveau("; à garder\r\n[S]\r\nK=v\r\n");

    if (cas == QLatin1String("autre-proprietaire")) {
#ifdef _WIN32
        QSKIP("Windows: Unix owners and modes; Windows files have access lists instead");
#else
        if (!isRoot())
            QSKIP("only root may write another user's file");
        // A user's folder and file; one write by root must leave them that user's.
        constexpr uint nobody = 65534;
        QVERIFY(::chown(QFile::encodeName(dossier.path()).constData(), nobody, nobody) == 0);
        QVERIFY(::chown(QFile::encodeName(chemin).constData(), nobody, nobody) == 0);
        QVERIFY(
            QFile::setPermissions(chemin, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QCOMPARE(ecrire(), std::optional<QString>());
        QCOMPARE(testsupport::readBytes(chemin), nouveau);
        const QFileInfo info(chemin);
        QCOMPARE(info.ownerId(), nobody);
        QCOMPARE(info.groupId(), nobody);
        QCOMPARE(info.permissions() & QFile::Permissions(0x7077),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        // ...so that the user's own writes still go through.
        QProcess utilisateur;
        utilisateur.start(QStringLiteral("setpriv"),
                          {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                           QStringLiteral("--clear-groups"), kIniHelper, QStringLiteral("ecrire"),
                           chemin, QStringLiteral("S"), QStringLiteral("U"), QStringLiteral("1")});
        QVERIFY(utilisateur.waitForStarted());
        utilisateur.write("go\n");
        utilisateur.closeWriteChannel();
        QVERIFY(utilisateur.waitForFinished(60000));
        QCOMPARE(utilisateur.exitCode(), 0);
        QCOMPARE(LireINI(QStringLiteral("S"), QStringLiteral("U0"), QString(), chemin),
                 QStringLiteral("U0"));
#endif
    } else if (cas == QLatin1String("lien-dur")) {
        // A rename would give the settings a new file and leave the other name on the old one.
        const QString lien = dossier.filePath(QStringLiteral("copie-liee.INI"));
        QVERIFY(testsupport::makeHardLink(chemin, lien));
        QCOMPARE(ecrire(), std::optional(writeMessage(chemin)));
        QCOMPARE(testsupport::readBytes(chemin), ancien);
        QCOMPARE(testsupport::readBytes(lien), ancien);
        QCOMPARE(testsupport::linkCount(chemin), 2);
        QCOMPARE(testsupport::linkCount(lien), 2);
        QCOMPARE(testsupport::folderEntries(dossier.path()),
                 QStringList({QStringLiteral("VANTORI.INI"), QStringLiteral("copie-liee.INI")}));
    } else {
        // A writer killed half-way leaves its temporary file, named after the file and its
        // process; the next writer removes those of processes that no longer run, and nothing
        // else: not one of a running process, not a file that merely looks like one.
        // A running process other than this one: a helper that waits for the test.
        QProcess vivant;
        vivant.start(kIniHelper, {QStringLiteral("verrou"), dossier.filePath(QStringLiteral("x"))});
        QVERIFY(vivant.waitForStarted());
        QVERIFY(vivant.waitForReadyRead(60000));
        const QString mort = QStringLiteral("VANTORI.INI.2147483646.vantori-tmp");
        const QStringList gardes{
            QStringLiteral("VANTORI.INI.%1.vantori-tmp").arg(vivant.processId()),
            QStringLiteral("VANTORI.INI.bak"),
            QStringLiteral("VANTORI.INI.aB3xYz"),
            QStringLiteral("VANTORI.INI.12.vantori-tmp.txt"),
            QStringLiteral("VANTORI.INI.x12.vantori-tmp"),
            QStringLiteral("AUTRE.INI.12.vantori-tmp")};
        for (const QString& nom : gardes + QStringList{mort})
            QVERIFY(testsupport::writeBytes(dossier.filePath(nom), ancien));
        QCOMPARE(ecrire(), std::optional<QString>());
        QCOMPARE(testsupport::readBytes(chemin), nouveau);
        vivant.write("go\n");
        vivant.closeWriteChannel();
        QVERIFY(vivant.waitForFinished(60000));
        QStringList attendus = gardes + QStringList{QStringLiteral("VANTORI.INI")};
        attendus.sort();
        QCOMPARE(testsupport::folderEntries(dossier.path()), attendus);
    }
}

QTEST_GUILESS_MAIN(TestIniFileSharing)
#include "tst_inifile_sharing.moc"
