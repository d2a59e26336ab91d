// The result list against the occurrence counter's own pass, measured in the same run: for a
// rare code and for « e » (on nearly every line), under each option set, on the real CCAM export
// and on 300 MB of its lines. Per row: the counter's pass alone, the list's pass alone (the
// counter's pass plus the rows), the list made on the real window (typed text to summary shown,
// the 150 ms pause taken off), the delay of a key pressed in the search box while the window
// makes the list against the same key on the idle window, and the list's bytes a row.
//
// bench_results [--small]   (--small: the CCAM export only)

#include "Unit1.h"
#include "benchsupport.h"
#include "ccam/actindex.h"
#include "resultlistband.h"
#include "resultlistmodel.h"
#include "results/resultlist.h"
#include "search/counter.h"
#include "view/nomenclatureview.h"
#include "view/pane.h"
#include "windowbench.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QInputDevice>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct OptionSet {
    const char* label;
    SearchOptions options;
};

const OptionSet kSets[] = {
    {"none", {}},
    {"Ligne/Mot", {false, false, true, false, false}},
    {"Mot Exact", {true, false, false, false, false}},
    {"Casse Exacte", {false, true, false, false, false}},
    {"Sans accents", {false, false, false, true, false}},
    {"Tous les mots", {false, false, false, false, true}},
    {"Mot+Casse+accents+Ligne", {true, true, true, true, false}},
};

const char* const kSearches[] = {"JKQX015", "e"};

// The pause the band waits after a change before it makes the list.
constexpr double kQuietMs = 150;

// Keys pressed in the search box as the window system delivers them: posted from a thread of
// their own every 7 ms, whatever the window is doing, each with the moment it was posted; the
// box records how long each took to reach it. The key moves the caret and changes no text, so
// the list goes on.
class KeyProbe : public QObject {
public:
    explicit KeyProbe(QWidget* box) : m_box(box) {
        box->installEventFilter(this);
        QInputDevice::primaryKeyboard(); // made here, in the window's thread, once
        m_thread = std::thread([this] {
            bool right = true;
            while (!m_stop) {
                std::this_thread::sleep_for(std::chrono::milliseconds(7));
                if (!m_on)
                    continue;
                auto* key = new PostedKey(right ? Qt::Key_Right : Qt::Key_Left);
                right = !right;
                QCoreApplication::postEvent(m_box, key);
            }
        });
    }
    ~KeyProbe() override {
        m_stop = true;
        m_thread.join();
        m_box->removeEventFilter(this);
    }
    /// Starts or stops the keys; the delays of those that reached the box so far.
    void press(bool on) { m_on = on; }
    std::vector<double> take() { return std::exchange(m_delays, {}); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (auto* key = dynamic_cast<PostedKey*>(event))
            m_delays.push_back(double(nowNs() - key->postedNs) / 1e6);
        return false;
    }

private:
    static std::int64_t nowNs() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    struct PostedKey : QKeyEvent {
        explicit PostedKey(int key) : QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier) {}
        std::int64_t postedNs = nowNs();
    };

    QWidget* m_box;
    std::thread m_thread;
    std::atomic<bool> m_on{false};
    std::atomic<bool> m_stop{false};
    std::vector<double> m_delays;
};

double maxOf(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

bool listDone(const ResultListBand& band) {
    const QString s = band.summary()->text();
    return !s.isEmpty() && !s.endsWith(QStringLiteral("…")) && s != QStringLiteral("…");
}

void setBoxes(TForm1& form, SearchOptions o) {
    form.chk_word->setChecked(o.wholeWord);
    form.chk_match->setChecked(o.matchCase);
    form.chk_ligne->setChecked(o.wholeLine);
    form.chk_accents->setChecked(o.ignoreAccents);
    form.chk_tousmots->setChecked(o.allWords);
}

struct WindowRun {
    double listMs = 0;
    std::vector<double> busyDelays;
    std::vector<double> idleDelays;
};

// The list made on the window for `search`, keys pressed while it is made, then as long on the
// idle window (at least 100 ms).
WindowRun onWindow(TForm1& form, KeyProbe& probe, const QString& search) {
    ResultListBand& band = *form.resultList();
    WindowRun run;
    form.Edit1->clear();
    QCoreApplication::processEvents();
    QElapsedTimer t;
    t.start();
    form.Edit1->setText(search);
    while (t.elapsed() < kQuietMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    probe.take();
    probe.press(true);
    while (!listDone(band))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    run.listMs = double(t.nsecsElapsed()) / 1e6 - kQuietMs;
    run.busyDelays = probe.take();
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < std::max<qint64>(100, qint64(run.listMs)))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    probe.press(false);
    run.idleDelays = probe.take();
    return run;
}

void runRows(const char* textName, TForm1& form, int runs) {
    const TextBuffer& text = form.RichEdit1->text();
    KeyProbe probe(form.Edit1);
    ccam::ActIndex index(text.view());
    QElapsedTimer t;
    t.start();
    index.complete();
    std::printf("\n%s: %lld bytes, %lld lines; the act index, once per text: %.1f ms\n", textName,
                (long long)text.size(), (long long)text.lineCount(),
                double(t.nsecsElapsed()) / 1e6);
    std::printf("%-8s %-24s %8s %9s %9s %8s %5s %9s %5s %13s %13s %6s %5s\n", "search", "options",
                "lines", "N", "counter", "list", "x", "window", "x", "key busy", "key idle",
                "x idle", "B/row");
    for (const char* search : kSearches) {
        for (const OptionSet& set : kSets) {
            const QString q = QString::fromLatin1(search);
            qsizetype total = 0;
            const double counterMs = benchsupport::bestMs(runs, [&] {
                OccurrenceCounter counter(text, q, set.options);
                counter.advance();
                total = counter.total();
                return total;
            });
            qsizetype lines = 0;
            std::size_t bytes = 0;
            qsizetype rows = 0;
            const double listMs = benchsupport::bestMs(runs, [&] {
                results::ResultList list(text, index, q, set.options);
                list.advance();
                lines = list.lineCount();
                bytes = list.memoryBytes();
                rows = list.rowCount();
                return lines;
            });
            setBoxes(form, set.options);
            const WindowRun w = onWindow(form, probe, q);
            // Keys are pressed every 7 ms: a list made sooner has none (shown as « - »).
            const QByteArray busy =
                w.busyDelays.empty()
                    ? QByteArray("     -/     -")
                    : QString::asprintf("%6.2f/%6.2f", benchsupport::median(w.busyDelays),
                                        maxOf(w.busyDelays))
                          .toLatin1();
            const double idleMax = maxOf(w.idleDelays);
            std::printf("%-8s %-24s %8lld %9lld %9.1f %8.1f %5.2f %9.1f %5.2f %s %6.2f/%6.2f %6s "
                        "%5.1f\n",
                        search, set.label, (long long)lines, (long long)total, counterMs, listMs,
                        listMs / counterMs, w.listMs, w.listMs / counterMs, busy.constData(),
                        benchsupport::median(w.idleDelays), idleMax,
                        w.busyDelays.empty() || idleMax <= 0
                            ? "-"
                            : QByteArray::number(maxOf(w.busyDelays) / idleMax, 'f', 1).constData(),
                        rows ? double(bytes) / double(rows) : 0);
            std::fflush(stdout);
        }
    }
    std::printf("times in ms; x: against the counter's pass; key busy, key idle: median/longest "
                "delay of a key pressed in the search box while the window makes the list, and on "
                "the idle window (one frame: 16.7 ms); x idle: longest against longest\n");
}

bool bench(const char* textName, const QByteArray& ccam, qsizetype size, int runs) {
    QTemporaryDir dir;
    const QString nomenclature = dir.filePath(QStringLiteral("CCAM.TXT"));
    if (benchsupport::writeRepeated(nomenclature, ccam, size > 0 ? size : ccam.size()) < 0)
        return false;
    return benchsupport::onRealWindow(dir, [&](TForm1& form) {
        form.ListeResultats->trigger();
        QCoreApplication::processEvents();
        runRows(textName, form, runs);
    });
}

} // namespace

int main(int argc, char* argv[]) {
    benchsupport::offscreenUnlessChosen();
    QApplication app(argc, argv);
    const QByteArray ccam = benchsupport::sampleExport();
    const bool small = argc > 1 && std::strcmp(argv[1], "--small") == 0;
    std::printf("Result list against the counter's own pass, on the %s platform\n",
                qPrintable(QGuiApplication::platformName()));
    bool ok = bench("CCAM export (edition 78)", ccam, 0, 5);
    if (!small)
        ok = bench("300 MB of CCAM lines", ccam, 300'000'000, 1) && ok;
    return ok ? 0 : 1;
}
