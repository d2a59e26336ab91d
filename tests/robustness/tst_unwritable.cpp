// A settings file that cannot be written: replaced by a folder, its folder mounted read-only,
// folder and file belonging to another user, the disk full. Through the store's file-path
// argument, in a writer process that runs where the refusal holds even for root (a private
// mount namespace, another user); and once through the window's close.

#include "settings/FonctionsINI.h"
#include "testsupport.h"
#include "text/usererror.h"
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

const QString kWriter = QStringLiteral(VANTORI_INI_WRITER);
const QByteArray kOld =
    QStringLiteral("; Réglages\r\n[OPTIONS]\r\nWORD=1\r\n[FICHIER]\r\n"
                   "OUVRIR=/home/u/CCAM.TXT\r\n[LISTE]\r\nOUVRIR=GYNECO.TXT\r\n")
        .toUtf8();

// What the writer reported: one value per line keyword (sonde, avant, echec or reussite, ...).
QHash<QString, QString> reportOf(const QByteArray& output) {
    QHash<QString, QString> r;
    for (const QByteArray& line : output.split('\n')) {
        const qsizetype blank = line.indexOf(' ');
        if (!line.isEmpty())
            r.insert(QString::fromUtf8(line.left(blank < 0 ? line.size() : blank)),
                     blank < 0 ? QString() : QString::fromUtf8(line.mid(blank + 1)));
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
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("free");      // bytes left free on the small disk, -1: not filled
    QTest::addColumn<int>("length");    // of the value written
    QTest::addColumn<bool>("refused");  // the write must fail
    QTest::addColumn<QString>("probe"); // what a plain write next to the file meets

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
    QFETCH(QString, how);
    QFETCH(int, free);
    QFETCH(int, length);
    QFETCH(bool, refused);
    QFETCH(QString, probe);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString folder = root.filePath(QStringLiteral("programme"));
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/VANTORI.INI");

    QString program = kWriter;
    QStringList arguments{QStringLiteral("refus"), path, QString::number(length)};
    QStringList expectedNames{QStringLiteral("VANTORI.INI")};
    QString reason;
    if (how == QLatin1String("lecture-seule")) {
        QVERIFY(testsupport::writeBytes(path, kOld));
        const QStringList prefix = testsupport::mountNamespace(&reason);
        if (prefix.isEmpty())
            QSKIP(qPrintable(reason));
        program = prefix.front();
        arguments = prefix.mid(1) +
                    QStringList{QStringLiteral("sh"),
                                QStringLiteral("-c"),
                                QStringLiteral("mount --bind \"$1\" \"$1\" && "
                                               "mount -o remount,bind,ro \"$1\" \"$1\" && "
                                               "shift && exec \"$@\""),
                                QStringLiteral("sh"),
                                folder,
                                kWriter} +
                    arguments;
    } else if (how == QLatin1String("autre-utilisateur")) {
        QVERIFY(testsupport::writeBytes(path, kOld));
        // The folder and the file stay readable by all and writable by their owner alone.
        const auto reading = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther |
                             QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(root.path(), reading | QFile::WriteOwner));
        if (::geteuid() == 0) {
            // Root passes over permissions: the writer runs as nobody.
            QVERIFY(QFile::setPermissions(folder, reading | QFile::WriteOwner));
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ReadGroup | QFile::ReadOther));
            program = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
            if (program.isEmpty())
                QSKIP("setpriv manque pour écrire sous un autre utilisateur");
            arguments =
                QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                            QStringLiteral("--clear-groups"), kWriter} +
                arguments;
        } else {
            QVERIFY(QFile::setPermissions(folder, reading));
            QVERIFY(QFile::setPermissions(path,
                                          QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        }
    } else {
        // A 64 KB disk of its own, mounted over the folder; the writer puts the old file there
        // and fills the disk up to `free` bytes.
        const QStringList prefix = testsupport::mountNamespace(&reason);
        if (prefix.isEmpty())
            QSKIP(qPrintable(reason));
        if (free >= 0) {
            arguments << QString::fromLatin1(kOld.toHex()) << QString::number(free);
            expectedNames << QStringLiteral("remplissage");
        } else {
            arguments << QString::fromLatin1(kOld.toHex()) << QStringLiteral("-1");
        }
        program = prefix.front();
        arguments = prefix.mid(1) +
                    QStringList{QStringLiteral("sh"),
                                QStringLiteral("-c"),
                                QStringLiteral("mount -t tmpfs -o size=64k vantori \"$1\" && "
                                               "shift && exec \"$@\""),
                                QStringLiteral("sh"),
                                folder,
                                kWriter} +
                    arguments;
    }
    expectedNames.sort();

    QProcess writer;
    writer.start(program, arguments);
    QVERIFY2(writer.waitForFinished(120000), qPrintable(writer.errorString()));
    const QString errors = QString::fromLocal8Bit(writer.readAllStandardError());
    const QHash<QString, QString> r = reportOf(writer.readAllStandardOutput());
    if (writer.exitCode() != 0 && !r.contains(QStringLiteral("sonde")) &&
        errors.contains(QLatin1String("mount")))
        QSKIP(qPrintable(QStringLiteral("montage impossible ici : ") + errors.trimmed()));
    QVERIFY2(writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0,
             qPrintable(QStringLiteral("code %1 : %2").arg(writer.exitCode()).arg(errors)));

    // The refusal really held (as root too), and the write reported it.
    QCOMPARE(r.value(QStringLiteral("sonde")), probe);
    QCOMPARE(r.value(QStringLiteral("avant")), QString::fromLatin1(kOld.toHex()));
    if (refused) {
        QCOMPARE(r.value(QStringLiteral("echec"), QStringLiteral("(pas d'échec)")),
                 FonctionsINI::writeErrorMessage(path));
        QVERIFY(!r.contains(QStringLiteral("reussite")));
        // The old file is whole, byte for byte, and nothing was left beside it.
        QCOMPARE(r.value(QStringLiteral("apres")), r.value(QStringLiteral("avant")));
    } else {
        QVERIFY2(r.contains(QStringLiteral("reussite")), qPrintable(r.value("echec")));
        QVERIFY(r.value(QStringLiteral("apres")) != r.value(QStringLiteral("avant")));
    }
    QCOMPARE(r.value(QStringLiteral("dossier")), expectedNames.join(u'/'));
    // Outside the namespace the folder is as it was.
    if (how != QLatin1String("petit-disque"))
        QCOMPARE(testsupport::readBytes(path), kOld);
}

void TestUnwritable::defaultFileOfReadOnlyFolder_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("free");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("probe");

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
    QFETCH(QString, how);
    QFETCH(int, free);
    QFETCH(int, length);
    QFETCH(bool, refused);
    QFETCH(QString, probe);
    QString why;
    const QStringList prefix = testsupport::mountNamespace(&why);
    if (prefix.isEmpty())
        QSKIP(qPrintable(why));

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir base(root.path());
    for (const char* name : {"prog", "rw", "xdg/vantori"})
        QVERIFY(base.mkpath(QString::fromLatin1(name)));
    const QString prog = base.filePath(QStringLiteral("prog"));
    const QString config = base.filePath(QStringLiteral("xdg/vantori"));
    const QString path = config + QStringLiteral("/vantori.INI");
    const QByteArray besidePath = "[OPTIONS]\r\nLIGNE=0\r\n";
    QVERIFY(QFile::copy(kWriter, prog + QStringLiteral("/vantori")));
    QVERIFY(testsupport::writeBytes(prog + QStringLiteral("/vantori.INI"), besidePath));
    QVERIFY(testsupport::writeBytes(base.filePath(QStringLiteral("rw/vantori.INI")), besidePath));

    QStringList steps{QStringLiteral("mount --bind -o ro \"$1\" \"$1\""),
                      QStringLiteral("mount --bind \"$2\" \"$1/vantori.INI\"")};
    QStringList arguments{QStringLiteral("refus"), QStringLiteral("-"), QString::number(length)};
    QStringList expectedNames{QStringLiteral("vantori.INI")};
    if (how == QLatin1String("lecture-seule")) {
        QVERIFY(testsupport::writeBytes(path, kOld));
        steps << QStringLiteral("mount --bind -o ro \"$3\" \"$3\"");
    } else {
        steps << QStringLiteral("mount -t tmpfs -o size=64k vantori \"$3\"");
        arguments << QString::fromLatin1(kOld.toHex()) << QString::number(free);
        if (free >= 0)
            expectedNames << QStringLiteral("remplissage");
    }
    steps << QStringLiteral("shift 3 && exec \"$@\"");
    QProcess writer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), base.filePath(QStringLiteral("xdg")));
    writer.setProcessEnvironment(env);
    writer.start(prefix.front(),
                 prefix.mid(1) +
                     QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                                 steps.join(QStringLiteral(" && ")), QStringLiteral("sh"), prog,
                                 base.filePath(QStringLiteral("rw/vantori.INI")), config,
                                 prog + QStringLiteral("/vantori")} +
                     arguments);
    QVERIFY2(writer.waitForFinished(120000), qPrintable(writer.errorString()));
    const QString errors = QString::fromLocal8Bit(writer.readAllStandardError());
    const QHash<QString, QString> r = reportOf(writer.readAllStandardOutput());
    if (writer.exitCode() != 0 && !r.contains(QStringLiteral("sonde")) &&
        errors.contains(QLatin1String("mount")))
        QSKIP(qPrintable(QStringLiteral("montage impossible ici : ") + errors.trimmed()));
    QVERIFY2(writer.exitStatus() == QProcess::NormalExit && writer.exitCode() == 0,
             qPrintable(QStringLiteral("code %1 : %2").arg(writer.exitCode()).arg(errors)));

    QCOMPARE(r.value(QStringLiteral("sonde")), probe);
    QCOMPARE(r.value(QStringLiteral("avant")), QString::fromLatin1(kOld.toHex()));
    if (refused) {
        QCOMPARE(r.value(QStringLiteral("echec"), QStringLiteral("(pas d'échec)")),
                 FonctionsINI::writeErrorMessage(path));
        QCOMPARE(r.value(QStringLiteral("apres")), r.value(QStringLiteral("avant")));
    } else {
        QVERIFY2(r.contains(QStringLiteral("reussite")), qPrintable(r.value("echec")));
        QVERIFY(r.value(QStringLiteral("apres")) != r.value(QStringLiteral("avant")));
    }
    expectedNames.sort();
    QCOMPARE(r.value(QStringLiteral("dossier")), expectedNames.join(u'/'));
    // The file beside the executable was only ever read.
    QCOMPARE(testsupport::readBytes(base.filePath(QStringLiteral("rw/vantori.INI"))), besidePath);
    QCOMPARE(testsupport::folderEntries(prog),
             QStringList({QStringLiteral("vantori"), QStringLiteral("vantori.INI")}));
}

void TestUnwritable::folderInPlaceOfFile() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("VANTORI.INI"));
    QVERIFY(QDir().mkdir(path));
    QVERIFY(testsupport::writeBytes(path + QStringLiteral("/dedans.txt"), kOld));

    std::optional<QString> message;
    try {
        FonctionsINI::EcrireINI(QStringLiteral("OPTIONS"), QStringLiteral("WORD"),
                                QStringLiteral("0"), path);
    } catch (const UserError& e) {
        message = e.message();
    }
    QCOMPARE(message.value_or(QStringLiteral("(pas d'échec)")),
             FonctionsINI::writeErrorMessage(path));
    QVERIFY(QFileInfo(path).isDir());
    QCOMPARE(testsupport::folderEntries(path), QStringList{QStringLiteral("dedans.txt")});
    QCOMPARE(testsupport::readBytes(path + QStringLiteral("/dedans.txt")), kOld);
    QCOMPARE(testsupport::folderEntries(folder.path()), QStringList{QStringLiteral("VANTORI.INI")});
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
    const qsizetype expected = f.RichEdit1->text().bytes().indexOf("JKHD001");
    QVERIFY(expected >= 0);
    QCOMPARE(f.RichEdit1->selectionStart(), expected);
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
