// What the program asks of the system, as each system answers: the alert sound of a search
// that finds nothing, and the folder of an installed copy's settings.

#include "system/os.h"

#include <QDir>
#include <QTest>

class TestSystem : public QObject {
    Q_OBJECT

private slots:
    void alertSound();
    void settingsFolder_data();
    void settingsFolder();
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

QTEST_GUILESS_MAIN(TestSystem)
#include "tst_system.moc"
