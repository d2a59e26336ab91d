// The program as bench_startup launches it: the same entry as app/main.cpp (application object
// without arguments, French dialogs, the real platform, the main window shown), plus a watch on
// the event loop that reports the moment the window, with its files shown, has nothing left to
// do. Started in a folder holding CCAM.TXT and GYNECO.TXT, with its settings beside it.
//
// Output, one line on stdout:  idle <CLOCK_MONOTONIC ns> <pane bytes> <lines> <VmHWM KiB> [keys]
// or                           box <text of the modal box that holds the window>
// With the argument --keys it then times, on the loaded text, Ctrl+End and horizontal scroll
// steps, each followed by a synchronous repaint of the pane (milliseconds).
#include "Unit1.h"
#include "benchsupport.h"
#include "qtplatform.h"
#include "view/nomenclatureview.h"
#include "view/pane.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QBasicTimer>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QScrollBar>
#include <QTranslator>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

std::int64_t nowNs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

long voluntarySwitches() {
    rusage r{};
    getrusage(RUSAGE_THREAD, &r);
    return r.ru_nvcsw;
}

// A stretch of the loop counts as idle when the thread slept in it for at least this long
// while using almost no processor: nothing was pending, not even a zero-delay timer.
constexpr std::int64_t kIdleWallNs = 30'000'000;
constexpr std::int64_t kIdleCpuNs = 2'000'000;

using benchsupport::peakKiB;

double elapsedMs(std::int64_t since) {
    return double(nowNs(CLOCK_MONOTONIC) - since) / 1e6;
}

// Times a key on the pane and the repaint it asks for.
double timedKey(NomenclatureView* view, Qt::Key key, Qt::KeyboardModifiers mods) {
    const std::int64_t t0 = nowNs(CLOCK_MONOTONIC);
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(view, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(view, &release);
    view->viewport()->repaint();
    return elapsedMs(t0);
}

// Ctrl+End (cold), then scroll steps back to the left by the horizontal bar, each repainted.
void timeKeys(NomenclatureView* view) {
    std::printf(" ctrlend %.3f", timedKey(view, Qt::Key_End, Qt::ControlModifier));
    QScrollBar* bar = view->horizontalScrollBar();
    std::vector<double> steps;
    for (int i = 0; i < 40; ++i) {
        const std::int64_t t0 = nowNs(CLOCK_MONOTONIC);
        bar->triggerAction(i % 2 ? QAbstractSlider::SliderPageStepSub
                                 : QAbstractSlider::SliderSingleStepSub);
        view->viewport()->repaint();
        steps.push_back(elapsedMs(t0));
    }
    for (int i = 0; i < 20; ++i) {
        const std::int64_t t0 = nowNs(CLOCK_MONOTONIC);
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        view->viewport()->repaint();
        steps.push_back(elapsedMs(t0));
    }
    std::sort(steps.begin(), steps.end());
    std::printf(" scroll_median %.3f scroll_max %.3f", steps[steps.size() / 2], steps.back());
    std::printf(" home %.3f", timedKey(view, Qt::Key_Home, Qt::ControlModifier));
}

class IdleWatch : public QObject {
public:
    // Watches from before the window is built, so that a box the start-up steps open is seen.
    explicit IdleWatch(bool keys) : m_keys(keys) {
        QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
        connect(d, &QAbstractEventDispatcher::aboutToBlock, this, &IdleWatch::aboutToBlock);
        connect(d, &QAbstractEventDispatcher::awake, this, &IdleWatch::awake);
        // Wakes the loop now and then so that a quiet stretch is seen without waiting for the
        // window's own one-second timer.
        m_tick.start(50, this);
    }

    void setWindow(TForm1* window) {
        m_window = window;
        m_pane = window->RichEdit1->widget();
        if (auto* view = qobject_cast<NomenclatureView*>(m_pane))
            view->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            m_painted = true;
        return false;
    }
    void timerEvent(QTimerEvent*) override {}

private:
    void aboutToBlock() {
        m_blockWall = nowNs(CLOCK_MONOTONIC);
        m_blockCpu = nowNs(CLOCK_THREAD_CPUTIME_ID);
        m_blockSwitches = voluntarySwitches();
    }

    void awake() {
        if (m_blockWall == 0 || m_done)
            return;
        const std::int64_t wall = nowNs(CLOCK_MONOTONIC) - m_blockWall;
        const std::int64_t cpu = nowNs(CLOCK_THREAD_CPUTIME_ID) - m_blockCpu;
        const bool slept = voluntarySwitches() > m_blockSwitches;
        const std::int64_t idleSince = m_blockWall;
        m_blockWall = 0;
        if (wall < kIdleWallNs || cpu > kIdleCpuNs || !slept)
            return;
        if (QWidget* box = QApplication::activeModalWidget()) {
            m_done = true;
            const auto* message = qobject_cast<QMessageBox*>(box);
            std::printf("box %s\n", qPrintable(message ? message->text() : box->windowTitle()));
            finish();
        }
        if (!m_window)
            return;
        const QWindow* w = m_window->windowHandle();
        if (!m_painted || !w || !w->isExposed())
            return;
        m_done = true;
        const TextBuffer& text = m_window->RichEdit1->text();
        std::printf("idle %lld %lld %lld %lld", static_cast<long long>(idleSince),
                    static_cast<long long>(text.size()), static_cast<long long>(text.lineCount()),
                    peakKiB());
        if (m_keys) {
            if (auto* view = qobject_cast<NomenclatureView*>(m_pane))
                timeKeys(view);
        }
        std::printf("\n");
        finish();
    }

    [[noreturn]] void finish() {
        std::fflush(stdout);
        // No close: the settings stay as they were and the teardown is not what is measured.
        _exit(0);
    }

    TForm1* m_window = nullptr;
    bool m_keys;
    QWidget* m_pane = nullptr;
    bool m_painted = false;
    bool m_done = false;
    std::int64_t m_blockWall = 0;
    std::int64_t m_blockCpu = 0;
    long m_blockSwitches = 0;
    QBasicTimer m_tick;
};

} // namespace

int main(int argc, char* argv[]) {
    const bool keys = argc > 1 && QByteArray(argv[1]) == "--keys";
    // From here on, what app/main.cpp does.
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    QApplication app(qtArgc, qtArgv);

    QTranslator qtFrench;
    if (qtFrench.load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"),
                      QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtFrench);

    IdleWatch watch(keys);
    QtPlatform platform;
    TForm1 Form1(platform);
    watch.setWindow(&Form1);
    Form1.show();
    app.exec();
    return 0;
}
