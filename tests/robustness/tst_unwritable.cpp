// A settings file that cannot be written: replaced by a folder, its folder mounted read-only,
// folder and file belonging to another user, the disk full. Through the store's file-path
// argument, in a writer process that runs where the refusal holds even for root (a private
// mount namespace, another user); and once through the window's close.

#include "FonctionsINI.h"
#include "testsupport.h"
#include "usererror.h"
#include "windowbench.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <unistd.h>

using namespace windowtest;

namespace {

const QString kEcrivain = QStringLiteral(VANTORI_INI_WRITER);
const QByteArray kAncien =
    QStringLiteral("; Réglages\r\n[OPTIONS]\r\nWORD=1\r\n[FICHIER]\r\n"
                   "OUVRIR=/home/u/CCAM.TXT\r\n[LISTE]\r\nOUVRIR=GYNECO.TXT\r\n")
        .toUtf8();

// What the writer reported: one value per line keyword (sonde, avant, echec or reussite, ...).
QHash<QString, QString> reportOf(const QByteArray& sortie) {
    QHash<QString, QString> r;
    for (const QByteArray& ligne : sortie.split('\n')) {
        const qsizetype blanc = ligne.indexOf(' ');
        if (!ligne.isEmpty())
            r.insert(QString::fromUtf8(ligne.left(blanc < 0 ? ligne.size() : blanc)),
                     blanc < 0 ? QString() : QString::fromUtf8(ligne.mid(blanc + 1)));
    }
    return r;
}

} // namespace

class TestUnwritable : public QObject {
    Q_OBJECT

private slots:
    void throughTheStore_data();
    void throughTheStore();
    void defaultFileOfReadOnlyFolder_data();
    void defaultFileOfReadOnlyFolder();
    void folderInPlaceOfFile();
    void windowClose();
};

void TestUnwritable::throughTheStore_data() {
    QTest::addColumn<QString>("facon");
    QTest::addColumn<int>("libre");     // bytes left free on the small disk, -1: not filled
    QTest::addColumn<int>("longueur");  // of the value written
    QTest::addColumn<bool>("refusee");  // the write must fail
    QTest::addColumn<QString>("sonde"); // what a plain write next to the file meets

    QTest::newRow("dossier monté en lecture seule")
        << "lecture-seule" << -1 << 10 << true << "creation=EROFS ouverture=EROFS";
    QTest::newRow("dossier et fichier d'un autre utilisateur, sans droit d'écriture")
        << "autre-utilisateur" << -1 << 10 << true << "creation=EACCES ouverture=EACCES";
    QTest::newRow("disque plein") << "petit-disque" << 0 << 10 << true
                                  << "creation=ENOSPC ouverture=ok";
    QTest::newRow("disque presque plein : le verrou tient, le nouveau fichier non")
        << "petit-disque" << 8192 << 20000 << true << "creation=ok ouverture=ok";
    QTest::newRow("témoin : le même petit disque, avec de la place")
        << "petit-disque" << -1 << 20000 << false << "creation=ok ouverture=ok";
}

// Kept whole on purpose (110 lines): the three ways of refusing a write (read-only mount,
// another owner, a full disk) each build the command of one writer run whose report the end
// checks; a helper would hide their QSKIP paths from the test.
void TestUnwritable::throughTheStore() {
    QFETCH(QString, facon);
    QFETCH(int, libre);
    QFETCH(int, longueur);
    QFETCH(bool, refusee);
    QFETCH(QString, sonde);

    QTemporaryDir racine;
    QVERIFY(racine.isValid());
    const QString dossier = racine.filePath(QStringLiteral("programme"));
    QVERIFY(QDir().mkdir(dossier));
    const QString chemin = dossier + QStringLiteral("/VANTORI.INI");

    QString programme = kEcrivain;
    QStringList arguments{QStringLiteral("refus"), chemin, QString::number(longueur)};
    QStringList attendus{QStringLiteral("VANTORI.INI")};
    QString raison;
    if (facon == QLatin1String("lecture-seule")) {
        QVERIFY(testsupport::writeBytes(chemin, kAncien));
        const QStringList prefixe = testsupport::mountNamespace(&raison);
        if (prefixe.isEmpty())
            QSKIP(qPrintable(raison));
        programme = prefixe.front();
        arguments = prefixe.mid(1) +
                    QStringList{QStringLiteral("sh"),
                                QStringLiteral("-c"),
                                QStringLiteral("mount --bind \"$1\" \"$1\" && "
                                               "mount -o remount,bind,ro \"$1\" \"$1\" && "
                                               "shift && exec \"$@\""),
                                QStringLiteral("sh"),
                                dossier,
                                kEcrivain} +
                    arguments;
    } else if (facon == QLatin1String("autre-utilisateur")) {
        QVERIFY(testsupport::writeBytes(chemin, kAncien));
        // The folder and the file stay readable by all and writable by their owner alone.
        const auto lecture = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther |
                             QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(racine.path(), lecture | QFile::WriteOwner));
        if (::geteuid() == 0) {
            // Root passes over permissions: the writer runs as nobody.
            QVERIFY(QFile::setPermissions(dossier, lecture | QFile::WriteOwner));
            QVERIFY(QFile::setPermissions(chemin, QFile::ReadOwner | QFile::WriteOwner |
                                                      QFile::ReadGroup | QFile::ReadOther));
            programme = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
            if (programme.isEmpty())
                QSKIP("setpriv manque pour écrire sous un autre utilisateur");
            arguments =
                QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                            QStringLiteral("--clear-groups"), kEcrivain} +
                arguments;
        } else {
            QVERIFY(QFile::setPermissions(dossier, lecture));
            QVERIFY(QFile::setPermissions(chemin,
                                          QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        }
    } else {
        // A 64 KB disk of its own, mounted over the folder; the writer puts the old file there
        // and fills the disk up to `libre` bytes.
        const QStringList prefixe = testsupport::mountNamespace(&raison);
        if (prefixe.isEmpty())
            QSKIP(qPrintable(raison));
        if (libre >= 0) {
            arguments << QString::fromLatin1(kAncien.toHex()) << QString::number(libre);
            attendus << QStringLiteral("remplissage");
        } else {
            arguments << QString::fromLatin1(kAncien.toHex()) << QStringLiteral("-1");
        }
        programme = prefixe.front();
        arguments = prefixe.mid(1) +
                    QStringList{QStringLiteral("sh"),
                                QStringLiteral("-c"),
                                QStringLiteral("mount -t tmpfs -o size=64k vantori \"$1\" && "
                                               "shift && exec \"$@\""),
                                QStringLiteral("sh"),
                                dossier,
                                kEcrivain} +
                    arguments;
    }
    attendus.sort();

    QProcess ecrivain;
    ecrivain.start(programme, arguments);
    QVERIFY2(ecrivain.waitForFinished(120000), qPrintable(ecrivain.errorString()));
    const QString erreurs = QString::fromLocal8Bit(ecrivain.readAllStandardError());
    const QHash<QString, QString> r = reportOf(ecrivain.readAllStandardOutput());
    if (ecrivain.exitCode() != 0 && !r.contains(QStringLiteral("sonde")) &&
        erreurs.contains(QLatin1String("mount")))
        QSKIP(qPrintable(QStringLiteral("montage impossible ici : ") + erreurs.trimmed()));
    QVERIFY2(ecrivain.exitStatus() == QProcess::NormalExit && ecrivain.exitCode() == 0,
             qPrintable(QStringLiteral("code %1 : %2").arg(ecrivain.exitCode()).arg(erreurs)));

    // The refusal really held (as root too), and the write reported it.
    QCOMPARE(r.value(QStringLiteral("sonde")), sonde);
    QCOMPARE(r.value(QStringLiteral("avant")), QString::fromLatin1(kAncien.toHex()));
    if (refusee) {
        QCOMPARE(r.value(QStringLiteral("echec"), QStringLiteral("(pas d'échec)")),
                 FonctionsINI::writeErrorMessage(chemin));
        QVERIFY(!r.contains(QStringLiteral("reussite")));
        // The old file is whole, byte for byte, and nothing was left beside it.
        QCOMPARE(r.value(QStringLiteral("apres")), r.value(QStringLiteral("avant")));
    } else {
        QVERIFY2(r.contains(QStringLiteral("reussite")), qPrintable(r.value("echec")));
        QVERIFY(r.value(QStringLiteral("apres")) != r.value(QStringLiteral("avant")));
    }
    QCOMPARE(r.value(QStringLiteral("dossier")), attendus.join(u'/'));
    // Outside the namespace the folder is as it was.
    if (facon != QLatin1String("petit-disque"))
        QCOMPARE(testsupport::readBytes(chemin), kAncien);
}

void TestUnwritable::defaultFileOfReadOnlyFolder_data() {
    QTest::addColumn<QString>("facon");
    QTest::addColumn<int>("libre");
    QTest::addColumn<int>("longueur");
    QTest::addColumn<bool>("refusee");
    QTest::addColumn<QString>("sonde");

    QTest::newRow("dossier de configuration monté en lecture seule")
        << "lecture-seule" << -1 << 10 << true << "creation=EROFS ouverture=EROFS";
    QTest::newRow("disque plein") << "petit-disque" << 0 << 10 << true
                                  << "creation=ENOSPC ouverture=ok";
    QTest::newRow("disque presque plein")
        << "petit-disque" << 8192 << 20000 << true << "creation=ok ouverture=ok";
    QTest::newRow("témoin : le même petit disque, avec de la place")
        << "petit-disque" << -1 << 20000 << false << "creation=ok ouverture=ok";
}

// Kept whole on purpose (about 75 lines): the tree, the mounts of one writer run and the checks
// of its report read as one scenario, as in throughTheStore.
void TestUnwritable::defaultFileOfReadOnlyFolder() {
    // The writer is the executable, in a folder mounted read-only where the settings file
    // beside it may be written: its settings go to the configuration folder, which refuses the
    // write in its turn. The old file there stays byte for byte, and so does the one beside.
    QFETCH(QString, facon);
    QFETCH(int, libre);
    QFETCH(int, longueur);
    QFETCH(bool, refusee);
    QFETCH(QString, sonde);
    QString why;
    const QStringList prefix = testsupport::mountNamespace(&why);
    if (prefix.isEmpty())
        QSKIP(qPrintable(why));

    QTemporaryDir racine;
    QVERIFY(racine.isValid());
    const QDir base(racine.path());
    for (const char* nom : {"prog", "rw", "xdg/vantori"})
        QVERIFY(base.mkpath(QString::fromLatin1(nom)));
    const QString prog = base.filePath(QStringLiteral("prog"));
    const QString config = base.filePath(QStringLiteral("xdg/vantori"));
    const QString chemin = config + QStringLiteral("/vantori.INI");
    const QByteArray aCote = "[OPTIONS]\r\nLIGNE=0\r\n";
    QVERIFY(QFile::copy(kEcrivain, prog + QStringLiteral("/vantori")));
    QVERIFY(testsupport::writeBytes(prog + QStringLiteral("/vantori.INI"), aCote));
    QVERIFY(testsupport::writeBytes(base.filePath(QStringLiteral("rw/vantori.INI")), aCote));

    QStringList etapes{QStringLiteral("mount --bind -o ro \"$1\" \"$1\""),
                       QStringLiteral("mount --bind \"$2\" \"$1/vantori.INI\"")};
    QStringList arguments{QStringLiteral("refus"), QStringLiteral("-"), QString::number(longueur)};
    QStringList attendus{QStringLiteral("vantori.INI")};
    if (facon == QLatin1String("lecture-seule")) {
        QVERIFY(testsupport::writeBytes(chemin, kAncien));
        etapes << QStringLiteral("mount --bind -o ro \"$3\" \"$3\"");
    } else {
        etapes << QStringLiteral("mount -t tmpfs -o size=64k vantori \"$3\"");
        arguments << QString::fromLatin1(kAncien.toHex()) << QString::number(libre);
        if (libre >= 0)
            attendus << QStringLiteral("remplissage");
    }
    etapes << QStringLiteral("shift 3 && exec \"$@\"");
    QProcess ecrivain;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), base.filePath(QStringLiteral("xdg")));
    ecrivain.setProcessEnvironment(env);
    ecrivain.start(prefix.front(),
                   prefix.mid(1) +
                       QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                                   etapes.join(QStringLiteral(" && ")), QStringLiteral("sh"), prog,
                                   base.filePath(QStringLiteral("rw/vantori.INI")), config,
                                   prog + QStringLiteral("/vantori")} +
                       arguments);
    QVERIFY2(ecrivain.waitForFinished(120000), qPrintable(ecrivain.errorString()));
    const QString erreurs = QString::fromLocal8Bit(ecrivain.readAllStandardError());
    const QHash<QString, QString> r = reportOf(ecrivain.readAllStandardOutput());
    if (ecrivain.exitCode() != 0 && !r.contains(QStringLiteral("sonde")) &&
        erreurs.contains(QLatin1String("mount")))
        QSKIP(qPrintable(QStringLiteral("montage impossible ici : ") + erreurs.trimmed()));
    QVERIFY2(ecrivain.exitStatus() == QProcess::NormalExit && ecrivain.exitCode() == 0,
             qPrintable(QStringLiteral("code %1 : %2").arg(ecrivain.exitCode()).arg(erreurs)));

    QCOMPARE(r.value(QStringLiteral("sonde")), sonde);
    QCOMPARE(r.value(QStringLiteral("avant")), QString::fromLatin1(kAncien.toHex()));
    if (refusee) {
        QCOMPARE(r.value(QStringLiteral("echec"), QStringLiteral("(pas d'échec)")),
                 FonctionsINI::writeErrorMessage(chemin));
        QCOMPARE(r.value(QStringLiteral("apres")), r.value(QStringLiteral("avant")));
    } else {
        QVERIFY2(r.contains(QStringLiteral("reussite")), qPrintable(r.value("echec")));
        QVERIFY(r.value(QStringLiteral("apres")) != r.value(QStringLiteral("avant")));
    }
    attendus.sort();
    QCOMPARE(r.value(QStringLiteral("dossier")), attendus.join(u'/'));
    // The file beside the executable was only ever read.
    QCOMPARE(testsupport::readBytes(base.filePath(QStringLiteral("rw/vantori.INI"))), aCote);
    QCOMPARE(testsupport::folderEntries(prog),
             QStringList({QStringLiteral("vantori"), QStringLiteral("vantori.INI")}));
}

void TestUnwritable::folderInPlaceOfFile() {
    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    const QString chemin = dossier.filePath(QStringLiteral("VANTORI.INI"));
    QVERIFY(QDir().mkdir(chemin));
    QVERIFY(testsupport::writeBytes(chemin + QStringLiteral("/dedans.txt"), kAncien));

    std::optional<QString> message;
    try {
        FonctionsINI::EcrireINI(QStringLiteral("OPTIONS"), QStringLiteral("WORD"),
                                QStringLiteral("0"), chemin);
    } catch (const UserError& e) {
        message = e.message();
    }
    QCOMPARE(message.value_or(QStringLiteral("(pas d'échec)")),
             FonctionsINI::writeErrorMessage(chemin));
    QVERIFY(QFileInfo(chemin).isDir());
    QCOMPARE(testsupport::folderEntries(chemin), QStringList{QStringLiteral("dedans.txt")});
    QCOMPARE(testsupport::readBytes(chemin + QStringLiteral("/dedans.txt")), kAncien);
    QCOMPARE(testsupport::folderEntries(dossier.path()),
             QStringList{QStringLiteral("VANTORI.INI")});
}

void TestUnwritable::windowClose() {
    WindowBench bench;
    QVERIFY(bench.folder.isValid());
    QVERIFY(bench.writeShortFiles());
    // The settings file is a folder: every read gives its default, every write fails.
    QVERIFY(QDir().mkdir(bench.ini));
    TForm1& f = bench.build();
    QVERIFY(bench.show());
    QCOMPARE(bench.platform.calls.size(), 0);

    QVERIFY(!f.close());
    const QString message =
        FonctionsINI::writeErrorMessage(QFileInfo(bench.ini).absoluteFilePath()) + u'.';
    QCOMPARE(bench.platform.texts(QStringLiteral("error")), QStringList{message});
    QVERIFY(f.isVisible());
    QCOMPARE(bench.platform.quits, 0);

    // The window goes on answering: a search finds the code.
    f.chk_ligne->setChecked(false);
    f.Edit1->setText(QStringLiteral("JKHD001"));
    f.Chercher->trigger();
    const qsizetype attendu = f.RichEdit1->text().bytes().indexOf("JKHD001");
    QVERIFY(attendu >= 0);
    QCOMPARE(f.RichEdit1->selectionStart(), attendu);
    QCOMPARE(f.RichEdit1->selectionLength(), qsizetype(7));
    QCOMPARE(bench.platform.beeps, 0);

    // Once the file can be written, the same close goes through and stores the options.
    QVERIFY(QDir().rmdir(bench.ini));
    QVERIFY(f.close());
    QCOMPARE(bench.platform.quits, 1);
    QCOMPARE(bench.platform.texts(QStringLiteral("error")), QStringList{message});
    QCOMPARE(bench.read(QStringLiteral("OPTIONS"), QStringLiteral("LIGNE")), QStringLiteral("0"));
}

VANTORI_WINDOW_TEST_MAIN(TestUnwritable)
#include "tst_unwritable.moc"
