// The settings file against the processes that write it: a writer killed with SIGKILL at random
// moments, and several copies writing at once. Each test in a folder of its own.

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

#include <signal.h>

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
    return texte.toUtf8();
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

} // namespace

class TestKilledWriters : public QObject {
    Q_OBJECT

private slots:
    void writerKilledAtRandom();
    void eightCopiesAtOnce();
};

// Kept whole on purpose (about 80 lines): one loop of start, kill at a random moment, recover
// and check; cutting it would split the state each round hands to the next.
void TestKilledWriters::writerKilledAtRandom() {
    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    const QString chemin = dossier.filePath(QStringLiteral("VANTORI.INI"));
    QStringList valeurs;
    for (int k = 0; k < kCles; ++k)
        valeurs << QStringLiteral("depart%1").arg(k);
    QVERIFY(testsupport::writeBytes(chemin, expectedFile(valeurs)));

    QRandomGenerator hasard(20260201);
    constexpr int kTours = 200;
    int toursAvecEcriture = 0;
    int sansAccuse = 0; // kills that fell after a write returned, before its acknowledgement
    for (int tour = 0; tour < kTours; ++tour) {
        QProcess ecrivain;
        ecrivain.start(kEcrivain, {QStringLiteral("boucle"), chemin, QString::number(tour)});
        QVERIFY2(ecrivain.waitForStarted(), qPrintable(ecrivain.errorString()));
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
        QCOMPARE(::kill(pid_t(ecrivain.processId()), SIGKILL), 0);
        QVERIFY(ecrivain.waitForFinished(60000));
        QCOMPARE(ecrivain.exitStatus(), QProcess::CrashExit);
        QVERIFY2(readAcknowledgements(ecrivain, accuses, erreur), qPrintable(erreur));

        // Writes 0 .. accuses-1 returned; write `accuses` may have been under way, and may
        // even have finished without being acknowledged. Every key holds its last returned
        // value (its old one when none), or the one that was under way.
        const QByteArray octets = testsupport::readBytes(chemin);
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
            const QString valeur = QString::fromUtf8(*lu);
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
    }
    QVERIFY(toursAvecEcriture > 0);
    const QStringList restes =
        QDir(dossier.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)
            .filter(QRegularExpression(QStringLiteral("^VANTORI\\.INI.+")));
    // A kill in the middle of a write leaves its temporary file behind.
    qInfo("%d tours sur %d ont changé le fichier ; %d coupures après une écriture achevée mais "
          "non annoncée ; %lld fichiers laissés à côté (coupures en pleine écriture)",
          toursAvecEcriture, kTours, sansAccuse, qlonglong(restes.size()));
}

void TestKilledWriters::eightCopiesAtOnce() {
    QTemporaryDir dossier;
    QVERIFY(dossier.isValid());
    const QString chemin = dossier.filePath(QStringLiteral("partage.INI"));
    constexpr int kCopies = 8;
    constexpr int kEntrees = 200;

    QList<QProcess*> copies;
    for (int c = 0; c < kCopies; ++c) {
        auto* p = new QProcess(this);
        copies << p;
        p->start(kEcrivain, {QStringLiteral("serie"), chemin, QStringLiteral("C%1-").arg(c),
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
}

QTEST_GUILESS_MAIN(TestKilledWriters)
#include "tst_killed_writers.moc"
