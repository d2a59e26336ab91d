// The benchmarks' test texts: a text repeated to a size is that size, less at most the part of
// a line that would not fit, whatever the size asked against the repeated text's.

#include "benchsupport.h"

#include <QTemporaryDir>
#include <QTest>

class TestBenchSupport : public QObject {
    Q_OBJECT

private slots:
    void writeRepeated_data() {
        QTest::addColumn<QByteArray>("unit");
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<QByteArray>("written");
        const QByteArray unit = "ab\r\ncd\r\n"; // 8 bytes, two lines
        QTest::newRow("one copy exactly") << unit << qsizetype(8) << unit;
        QTest::newRow("two copies exactly") << unit << qsizetype(16) << unit + unit;
        QTest::newRow("a copy and a line") << unit << qsizetype(13) << unit + "ab\r\n";
        QTest::newRow("a copy and less than a line") << unit << qsizetype(11) << unit;
        QTest::newRow("less than a line") << unit << qsizetype(3) << QByteArray();
        QTest::newRow("nothing") << unit << qsizetype(0) << QByteArray();
        QTest::newRow("no line end") << QByteArray("a") << qsizetype(5) << QByteArray("aaaaa");
    }
    void writeRepeated() {
        QFETCH(QByteArray, unit);
        QFETCH(qsizetype, size);
        QFETCH(QByteArray, written);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("text"));
        QCOMPARE(benchsupport::writeRepeated(path, unit, size), written.size());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), written);
    }
};

QTEST_GUILESS_MAIN(TestBenchSupport)
#include "tst_benchsupport.moc"
