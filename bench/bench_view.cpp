// The nomenclature view against the cost of merely reading a file: load and first paint of the
// real CCAM export and of 30 MB and 300 MB texts made of its lines, peak memory of the 300 MB
// case, and the keys that cross a 10 MB line. Baselines are measured in the same run.
#include "benchsupport.h"
#include "text/textload.h"
#include "view/nomenclatureview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

double milliseconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

using benchsupport::median;

// What any viewer has to pay: the bytes from disk into memory, and the lines counted.
qsizetype readAndCountLines(const QString& path) {
    FILE* f = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!f)
        qFatal("cannot open %s", qPrintable(path));
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    // Left uninitialised, as a loader's buffer is: the read itself brings the pages in.
    const std::unique_ptr<char[]> bytes(new char[size_t(size)]);
    if (std::fread(bytes.get(), 1, size_t(size), f) != size_t(size))
        qFatal("short read on %s", qPrintable(path));
    std::fclose(f);
    qsizetype lines = 1;
    const char* p = bytes.get();
    const char* const end = p + size;
    while (const void* hit = std::memchr(p, '\n', size_t(end - p))) {
        ++lines;
        p = static_cast<const char*>(hit) + 1;
    }
    return lines;
}

struct LoadSplit {
    double loader = 0; // read, normalise and index (textload, one pass)
    double index = 0;  // nothing left to do: the load indexes as it reads
    double view = 0;   // setText and the first paint
};

// The pane's load as the window runs it: read and normalise, index, show, paint.
LoadSplit loadAndPaint(NomenclatureView& view, const QString& path) {
    LoadSplit split;
    QElapsedTimer timer;
    timer.start();
    TextBuffer text = textload::loadText(path);
    split.loader = double(timer.nsecsElapsed()) / 1e6;
    split.index = double(timer.nsecsElapsed()) / 1e6 - split.loader;
    view.setText(std::move(text));
    view.viewport()->repaint();
    split.view = double(timer.nsecsElapsed()) / 1e6 - split.loader - split.index;
    return split;
}

// A text of CCAM lines repeated up to `size` bytes, cut after a whole line.
void writeRepeated(const QString& path, const QByteArray& lines, qsizetype size) {
    if (benchsupport::writeRepeated(path, lines, size) < 0)
        qFatal("cannot write %s", qPrintable(path));
}

using benchsupport::peakKiB;

void showView(NomenclatureView& view) {
    view.resize(900, 500);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        qFatal("the view was never exposed");
    view.setFocus();
    QApplication::processEvents();
}

// Child process: the empty window's own peak, then the peak after loading `path`.
int measurePeak(const QString& path) {
    NomenclatureView view;
    showView(view);
    view.viewport()->repaint();
    const qint64 before = peakKiB();
    loadAndPaint(view, path);
    const qint64 after = peakKiB();
    std::printf("%lld %lld\n", static_cast<long long>(before), static_cast<long long>(after));
    return 0;
}

struct LoadCase {
    QString name;
    QString path;
    int runs;
};

} // namespace

// Load to painted pane, against reading the file and counting its lines; true when in target.
bool benchLoad(NomenclatureView& view, const QString& ccam, const QString& file30,
               const QString& file300) {
    const std::vector<LoadCase> cases = {
        {QStringLiteral("CCAM.TXT"), ccam, 9},
        {QStringLiteral("30 MB of CCAM lines"), file30, 5},
        {QStringLiteral("300 MB of CCAM lines"), file300, 3},
    };
    std::printf("Load: read, normalise, index, setText and first paint (median of runs)\n");
    std::printf("%-22s %8s %9s %13s %13s %7s %7s | %9s %8s %7s\n", "text", "size MB", "lines",
                "read+count ms", "load+paint ms", "ratio", "target", "loader ms", "index ms",
                "view ms");
    bool loadOk = true;
    for (const LoadCase& c : cases) {
        const qint64 size = QFile(c.path).size();
        qsizetype lines = 0;
        readAndCountLines(c.path); // warm the page cache for both sides alike
        std::vector<double> base, load, loader, index, shown;
        for (int i = 0; i < c.runs; ++i) {
            base.push_back(milliseconds([&] { lines = readAndCountLines(c.path); }));
            view.setText(TextBuffer()); // the previous text's release is not this load's cost
            LoadSplit split;
            load.push_back(milliseconds([&] { split = loadAndPaint(view, c.path); }));
            loader.push_back(split.loader);
            index.push_back(split.index);
            shown.push_back(split.view);
        }
        const double b = median(base);
        const double l = median(load);
        loadOk = loadOk && l <= 3 * b;
        std::printf("%-22s %8.1f %9lld %13.2f %13.2f %7.2f %7s | %9.2f %8.2f %7.2f\n",
                    qPrintable(c.name), double(size) / kMiB, static_cast<long long>(lines), b, l,
                    l / b, "<= 3", median(loader), median(index), median(shown));
    }

    view.setText(TextBuffer());
    return loadOk;
}

// Peak memory of the 300 MB case, in a fresh process so that nothing above counts.
bool benchPeak(const QString& file300) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak"), file300});
    child.waitForFinished(-1);
    const QList<QByteArray> peak = child.readAllStandardOutput().trimmed().split(' ');
    const qint64 fileSize = QFile(file300).size();
    bool memoryOk = false;
    std::printf("\nPeak memory (VmHWM) for the 300 MB text, in a child process\n");
    if (peak.size() == 2) {
        const double before = peak[0].toDouble() / 1024.0;
        const double after = peak[1].toDouble() / 1024.0;
        const double ratio = (after - before) / (double(fileSize) / kMiB);
        memoryOk = ratio <= 1.3;
        std::printf("%-22s %10s %10s %10s %10s %7s %8s\n", "", "file MB", "empty MB", "loaded MB",
                    "growth MB", "ratio", "target");
        std::printf("%-22s %10.1f %10.1f %10.1f %10.1f %7.2f %8s\n", "300 MB of CCAM lines",
                    double(fileSize) / kMiB, before, after, after - before, ratio, "<= 1.3");
    } else {
        std::printf("child failed: %s\n", child.readAllStandardError().constData());
    }

    return memoryOk;
}

// One 10 MB line: every step cold (a fresh setText forgets the line's checkpoints).
bool benchLongLine(NomenclatureView& view, const QTemporaryDir& dir) {
    const QString file10 = dir.filePath(QStringLiteral("line10.txt"));
    {
        QByteArray line;
        const QByteArray piece = "JKHD001\t\tColposcopie avec biopsie, \xe9l\xe9ment \x80 12,50 ";
        while (line.size() < 10'000'000)
            line += piece;
        QFile f(file10);
        if (!f.open(QIODevice::WriteOnly) || f.write(line) != line.size())
            qFatal("cannot write %s", qPrintable(file10));
    }
    const auto keyAndPaint = [&](Qt::Key key, Qt::KeyboardModifiers mods) {
        QTest::keyClick(&view, key, mods);
        view.viewport()->repaint();
    };
    const auto reopen = [&] {
        view.setText(textload::loadText(file10));
        view.viewport()->repaint();
    };
    std::vector<double> open, paint, end, home, ctrlEnd;
    for (int i = 0; i < 5; ++i) {
        view.setText(TextBuffer());
        open.push_back(milliseconds([&] { view.setText(textload::loadText(file10)); }));
        paint.push_back(milliseconds([&] { view.viewport()->repaint(); }));
        end.push_back(milliseconds([&] { keyAndPaint(Qt::Key_End, Qt::NoModifier); }));
        home.push_back(milliseconds([&] { keyAndPaint(Qt::Key_Home, Qt::NoModifier); }));
        reopen();
        ctrlEnd.push_back(milliseconds([&] { keyAndPaint(Qt::Key_End, Qt::ControlModifier); }));
    }
    std::printf("\nOne 10 MB line without a line break (median of 5, each step cold)\n");
    std::printf("%-22s %10s %8s\n", "step", "ms", "target");
    bool lineOk = true;
    const std::pair<const char*, double> steps[] = {
        {"open (load+setText)", median(open)}, {"first paint", median(paint)},
        {"End + paint", median(end)},          {"Home + paint", median(home)},
        {"Ctrl+End + paint", median(ctrlEnd)},
    };
    for (const auto& [name, ms] : steps) {
        lineOk = lineOk && ms < 50;
        std::printf("%-22s %10.1f %8s\n", name, ms, "< 50");
    }

    return lineOk;
}

int main(int argc, char** argv) {
    benchsupport::offscreenUnlessChosen();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--peak"))
        return measurePeak(args.at(2));

    const QString ccam = QStringLiteral(VANTORI_EXAMPLES "/CCAM.TXT");
    QTemporaryDir dir;
    if (!dir.isValid())
        qFatal("no temporary folder");
    const QByteArray ccamText = textload::loadTextFile(ccam);
    const QString file30 = dir.filePath(QStringLiteral("ccam30.txt"));
    const QString file300 = dir.filePath(QStringLiteral("ccam300.txt"));
    writeRepeated(file30, ccamText, 30'000'000);
    writeRepeated(file300, ccamText, 300'000'000);

    std::printf("bench_view: nomenclature view, nproc %d, QT_QPA_PLATFORM=%s\n\n",
                QThread::idealThreadCount(), qgetenv("QT_QPA_PLATFORM").constData());

    NomenclatureView view;
    showView(view);
    const bool loadOk = benchLoad(view, ccam, file30, file300);
    const bool memoryOk = benchPeak(file300);
    const bool lineOk = benchLongLine(view, dir);

    std::printf("\nload %s, memory %s, long line %s\n", loadOk ? "met" : "MISSED",
                memoryOk ? "met" : "MISSED", lineOk ? "met" : "MISSED");
    return 0;
}
