// The installed program, unchanged, against the limits of the machine and the files it is given
// as the nomenclature at start-up: an export too large for its address-space limit (prlimit
// --as), /proc/self/pagemap (a regular file whose reported size is not its content), a file
// that grows while it is read, and a named pipe. Each ends in its message and a window that
// works, closes and stores its settings; the load's memory stays bounded.

#include "initext.h"
#include "realprogram.h"
#include "testsupport.h"

#include <QElapsedTimer>
#include <QTest>

#include <memory>

#include <sys/stat.h>

using namespace realprogram;

namespace {

const QString kUserHelper = QStringLiteral(VANTORI_USER_HELPER);

// CR LF lines of the export's shape, up to `size` bytes.
QByteArray exportLines(qsizetype size) {
    const QByteArray line = "JKHD001\t\tColposcopie avec biopsie\t1\t0\t30,00\t\r\n";
    QByteArray out;
    out.reserve(size + line.size());
    while (out.size() + line.size() <= size)
        out += line;
    return out;
}

// The peak resident memory of a running process, in KiB; -1 when it cannot be read.
qint64 peakResidentKiB(qint64 pid) {
    const QByteArray status = testsupport::readBytes(QStringLiteral("/proc/%1/status").arg(pid));
    for (const QByteArray& line : status.split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

QString changingMessage(const QString& path) {
    return QStringLiteral("box Impossible d'ouvrir le fichier \"%1\". Le fichier change pendant "
                          "sa lecture, ou ce n'est pas un fichier ordinaire.")
        .arg(path);
}

} // namespace

class TestRealLimits : public QObject {
    Q_OBJECT

private slots:
    void nomenclatureAtStart_data();
    void nomenclatureAtStart();
};

void TestRealLimits::nomenclatureAtStart_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("addressSpace"); // prlimit --as; 0: no limit
    QTest::newRow("export de 300 Mo sous prlimit --as=600000000 : Mémoire insuffisante")
        << "grand" << qint64(600000000);
    QTest::newRow("export de 20 Mo sous prlimit --as=600000000 : il tient")
        << "moyen" << qint64(600000000);
    QTest::newRow("/proc/self/pagemap : le fichier change") << "pagemap" << qint64(0);
    QTest::newRow("fichier qui grandit pendant sa lecture : le fichier change")
        << "grandit" << qint64(0);
    QTest::newRow("tube nommé : non trouvé!") << "tube" << qint64(0);
}

// Kept whole on purpose (about 90 lines): the row's file, the run that meets it, and the checks
// of the window and the settings it stores.
void TestRealLimits::nomenclatureAtStart() {
    QFETCH(QString, kind);
    QFETCH(qint64, addressSpace);
    Layout lay;
    QVERIFY(lay.make(Placement::Installed, QStringLiteral("tree/bin/vantori"), true));
    QString path = lay.path(QStringLiteral("data/") + kind + QStringLiteral(".TXT"));
    QProcess grower;
    if (kind == QLatin1String("grand") || kind == QLatin1String("moyen")) {
        QVERIFY(
            testsupport::writeBytes(path, exportLines(kind == u"grand" ? 300 << 20 : 20 << 20)));
    } else if (kind == QLatin1String("pagemap")) {
        path = QStringLiteral("/proc/self/pagemap");
    } else if (kind == QLatin1String("tube")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    }
    const auto startGrowing = [&] {
        QVERIFY(testsupport::writeBytes(path, exportLines(1 << 20)));
        grower.start(kUserHelper, {QStringLiteral("grandir"), path, QString::number(kWait)});
        QVERIFY(grower.waitForReadyRead(kWait));
        QCOMPARE(grower.readLine(), QByteArray("pret\n"));
    };
    const auto stopGrowing = [&] {
        if (grower.state() == QProcess::Running) {
            grower.closeWriteChannel();
            QVERIFY(grower.waitForFinished(kWait));
        }
    };
    const bool grows = kind == QLatin1String("grandit");
    const QString ini = lay.path(QStringLiteral("xdg/vantori/vantori.INI"));
    QVERIFY(QDir().mkpath(QFileInfo(ini).absolutePath()));
    QVERIFY(testsupport::writeBytes(
        ini, "[FICHIER]\r\nOUVRIR=" + QFile::encodeName(path) + "\r\n[LISTE]\r\nOUVRIR=" +
                 QFile::encodeName(lay.path("data/GYNECO.TXT")) + "\r\n"));
    if (addressSpace > 0) {
        lay.arguments.prepend(lay.program);
        lay.arguments.prepend(QStringLiteral("--as=%1").arg(addressSpace));
        lay.program = QStringLiteral("prlimit");
    }

    QElapsedTimer clock;
    std::unique_ptr<Run> started;
    QString first;
    // The grower answers the reader's reads; a reader quicker than it (a busy machine) sees the
    // whole file before it grows, loads it and proves nothing: such a run is closed and tried
    // again.
    for (int attempt = 0; attempt < (grows ? 5 : 1); ++attempt) {
        if (grows)
            startGrowing();
        clock.start();
        started = std::make_unique<Run>(lay.program, lay.arguments, lay.env,
                                        lay.path(QStringLiteral("cwd")));
        first = started->next();
        if (!grows || first != optionsLine(false))
            break;
        started->send(QStringLiteral("close"));
        QCOMPARE(started->next(), QStringLiteral("closing"));
        QCOMPARE(started->finish(), 0);
        stopGrowing();
    }
    Run& run = *started;
    if (kind == QLatin1String("grand")) {
        QCOMPARE(first, QStringLiteral("box Mémoire insuffisante."));
    } else if (kind == QLatin1String("tube")) {
        QCOMPARE(first, QStringLiteral("box %1 non trouvé!").arg(path));
        run.send(QStringLiteral("ok"));
        QCOMPARE(run.next(), QStringLiteral("dialog Ouvrir un fichier CCAM|"));
        run.send(QStringLiteral("cancel"));
    } else if (kind != QLatin1String("moyen")) {
        QCOMPARE(first, changingMessage(path));
        // The load's memory stays bounded whatever the file gives.
        const qint64 peak = peakResidentKiB(run.processId());
        qInfo("message après %lld ms, mémoire résidente de pointe %lld Kio",
              qlonglong(clock.elapsed()), qlonglong(peak));
        QVERIFY2(peak > 0 && peak < 256 * 1024, qPrintable(QString::number(peak)));
    }
    if (kind != QLatin1String("tube") && kind != QLatin1String("moyen"))
        run.send(QStringLiteral("ok"));
    // The window works: an option changed, then the close stores it with the rest.
    QCOMPARE(kind == QLatin1String("moyen") ? first : run.next(), optionsLine(false));
    run.send(QStringLiteral("click chk_word"));
    QCOMPARE(run.next(), optionsLine(true));
    run.send(QStringLiteral("close"));
    QCOMPARE(run.next(), QStringLiteral("closing"));
    QCOMPARE(run.finish(), 0);
    stopGrowing();
    const QByteArray bytes = testsupport::readBytes(ini);
    QCOMPARE(iniRead(bytes, "OPTIONS", "WORD"), std::optional(QByteArray("1")));
    QVERIFY(iniRead(bytes, "vantori", "POSITION"));
    QCOMPARE(iniRead(bytes, "FICHIER", "OUVRIR"), std::optional(QFile::encodeName(path)));
}

QTEST_GUILESS_MAIN(TestRealLimits)
#include "tst_real_limits.moc"
