// The window's placement from values anyone can type into the settings file, on the real
// window: extremes of 32 bits and beyond what a screen can show are kept within bounds before
// they reach Qt (the sanitizer build runs this table too), and the close stores the real frame.

#include "windowbench.h"

#include <QScreen>

#include <algorithm>

using namespace windowtest;

namespace {

QString placement(QRect r) {
    return QStringLiteral("%1:%2:%3:%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

} // namespace

class TestWindowPlacement : public QObject {
    Q_OBJECT

private slots:
    // Placement values anyone can type: positions are kept within what a window system
    // addresses (-32768 to 32767), sizes within twice the virtual desktop (the smallest window
    // at the other end); inside those bounds a placement applies as stored while a screen shows
    // enough of its title bar to drag it (a maximized frame hangs past the edges), else
    // ("fit") the window comes onto the nearest screen, as large as it may hold. The close
    // stores the frame the window really has.
    void extremePlacements_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("applied"); // "W" and "H": twice the desktop; "min": the least
        QTest::newRow("the design bounds") << "303:109:783:533"
                                           << "303:109:783:533";
        // (The offscreen screen of the tests is 800 by 800.)
        QTest::newRow("a maximized frame past the edges") << "-4:-4:808:808"
                                                          << "-4:-4:808:808";
        QTest::newRow("smaller than the screen, buttons and status bar past its edges")
            << "500:500:600:400"
            << "500:500:600:400";
        QTest::newRow("the largest 32-bit values") << "2147483647:2147483647:2147483647:2147483647"
                                                   << "fit 32767:32767:W:H";
        QTest::newRow("the smallest 32-bit value on the left") << "-2147483648:0:800:600"
                                                               << "fit -32768:0:800:600";
        QTest::newRow("the smallest 32-bit values")
            << "-2147483648:-2147483648:-2147483648:-2147483648"
            << "fit -32768:-32768:min:min";
        // Bigger than the screen: the title bar's buttons and the status bar would be off it.
        QTest::newRow("a huge size") << "0:0:100000:100000"
                                     << "fit 0:0:W:H";
        QTest::newRow("as wide as two screens") << "0:0:W:300"
                                                << "fit 0:0:W:300";
        QTest::newRow("the status bar below the screen") << "100:100:400:H"
                                                         << "fit 100:100:400:H";
        QTest::newRow("just inside the bounds") << "32767:-32768:W:H"
                                                << "fit 32767:-32768:W:H";
        QTest::newRow("just outside the bounds") << "32768:-32769:W+1:H+1"
                                                 << "fit 32767:-32768:W:H";
        QTest::newRow("hexadecimal, past 16 bits") << "0x10000:-0x10000:0x7fffffff:0"
                                                   << "fit 32767:-32768:W:min";
        QTest::newRow("far below and to the right") << "5000:4000:800:500"
                                                    << "fit 5000:4000:800:500";
        QTest::newRow("150 pixels of the title bar on screen, at the right") << "-650:100:800:500"
                                                                             << "-650:100:800:500";
        QTest::newRow("50 pixels of the title bar on screen, at the left")
            << "-750:100:800:500"
            << "fit -750:100:800:500";
        QTest::newRow("the title bar above the screen") << "100:-300:300:500"
                                                        << "fit 100:-300:300:500";
    }
    void extremePlacements() {
        QFETCH(QString, stored);
        QFETCH(QString, applied);
        WindowBench b;
        QVERIFY(b.writeShortFiles());
        const QSize desktop = QGuiApplication::primaryScreen()->virtualSize();
        const auto fill = [&](QString s) {
            s.replace(QStringLiteral("W+1"), QString::number(2 * desktop.width() + 1));
            s.replace(QStringLiteral("H+1"), QString::number(2 * desktop.height() + 1));
            s.replace(QStringLiteral("W"), QString::number(2 * desktop.width()));
            return s.replace(QStringLiteral("H"), QString::number(2 * desktop.height()));
        };
        QVERIFY(b.writeIni({"[%P]", "POSITION=" + fill(stored)}));
        TForm1& f = b.build();
        QVERIFY(b.show());
        QVERIFY(b.platform.calls.isEmpty());
        const QSize frame = f.frameGeometry().size() - f.size();
        const QSize least = f.minimumSize() + frame;
        const bool fit = applied.startsWith(QLatin1String("fit "));
        const QStringList v = fill(applied.mid(fit ? 4 : 0)).split(QLatin1Char(':'));
        const auto value = [&](int i, int smallest) {
            return v[i] == QLatin1String("min") ? smallest : v[i].toInt();
        };
        // The offscreen platform moves a window whose client area would start before its own
        // frame margin (a negative frame position) by that margin; X11 places it as asked.
        const QMargins margins = f.windowHandle()->frameMargins();
        const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
        const auto position = [&](int i, int margin) {
            const int p = value(i, 0);
            return offscreen && p < 0 ? p + margin : p;
        };
        QRect expected(position(0, margins.left()), position(1, margins.top()),
                       value(2, least.width()), value(3, least.height()));
        if (fit) {
            const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
            expected = QRect(QPoint(value(0, 0), value(1, 0)),
                             expected.size().boundedTo(area.size()).expandedTo(least));
            expected.moveLeft(
                std::clamp(expected.left(), area.left(), area.right() + 1 - expected.width()));
            expected.moveTop(
                std::clamp(expected.top(), area.top(), area.bottom() + 1 - expected.height()));
        }
        QTRY_COMPARE(f.frameGeometry(), expected);
        QVERIFY(f.close());
        QCOMPARE(b.read(FonctionsINI::NomProgramme(), "POSITION"), placement(expected));
    }
};

VANTORI_WINDOW_TEST_MAIN(TestWindowPlacement)
#include "tst_window_placement.moc"
