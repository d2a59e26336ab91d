// What the program asks of the system, as each system answers: the alert sound of a search
// that finds nothing, the folder of an installed copy's settings, and the reads of a file at
// an offset (an archive's entries read where they lie).

#include "system/fileread.h"
#include "system/os.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestSystem : public QObject {
    Q_OBJECT

private slots:
    void alertSound();
    void settingsFolder_data();
    void settingsFolder();
    void readsAtOffsets_data();
    void readsAtOffsets();
};

void TestSystem::alertSound() {
#ifdef _WIN32
    // MessageBeep with the search's sound type: the call is made and the system takes it.
    QVERIFY(os::systemBeep(1));
#else
    // No system call: the window plays the desktop's own sound instead.
    QVERIFY(!os::systemBeep(1));
#endif
}

void TestSystem::settingsFolder_data() {
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("folder");
#ifdef _WIN32
    QTest::newRow("%APPDATA%, its Vantori folder")
        << QByteArray("APPDATA") << QStringLiteral("C:\\Users\\Hélène\\AppData\\Roaming")
        << QStringLiteral("C:/Users/Hélène/AppData/Roaming/Vantori");
    QTest::newRow("%APPDATA% on a network share")
        << QByteArray("APPDATA") << QStringLiteral("\\\\serveur\\profils\\helene")
        << QStringLiteral("//serveur/profils/helene/Vantori");
#else
    QTest::newRow("$XDG_CONFIG_HOME, its vantori folder")
        << QByteArray("XDG_CONFIG_HOME") << QStringLiteral("/home/hélène/.config")
        << QStringLiteral("/home/hélène/.config/vantori");
#endif
}

void TestSystem::settingsFolder() {
    QFETCH(QByteArray, variable);
    QFETCH(QString, value);
    QFETCH(QString, folder);
    const QByteArray before = qgetenv(variable.constData());
    qputenv(variable.constData(), value.toLocal8Bit());
    const QString got = os::configFolder() + u'/' + os::productFolder();
    qputenv(variable.constData(), before);
    QCOMPARE(got, folder);
}

void TestSystem::readsAtOffsets_data() {
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("from the start") << qint64(0) << qint64(4) << QByteArray("PK\x03\x04");
    QTest::newRow("inside") << qint64(6) << qint64(5) << QByteArray("34567");
    QTest::newRow("cut by the end") << qint64(18) << qint64(10) << QByteArray("EF");
    QTest::newRow("at the end") << qint64(20) << qint64(4) << QByteArray();
    QTest::newRow("far past the end") << (qint64(1) << 40) << qint64(4) << QByteArray();
}

void TestSystem::readsAtOffsets() {
    QFETCH(qint64, offset);
    QFETCH(qint64, count);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    // An accented name: on Windows the file is opened by its UTF-16 name.
    const QString name = dir.filePath(QStringLiteral("Classeur é.zip"));
    QFile out(name);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QCOMPARE(out.write("PK\x03\x04"
                       "1234567890ABCDEF"),
             qint64(20));
    out.close();
    fileread::InputFile file(name);
    QVERIFY(file.isOpen());
    // A read elsewhere first: each read at an offset stands on its own.
    char elsewhere[3];
    QCOMPARE(file.readAt(17, elsewhere, 3), qint64(3));
    QByteArray got(qsizetype(count), '\0');
    const qint64 n = file.readAt(offset, got.data(), count);
    QVERIFY(n >= 0);
    got.truncate(qsizetype(n));
    QCOMPARE(got, expected);
}

QTEST_GUILESS_MAIN(TestSystem)
#include "tst_system.moc"
