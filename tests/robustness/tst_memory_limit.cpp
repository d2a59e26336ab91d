// A nomenclature larger than the memory the program can get is refused with "Mémoire
// insuffisante", at start-up and through the open command, and the program goes on: never
// stopped by the system for want of memory. The window runs in a helper process under an
// address-space limit (ulimit -v) a little above what it needs with no text at all.

#include "testsupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kHelper = QStringLiteral(VANTORI_MEMORY_HELPER);
// What the limit leaves for the text, beyond the window's own needs: the load keeps 128 MiB of
// the address space for what the window does after it (fileread_unix.cpp), and 120 MiB remain.
constexpr qint64 kRoomKiB = (128 + 120) * 1024;

struct Run {
    bool normalExit = false;
    int exitCode = -1;
    QStringList errors;
    qint64 paneSize = -1;
    qint64 peakKiB = -1;
};

// The helper in `folder`, under a limit of `limitKiB` (0: none).
Run runHelper(const QString& folder, qint64 limitKiB, const QString& mode, const QString& file) {
    QProcess p;
    QString command = QStringLiteral("exec \"$0\" \"$1\" \"$2\" \"$3\"");
    if (limitKiB > 0)
        command.prepend(QStringLiteral("ulimit -v %1 && ").arg(limitKiB));
    p.start(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), command, kHelper, folder, mode, file});
    Run r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.normalExit = p.exitStatus() == QProcess::NormalExit;
    r.exitCode = p.exitCode();
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.startsWith("error\t"))
            r.errors << QString::fromUtf8(line.mid(6));
        else if (line.startsWith("pane "))
            r.paneSize = line.mid(5).toLongLong();
        else if (line.startsWith("peak "))
            r.peakKiB = line.mid(5).toLongLong();
    }
    return r;
}

// CR LF lines of the export's shape, up to `size` bytes.
QByteArray lines(qsizetype size) {
    const QByteArray line = "JKHD001\t\tColposcopie avec biopsie\t1\t0\t30,00\t\r\n";
    QByteArray out;
    out.reserve(size + line.size());
    while (out.size() + line.size() <= size)
        out += line;
    return out;
}

} // namespace

class TestMemoryLimit : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void refusal_data();
    void refusal();

private:
    qint64 m_baseKiB = 0;
};

void TestMemoryLimit::initTestCase() {
    QTemporaryDir folder;
    QVERIFY(testsupport::writeBytes(folder.filePath(QStringLiteral("CCAM.TXT")), {}));
    QVERIFY(testsupport::writeBytes(folder.filePath(QStringLiteral("GYNECO.TXT")), {}));
    const Run empty = runHelper(folder.path(), 0, QStringLiteral("start"), {});
    QVERIFY(empty.normalExit);
    QCOMPARE(empty.errors, QStringList());
    QVERIFY(empty.peakKiB > 0);
    m_baseKiB = empty.peakKiB;
}

void TestMemoryLimit::refusal_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("message"); // of a refusal; empty: "Mémoire insuffisante."
    QTest::addColumn<QString>("path");    // a file of the system's instead of the text
    QTest::newRow("200 Mo de texte, au démarrage")
        << QStringLiteral("start") << lines(200 << 20) << true << QString() << QString();
    QTest::newRow("200 Mo de texte, par le menu Ouvrir")
        << QStringLiteral("open") << lines(200 << 20) << true << QString() << QString();
    // The file fits; its lines widened to CR LF do not.
    QTest::newRow("80 Mo de sauts de ligne seuls, au démarrage")
        << QStringLiteral("start") << QByteArray(80 << 20, '\n') << true << QString() << QString();
    QTest::newRow("10 Mo de texte, au démarrage (il tient)")
        << QStringLiteral("start") << lines(10 << 20) << false << QString() << QString();
    // Its size says 0; what it gives is counted as it is read, and stops 64 MiB past its size.
    QTest::newRow("/proc/self/pagemap, par le menu Ouvrir")
        << QStringLiteral("open") << QByteArray() << true
        << QStringLiteral("Impossible d'ouvrir le fichier \"/proc/self/pagemap\". Le fichier "
                          "change pendant sa lecture, ou ce n'est pas un fichier ordinaire.")
        << QStringLiteral("/proc/self/pagemap");
}

void TestMemoryLimit::refusal() {
    QFETCH(QString, mode);
    QFETCH(QByteArray, text);
    QFETCH(bool, refused);
    QFETCH(QString, message);
    QFETCH(QString, path);
    QTemporaryDir folder;
    const QString file = path.isEmpty() ? folder.filePath(QStringLiteral("grand.TXT")) : path;
    QVERIFY(!path.isEmpty() || testsupport::writeBytes(file, text));
    // At start-up the big file is the nomenclature; through the menu the start-up one is small.
    const QString ccam = folder.filePath(QStringLiteral("CCAM.TXT"));
    QVERIFY(mode == QLatin1String("start") ? QFile::rename(file, ccam)
                                           : testsupport::writeBytes(ccam, lines(1000)));
    QVERIFY(testsupport::writeBytes(folder.filePath(QStringLiteral("GYNECO.TXT")), lines(1000)));
    text = QByteArray();

    const Run r = runHelper(folder.path(), m_baseKiB + kRoomKiB, mode, file);
    QVERIFY2(r.normalExit && r.exitCode == 0, "the window process did not end normally");
    if (refused) {
        QCOMPARE(r.errors, QStringList{message.isEmpty() ? QStringLiteral("Mémoire insuffisante.")
                                                         : message});
        // The pane keeps what it had: the small start-up file, or its design text.
        QVERIFY(r.paneSize < 1 << 20);
    } else {
        QCOMPARE(r.errors, QStringList());
        QCOMPARE(r.paneSize, qint64(lines(10 << 20).size()));
    }
}

QTEST_GUILESS_MAIN(TestMemoryLimit)
#include "tst_memory_limit.moc"
