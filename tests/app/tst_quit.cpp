// Quitter ends the event loop without closing the window: nothing is stored. The production
// platform asks the real event loop to end, so each row runs the application's loop itself.

#include "testsupport.h"
#include "windowbench.h"

#include "qtplatform.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

using namespace windowtest;

namespace {

// Counts the close events a window receives.
class CloseCounter : public QObject {
public:
    int closes = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Close)
            ++closes;
        return false;
    }
};

} // namespace

class TestQuit : public QObject {
    Q_OBJECT

private slots:
    void quitWritesNothing_data() {
        QTest::addColumn<QStringList>("ini");
        QTest::newRow("no settings file: none appears") << QStringList{};
        QTest::newRow("settings of an earlier close stay byte for byte") << QStringList{
            "[%P]",      "POSITION=303:109:783:533", "[OPTIONS]", "WORD=0", "MATCH=0", "LIGNE=1",
            "AUTOCLIP=1"};
    }
    void quitWritesNothing() {
        QFETCH(QStringList, ini);
        WindowBench bench;
        QVERIFY(bench.writeShortFiles());
        if (!ini.isEmpty())
            QVERIFY(bench.writeIni(ini));
        const QByteArray before = testsupport::readBytes(bench.ini);

        QtPlatform platform;
        TForm1& f = bench.build(&platform);
        QVERIFY(bench.show());
        QCOMPARE(QApplication::focusWidget(), f.Edit1);
        // What a close would store differs from what the file holds.
        f.chk_word->setChecked(true);
        f.chk_clip->setChecked(false);
        f.move(40, 30);
        CloseCounter count;
        f.installEventFilter(&count);

        QTimer::singleShot(0, f.Edit1,
                           [&f] { QTest::keyClick(f.Edit1, Qt::Key_Q, Qt::ControlModifier); });
        // Should Ctrl+Q not end the loop, the test fails here instead of hanging.
        QTimer kept;
        kept.setSingleShot(true);
        connect(&kept, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
        kept.start(60000);
        const int code = QApplication::exec();
        kept.stop();

        QCOMPARE(code, 0);
        QCOMPARE(count.closes, 0);
        QVERIFY(f.isVisible());
        QCOMPARE(QFileInfo::exists(bench.ini), !ini.isEmpty());
        QCOMPARE(testsupport::readBytes(bench.ini), before);
    }
};

VANTORI_WINDOW_TEST_MAIN(TestQuit)
#include "tst_quit.moc"
