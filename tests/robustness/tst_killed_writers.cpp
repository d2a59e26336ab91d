// The settings file against the processes that write it: a writer killed with SIGKILL at random
// moments, and several copies writing at once. Each test in a folder of its own, in two
// placements: a file named by the caller, and the default file of an executable whose folder is
// mounted read-only while the settings file beside it may be written (the store then keeps the
// settings in the configuration folder, starting from that file, which stays as it was).

#include "initext.h"
#include "settings/FonctionsINI.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>

#include <signal.h>
#include <unistd.h>

namespace {

const QString kWriter = QStringLiteral(VANTORI_INI_WRITER);

// What the looping writer rewrites (ini_writer.cpp): four sections of eight keys, each key
// in turn, write n going to key n % 32 with the value "g<generation>-n<n>-" and 300 é.
const QStringList kSections = {QStringLiteral("OPTIONS"), QStringLiteral("FICHIER"),
                               QStringLiteral("LISTE"), QStringLiteral("VANTORI")};
constexpr int kKeysPerSection = 8;
constexpr int kKeys = 4 * kKeysPerSection;

QString keyOf(int k) {
    return QStringLiteral("CLE%1").arg(k % kKeysPerSection);
}

QString writtenValue(int generation, long n) {
    return QStringLiteral("g%1-n%2-").arg(generation).arg(n) + QString(300, QChar(u'é'));
}

// The whole file for these values, with the lines the store does not understand (a comment,
// a line without '=', a blank line) between the entries: they must come through every write.
QByteArray expectedFile(const QStringList& values) {
    QString text = QStringLiteral("; Réglages de Vantori : ligne à garder telle quelle\r\n");
    for (int s = 0; s < kSections.size(); ++s) {
        text += u'[' + kSections[s] + QStringLiteral("]\r\n");
        for (int c = 0; c < kKeysPerSection; ++c) {
            const int k = s * kKeysPerSection + c;
            text += keyOf(k) + u'=' + values[k] + QStringLiteral("\r\n");
            if (c == 3)
                text += QStringLiteral("texte libre sans signe égal\r\n\r\n");
        }
    }
    // The store writes the system's encoding: UTF-8, or Windows' ANSI code page.
    return text.toLocal8Bit();
}

// What the lock file beside the settings file holds, for the failure messages.
QByteArray lockState(const QString& path) {
    QFile f(path + QStringLiteral(".lock"));
    if (!f.open(QIODevice::ReadOnly))
        return "absent";
    const QByteArray content = f.readAll();
    return content.isEmpty() ? QByteArray("vide") : content.toPercentEncoding();
}

// A few microseconds of busy work, so that the kill does not always follow an acknowledgement
// by the same delay.
void spin(quint32 rounds) {
    [[maybe_unused]] volatile quint32 sink = 0;
    for (quint32 i = 0; i < rounds; ++i)
        sink = i;
}

// Reads the writer's acknowledgements (one line per write that has returned).
bool readAcknowledgements(QProcess& p, long& acknowledged, QString& error) {
    while (p.canReadLine()) {
        const QByteArray line = p.readLine().trimmed();
        if (line.startsWith("erreur")) {
            error = QString::fromUtf8(line);
            return false;
        }
        ++acknowledged;
    }
    return true;
}

// Where the writers run and which file they write.
struct Place {
    QString program;     // what to start: the writer, or unshare around it
    QStringList prefix;  // arguments before the writer's own
    QString fileArg;     // the writer's file argument
    QString file;        // the settings file the writes go to
    QString seed;        // the file it starts from while it does not exist, or empty
    QStringList folders; // the folders where nothing but the settings file may stay

    /// The file's bytes as a reader finds them: the seed's while the file does not exist.
    QByteArray bytes() const {
        return testsupport::readBytes(QFile::exists(file) || seed.isEmpty() ? file : seed);
    }
    void start(QProcess& p, const QStringList& arguments) const {
        p.start(program, prefix + arguments);
    }
};

#ifndef _WIN32
QString quoted(const QString& path) {
    return u'\'' + QString(path).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}
#endif

// Lays out the placement in `base` with `initial` as the settings' content; nothing when the
// machine cannot mount (the reason in `reason`).
std::optional<Place> placeIn(const QString& base, bool readOnlyFolder, const QByteArray& initial,
                             QString& reason) {
    const QDir folder(base);
    if (!readOnlyFolder) {
        const QString path = folder.filePath(QStringLiteral("VANTORI.INI"));
        Place p{kWriter, {}, path, path, {}, {base}};
        if (!initial.isNull() && !testsupport::writeBytes(p.file, initial))
            return std::nullopt;
        return p;
    }
#ifdef _WIN32
    reason = QStringLiteral("Windows: no read-only bind mount");
    return std::nullopt;
#else
    if (::geteuid() != 0) {
        reason = QStringLiteral("a read-only bind mount needs root here");
        return std::nullopt;
    }
    // base/prog/vantori is the writer; base/rw/vantori.INI is laid over base/prog/vantori.INI
    // inside a read-only mount of base/prog; the configuration folder is base/xdg.
    for (const char* name : {"prog", "rw", "xdg"})
        if (!folder.mkdir(QString::fromLatin1(name)))
            return std::nullopt;
    const QString prog = folder.filePath(QStringLiteral("prog"));
    const QString besidePath = prog + QStringLiteral("/vantori.INI");
    const QString rw = folder.filePath(QStringLiteral("rw/vantori.INI"));
    if (!QFile::copy(kWriter, prog + QStringLiteral("/vantori")) ||
        !testsupport::writeBytes(besidePath, initial) || !testsupport::writeBytes(rw, initial))
        return std::nullopt;
    if (!qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.filePath(QStringLiteral("xdg")))))
        return std::nullopt;
    const QString steps = QStringLiteral("mount --bind -o ro %1 %1 && mount --bind %2 %3 && "
                                         "exec \"$@\"")
                              .arg(quoted(prog), quoted(rw), quoted(besidePath));
    const QStringList prefix = testsupport::mountNamespace(&reason);
    if (prefix.isEmpty())
        return std::nullopt;
    Place p{prefix.front(),
            prefix.mid(1) + QStringList{QStringLiteral("sh"), QStringLiteral("-c"), steps,
                                        QStringLiteral("sh"), prog + QStringLiteral("/vantori")},
            QStringLiteral("-"),
            folder.filePath(QStringLiteral("xdg/vantori/vantori.INI")),
            rw,
            {folder.filePath(QStringLiteral("xdg/vantori")), prog}};
    return p;
#endif
}

// What a killed write may leave beside the file: its temporary file (never more than the last
// writer's), and the lock file or the lock of its removal, which the next writer takes over
// (counted with `lock`).
QStringList debris(const Place& place, bool lock = true) {
    QStringList leftovers;
    for (const QString& folder : place.folders)
        for (const QString& name : testsupport::folderEntries(folder))
            if (name != QFileInfo(place.file).fileName() && name != QStringLiteral("vantori") &&
                name != QStringLiteral("vantori.INI") &&
                (lock || !(name.endsWith(QStringLiteral(".lock")) ||
                           name.endsWith(QStringLiteral(".lock.rmlock")))))
                leftovers << name;
    return leftovers;
}

} // namespace

class TestKilledWriters : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void writerKilledAtRandom_data();
    void writerKilledAtRandom();
    void eightCopiesAtOnce_data();
    void eightCopiesAtOnce();
};

void TestKilledWriters::cleanup() {
    qunsetenv("XDG_CONFIG_HOME");
}

void TestKilledWriters::writerKilledAtRandom_data() {
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::newRow("fichier indiqué") << false;
    QTest::newRow("dossier de l'exécutable en lecture seule, fichier à côté inscriptible") << true;
}

void TestKilledWriters::eightCopiesAtOnce_data() {
    QTest::addColumn<bool>("readOnlyFolder");
    QTest::addColumn<int>("namespaces"); // 0: none; 1: unshare -r; 2: the same, by an ordinary user
    QTest::newRow("fichier indiqué") << false << 0;
    QTest::newRow("dossier de l'exécutable en lecture seule, fichier à côté inscriptible")
        << true << 0;
    // As sandboxed copies run: from a sibling user namespace a copy cannot read another's
    // /proc/PID/exe, although kill(pid, 0) finds it alive; its lock must hold all the same.
    QTest::newRow("fichier indiqué, chaque copie dans son espace de noms d'utilisateurs")
        << false << 1;
    QTest::newRow("fichier indiqué, copies d'un utilisateur ordinaire, chacune dans son espace "
                  "de noms d'utilisateurs")
        << false << 2;
}

// Kept whole on purpose (about 100 lines): one loop of start, kill at a random moment, recover
// and check, then the write that clears what the kills left; cutting it would split the state
// each round hands to the next.
void TestKilledWriters::writerKilledAtRandom() {
    QFETCH(bool, readOnlyFolder);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QStringList values;
    for (int k = 0; k < kKeys; ++k)
        values << QStringLiteral("depart%1").arg(k);
    QString reason;
    const std::optional<Place> place =
        placeIn(folder.path(), readOnlyFolder, expectedFile(values), reason);
    if (!place && !reason.isEmpty())
        QSKIP(qPrintable(reason));
    QVERIFY(place);
    const QString& path = place->file;
    int maxLeftovers = 0;

    QRandomGenerator random(20260201);
    constexpr int kRounds = VANTORI_KILLS;
    int roundsWithWrite = 0;
    int unacknowledged = 0; // kills that fell after a write returned, before its acknowledgement
    for (int round = 0; round < kRounds; ++round) {
        QProcess writer;
        // Wine now and then fails to start a process among many ("Internal error"): a start is
        // tried again, as it is not what this test is about.
        for (int probe = 0; probe < 3 && writer.state() != QProcess::Running; ++probe) {
            place->start(writer,
                         {QStringLiteral("boucle"), place->fileArg, QString::number(round)});
            writer.waitForStarted();
        }
        QVERIFY2(writer.state() == QProcess::Running, qPrintable(writer.errorString()));
        // Kill it after a random number of writes, then a little later still.
        const long target = long(random.bounded(0, 2 * kKeys));
        long acknowledged = 0;
        QString error;
        while (acknowledged < target) {
            QVERIFY2(readAcknowledgements(writer, acknowledged, error),
                     qPrintable(QStringLiteral("tour %1 : %2 ; verrou : %3")
                                    .arg(round)
                                    .arg(error, QString::fromLatin1(lockState(path)))));
            if (acknowledged >= target)
                break;
            QVERIFY2(
                writer.waitForReadyRead(60000),
                qPrintable(QStringLiteral("tour %1 : l'écrivain ne progresse plus").arg(round)));
        }
        spin(random.bounded(2000000u));
        QCOMPARE(writer.state(), QProcess::Running);
        // SIGKILL on Unix, TerminateProcess on Windows: nothing of the writer runs after it.
        writer.kill();
        QVERIFY(writer.waitForFinished(60000));
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
        QVERIFY2(readAcknowledgements(writer, acknowledged, error), qPrintable(error));

        // Writes 0 .. accuses-1 returned; write `acknowledged` may have been under way, and may
        // even have finished without being acknowledged. Every key holds its last returned
        // value (its old one when none), or the one that was under way.
        const QByteArray fileBytes = place->bytes();
        bool change = false;
        for (int k = 0; k < kKeys; ++k) {
            const std::optional<QByteArray> read =
                iniRead(fileBytes, kSections[k / kKeysPerSection].toUtf8(), keyOf(k).toUtf8());
            QVERIFY2(read, qPrintable(QStringLiteral("tour %1 : %2/%3 perdue")
                                          .arg(round)
                                          .arg(kSections[k / kKeysPerSection], keyOf(k))));
            long lastOne = -1;
            for (long n = 0; n < acknowledged; ++n)
                if (n % kKeys == k)
                    lastOne = n;
            const QString expectedValue = lastOne >= 0 ? writtenValue(round, lastOne) : values[k];
            const QString value = QString::fromLocal8Bit(*read);
            const bool inProgress =
                acknowledged % kKeys == k && value == writtenValue(round, acknowledged);
            QVERIFY2(value == expectedValue || inProgress,
                     qPrintable(QStringLiteral("tour %1, clé %2 : %3 au lieu de %4")
                                    .arg(round)
                                    .arg(k)
                                    .arg(value.left(20), expectedValue.left(20))));
            unacknowledged += inProgress;
            change |= value != values[k];
            values[k] = value;
        }
        roundsWithWrite += change;
        // Byte for byte: nothing else in the file moved, the lines it does not understand
        // included.
        QCOMPARE(fileBytes, expectedFile(values));
        // A dead writer's temporary file lasts only until the next writer holds the lock.
        const QStringList leftovers = debris(*place, false);
        QVERIFY2(leftovers.size() <= 1, qPrintable(leftovers.join(u' ')));
        maxLeftovers = std::max(maxLeftovers, int(leftovers.size()));
    }
    QVERIFY(roundsWithWrite > 0);
    // Whatever the kills left, one more write removes: nothing but the settings file remains.
    QProcess last;
    place->start(last, {QStringLiteral("serie"), place->fileArg, QStringLiteral("FIN"),
                        QStringLiteral("1")});
    QVERIFY(last.waitForStarted());
    last.write("go\n");
    last.closeWriteChannel();
    QVERIFY(last.waitForFinished(60000));
    QCOMPARE(last.readAllStandardOutput(), QByteArray("fini\n"));
    QCOMPARE(debris(*place), QStringList());
    // The file beside the executable that the settings started from is as it was.
    if (!place->seed.isEmpty())
        QCOMPARE(testsupport::readBytes(place->seed), expectedFile([] {
                     QStringList startPoint;
                     for (int k = 0; k < kKeys; ++k)
                         startPoint << QStringLiteral("depart%1").arg(k);
                     return startPoint;
                 }()));
    qInfo("%d tours sur %d ont changé le fichier ; %d coupures après une écriture achevée mais "
          "non annoncée ; au plus %d fichier(s) temporaire(s) laissé(s) à côté, aucun après "
          "l'écriture suivante",
          roundsWithWrite, kRounds, unacknowledged, maxLeftovers);
}

void TestKilledWriters::eightCopiesAtOnce() {
    QFETCH(bool, readOnlyFolder);
    QFETCH(int, namespaces);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QString reason;
    std::optional<Place> place = placeIn(folder.path(), readOnlyFolder, {}, reason);
    if (!place && !reason.isEmpty())
        QSKIP(qPrintable(reason));
    QVERIFY(place);
    if (namespaces > 0) {
#ifdef _WIN32
        QSKIP("Windows: no user namespace");
#else
        if (QProcess::execute(QStringLiteral("unshare"),
                              {QStringLiteral("-r"), QStringLiteral("true")}) != 0)
            QSKIP("no user namespace here (unshare -r)");
        place->prefix = QStringList{QStringLiteral("-r"), place->program} + place->prefix;
        place->program = QStringLiteral("unshare");
        if (namespaces == 2 && ::geteuid() == 0) {
            // The folder is the user's, whose copies each make a namespace of their own.
            QVERIFY(::chown(QFile::encodeName(folder.path()).constData(), 65534, 65534) == 0);
            place->prefix =
                QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                            QStringLiteral("--clear-groups"), place->program} +
                place->prefix;
            place->program = QStringLiteral("setpriv");
        }
#endif
    }
    const QString& path = place->file;
    constexpr int kCopies = 8;
    constexpr int kEntries = VANTORI_COPY_WRITES;

    QList<QProcess*> copies;
    for (int c = 0; c < kCopies; ++c) {
        auto* p = new QProcess(this);
        copies << p;
        place->start(*p, {QStringLiteral("serie"), place->fileArg, QStringLiteral("C%1-").arg(c),
                          QString::number(kEntries)});
    }
    for (QProcess* p : copies)
        QVERIFY2(p->waitForStarted(), qPrintable(p->errorString()));
    // All released at once; QProcess sends only while one waits on it, so send to each first.
    for (QProcess* p : copies)
        p->write("go\n");
    for (QProcess* p : copies) {
        QVERIFY(p->waitForBytesWritten());
        p->closeWriteChannel();
    }
    for (QProcess* p : copies) {
        QVERIFY(p->waitForFinished(600000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->readAllStandardOutput(), QByteArray("fini\n"));
        QCOMPARE(p->exitCode(), 0);
    }
    qDeleteAll(copies);

    const QByteArray fileBytes = testsupport::readBytes(path);
    QStringList lost;
    for (int c = 0; c < kCopies; ++c) {
        for (int i = 0; i < kEntries; ++i) {
            const QByteArray key = QStringLiteral("C%1-%2").arg(c).arg(i).toUtf8();
            if (iniRead(fileBytes, "PARTAGE", key) != key)
                lost << QString::fromUtf8(key);
        }
    }
    QCOMPARE(lost, QStringList());
    QCOMPARE(fileBytes.count("[PARTAGE]"), 1);
    QCOMPARE(fileBytes.count("\r\n"), 1 + kCopies * kEntries);
    QCOMPARE(debris(*place), QStringList());
}

QTEST_GUILESS_MAIN(TestKilledWriters)
#include "tst_killed_writers.moc"
