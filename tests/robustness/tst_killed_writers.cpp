// The settings file against the processes that write it: a writer killed with SIGKILL at random
// moments, and several copies writing at once. Each test in a folder of its own, in two
// placements: a file named by the caller, and the default file of an executable whose folder is
// mounted read-only while the settings file beside it may be written (the store then keeps the
// settings in the configuration folder, starting from that file, which stays as it was).

#include "FonctionsINI.h"
#include "initext.h"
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

const QString kEcrivain = QStringLiteral(VANTORI_INI_WRITER);

// What the looping writer rewrites (ini_writer.cpp): four sections of eight keys, each key
// in turn, write n going to key n % 32 with the value "g<generation>-n<n>-" and 300 é.
const QStringList kSections = {QStringLiteral("OPTIONS"), QStringLiteral("FICHIER"),
                               QStringLiteral("LISTE"), QStringLiteral("VANTORI")};
constexpr int kClesParSection = 8;
constexpr int kCles = 4 * kClesParSection;

QString keyOf(int k) {
    return QStringLiteral("CLE%1").arg(k % kClesParSection);
}

QString writtenValue(int generation, long n) {
    return QStringLiteral("g%1-n%2-").arg(generation).arg(n) + QString(300, QChar(u'é'));
}

// The whole file for these values, with the lines the store does not understand (a comment,
// a line without '=', a blank line) between the entries: they must come through every write.
QByteArray expectedFile(const QStringList& valeurs) {
    QString texte = QStringLiteral("; Réglages de Vantori : ligne à garder telle quelle\r\n");
    for (int s = 0; s < kSections.size(); ++s) {
        texte += u'[' + kSections[s] + QStringLiteral("]\r\n");
        for (int c = 0; c < kClesParSection; ++c) {
            const int k = s * kClesParSection + c;
            texte += keyOf(k) + u'=' + valeurs[k] + QStringLiteral("\r\n");
            if (c == 3)
                texte += QStringLiteral("texte libre sans signe égal\r\n\r\n");
        }
    }
    // The store writes the system's encoding: UTF-8, or Windows' ANSI code page.
    return texte.toLocal8Bit();
}

// What the lock file beside the settings file holds, for the failure messages.
QByteArray lockState(const QString& chemin) {
    QFile f(chemin + QStringLiteral(".lock"));
    if (!f.open(QIODevice::ReadOnly))
        return "absent";
    const QByteArray contenu = f.readAll();
    return contenu.isEmpty() ? QByteArray("vide") : contenu.toPercentEncoding();
}

// A few microseconds of busy work, so that the kill does not always follow an acknowledgement
// by the same delay.
void spin(quint32 tours) {
    [[maybe_unused]] volatile quint32 puits = 0;
    for (quint32 i = 0; i < tours; ++i)
        puits = i;
}

// Reads the writer's acknowledgements (one line per write that has returned).
bool readAcknowledgements(QProcess& p, long& accuses, QString& erreur) {
    while (p.canReadLine()) {
        const QByteArray ligne = p.readLine().trimmed();
        if (ligne.startsWith("erreur")) {
            erreur = QString::fromUtf8(ligne);
            return false;
        }
        ++accuses;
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
QString quoted(const QString& chemin) {
    return u'\'' + QString(chemin).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}
#endif

// Lays out the placement in `base` with `initial` as the settings' content; nothing when the
// machine cannot mount (the reason in `raison`).
std::optional<Place> placeIn(const QString& base, bool readOnlyFolder, const QByteArray& initial,
                             QString& raison) {
    const QDir dossier(base);
    if (!readOnlyFolder) {
        const QString chemin = dossier.filePath(QStringLiteral("VANTORI.INI"));
        Place p{kEcrivain, {}, chemin, chemin, {}, {base}};
        if (!initial.isNull() && !testsupport::writeBytes(p.file, initial))
            return std::nullopt;
        return p;
    }
#ifdef _WIN32
    raison = QStringLiteral("Windows: no read-only bind mount");
    return std::nullopt;
#else
    if (::geteuid() != 0) {
        raison = QStringLiteral("a read-only bind mount needs root here");
        return std::nullopt;
    }
    // base/prog/vantori is the writer; base/rw/vantori.INI is laid over base/prog/vantori.INI
    // inside a read-only mount of base/prog; the configuration folder is base/xdg.
    for (const char* nom : {"prog", "rw", "xdg"})
        if (!dossier.mkdir(QString::fromLatin1(nom)))
            return std::nullopt;
    const QString prog = dossier.filePath(QStringLiteral("prog"));
    const QString aCote = prog + QStringLiteral("/vantori.INI");
    const QString rw = dossier.filePath(QStringLiteral("rw/vantori.INI"));
    if (!QFile::copy(kEcrivain, prog + QStringLiteral("/vantori")) ||
        !testsupport::writeBytes(aCote, initial) || !testsupport::writeBytes(rw, initial))
        return std::nullopt;
    if (!qputenv("XDG_CONFIG_HOME", QFile::encodeName(dossier.filePath(QStringLiteral("xdg")))))
        return std::nullopt;
    const QString etapes = QStringLiteral("mount --bind -o ro %1 %1 && mount --bind %2 %3 && "
                                          "exec \"$@\"")
                               .arg(quoted(prog), quoted(rw), quoted(aCote));
    const QStringList prefix = testsupport::mountNamespace(&raison);
    if (prefix.isEmpty())
        return std::nullopt;
    Place p{prefix.front(),
            prefix.mid(1) + QStringList{QStringLiteral("sh"), QStringLiteral("-c"), etapes,
                                        QStringLiteral("sh"), prog + QStringLiteral("/vantori")},
            QStringLiteral("-"),
            dossier.filePath(QStringLiteral("xdg/vantori/vantori.INI")),
            rw,
            {dossier.filePath(QStringLiteral("xdg/vantori")), prog}};
    return p;
#endif
}

// What a killed write may leave beside the file: its temporary file (never more than the last
// writer's), and the lock file or the lock of its removal, which the next writer takes over
// (counted with `lock`).
QStringList debris(const Place& lieu, bool lock = true) {
    QStringList restes;
    for (const QString& dossier : lieu.folders)
        for (const QString& nom : testsupport::folderEntries(dossier))
            if (nom != QFileInfo(lieu.file).fileName() && nom != QStringLiteral("vantori") &&
                nom != QStringLiteral("vantori.INI") &&
                (lock || !(nom.endsWith(QStringLiteral(".lock")) ||
                           nom.endsWith(QStringLiteral(".lock.rmlock")))))
                restes << nom;
    return restes;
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
    writerKilledAtRandom_data();
}

// Kept whole on purpose (about 100 lines): one loop of start, kill at a random moment, recover
// and check, then the write that clears what the kills left; cutting it would split the state
// each round hands to the next.
void TestKilledWriters::writerKilledAtRandom() {
    QFETCH(bool, readOnlyFolder);
    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    QStringList valeurs;
    for (int k = 0; k < kCles; ++k)
        valeurs << QStringLiteral("depart%1").arg(k);
    QString raison;
    const std::optional<Place> lieu =
        placeIn(dossier.path(), readOnlyFolder, expectedFile(valeurs), raison);
    if (!lieu && !raison.isEmpty())
        QSKIP(qPrintable(raison));
    QVERIFY(lieu);
    const QString& chemin = lieu->file;
    int restesMax = 0;

    QRandomGenerator hasard(20260201);
    constexpr int kTours = VANTORI_KILLS;
    int toursAvecEcriture = 0;
    int sansAccuse = 0; // kills that fell after a write returned, before its acknowledgement
    for (int tour = 0; tour < kTours; ++tour) {
        QProcess ecrivain;
        // Wine now and then fails to start a process among many ("Internal error"): a start is
        // tried again, as it is not what this test is about.
        for (int essai = 0; essai < 3 && ecrivain.state() != QProcess::Running; ++essai) {
            lieu->start(ecrivain, {QStringLiteral("boucle"), lieu->fileArg, QString::number(tour)});
            ecrivain.waitForStarted();
        }
        QVERIFY2(ecrivain.state() == QProcess::Running, qPrintable(ecrivain.errorString()));
        // Kill it after a random number of writes, then a little later still.
        const long cible = long(hasard.bounded(0, 2 * kCles));
        long accuses = 0;
        QString erreur;
        while (accuses < cible) {
            QVERIFY2(readAcknowledgements(ecrivain, accuses, erreur),
                     qPrintable(QStringLiteral("tour %1 : %2 ; verrou : %3")
                                    .arg(tour)
                                    .arg(erreur, QString::fromLatin1(lockState(chemin)))));
            if (accuses >= cible)
                break;
            QVERIFY2(
                ecrivain.waitForReadyRead(60000),
                qPrintable(QStringLiteral("tour %1 : l'écrivain ne progresse plus").arg(tour)));
        }
        spin(hasard.bounded(2000000u));
        QCOMPARE(ecrivain.state(), QProcess::Running);
        // SIGKILL on Unix, TerminateProcess on Windows: nothing of the writer runs after it.
        ecrivain.kill();
        QVERIFY(ecrivain.waitForFinished(60000));
        QCOMPARE(ecrivain.exitStatus(), QProcess::CrashExit);
        QVERIFY2(readAcknowledgements(ecrivain, accuses, erreur), qPrintable(erreur));

        // Writes 0 .. accuses-1 returned; write `accuses` may have been under way, and may
        // even have finished without being acknowledged. Every key holds its last returned
        // value (its old one when none), or the one that was under way.
        const QByteArray octets = lieu->bytes();
        bool change = false;
        for (int k = 0; k < kCles; ++k) {
            const std::optional<QByteArray> lu =
                iniRead(octets, kSections[k / kClesParSection].toUtf8(), keyOf(k).toUtf8());
            QVERIFY2(lu, qPrintable(QStringLiteral("tour %1 : %2/%3 perdue")
                                        .arg(tour)
                                        .arg(kSections[k / kClesParSection], keyOf(k))));
            long derniere = -1;
            for (long n = 0; n < accuses; ++n)
                if (n % kCles == k)
                    derniere = n;
            const QString attendue = derniere >= 0 ? writtenValue(tour, derniere) : valeurs[k];
            const QString valeur = QString::fromLocal8Bit(*lu);
            const bool enCours = accuses % kCles == k && valeur == writtenValue(tour, accuses);
            QVERIFY2(valeur == attendue || enCours,
                     qPrintable(QStringLiteral("tour %1, clé %2 : %3 au lieu de %4")
                                    .arg(tour)
                                    .arg(k)
                                    .arg(valeur.left(20), attendue.left(20))));
            sansAccuse += enCours;
            change |= valeur != valeurs[k];
            valeurs[k] = valeur;
        }
        toursAvecEcriture += change;
        // Byte for byte: nothing else in the file moved, the lines it does not understand
        // included.
        QCOMPARE(octets, expectedFile(valeurs));
        // A dead writer's temporary file lasts only until the next writer holds the lock.
        const QStringList restes = debris(*lieu, false);
        QVERIFY2(restes.size() <= 1, qPrintable(restes.join(u' ')));
        restesMax = std::max(restesMax, int(restes.size()));
    }
    QVERIFY(toursAvecEcriture > 0);
    // Whatever the kills left, one more write removes: nothing but the settings file remains.
    QProcess dernier;
    lieu->start(dernier, {QStringLiteral("serie"), lieu->fileArg, QStringLiteral("FIN"),
                          QStringLiteral("1")});
    QVERIFY(dernier.waitForStarted());
    dernier.write("go\n");
    dernier.closeWriteChannel();
    QVERIFY(dernier.waitForFinished(60000));
    QCOMPARE(dernier.readAllStandardOutput(), QByteArray("fini\n"));
    QCOMPARE(debris(*lieu), QStringList());
    // The file beside the executable that the settings started from is as it was.
    if (!lieu->seed.isEmpty())
        QCOMPARE(testsupport::readBytes(lieu->seed), expectedFile([] {
                     QStringList depart;
                     for (int k = 0; k < kCles; ++k)
                         depart << QStringLiteral("depart%1").arg(k);
                     return depart;
                 }()));
    qInfo("%d tours sur %d ont changé le fichier ; %d coupures après une écriture achevée mais "
          "non annoncée ; au plus %d fichier(s) temporaire(s) laissé(s) à côté, aucun après "
          "l'écriture suivante",
          toursAvecEcriture, kTours, sansAccuse, restesMax);
}

void TestKilledWriters::eightCopiesAtOnce() {
    QFETCH(bool, readOnlyFolder);
    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    QString raison;
    const std::optional<Place> lieu = placeIn(dossier.path(), readOnlyFolder, {}, raison);
    if (!lieu && !raison.isEmpty())
        QSKIP(qPrintable(raison));
    QVERIFY(lieu);
    const QString& chemin = lieu->file;
    constexpr int kCopies = 8;
    constexpr int kEntrees = VANTORI_COPY_WRITES;

    QList<QProcess*> copies;
    for (int c = 0; c < kCopies; ++c) {
        auto* p = new QProcess(this);
        copies << p;
        lieu->start(*p, {QStringLiteral("serie"), lieu->fileArg, QStringLiteral("C%1-").arg(c),
                         QString::number(kEntrees)});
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

    const QByteArray octets = testsupport::readBytes(chemin);
    QStringList perdues;
    for (int c = 0; c < kCopies; ++c) {
        for (int i = 0; i < kEntrees; ++i) {
            const QByteArray cle = QStringLiteral("C%1-%2").arg(c).arg(i).toUtf8();
            if (iniRead(octets, "PARTAGE", cle) != cle)
                perdues << QString::fromUtf8(cle);
        }
    }
    QCOMPARE(perdues, QStringList());
    QCOMPARE(octets.count("[PARTAGE]"), 1);
    QCOMPARE(octets.count("\r\n"), 1 + kCopies * kEntrees);
    QCOMPARE(debris(*lieu), QStringList());
}

QTEST_GUILESS_MAIN(TestKilledWriters)
#include "tst_killed_writers.moc"
