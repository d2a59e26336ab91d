#pragma once

// Helpers every benchmark uses: timing a step, medians, repeated test texts, peak memory.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <vector>

namespace benchsupport {

/// The benchmarks run offscreen unless a platform is chosen (a display of their own, say).
inline void offscreenUnlessChosen() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

/// The sample CCAM export's bytes as the file holds them; the run ends when it cannot be read.
inline QByteArray sampleExport() {
    QFile source(QStringLiteral(VANTORI_EXAMPLES "/CCAM.TXT"));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read CCAM.TXT\n");
        std::exit(1);
    }
    return source.readAll();
}

/// Keeps a step's result alive so the compiler cannot drop the step.
inline volatile long long g_sink = 0;

/// The best time of `runs` calls of `step`, in milliseconds.
template <typename Step> double bestMs(int runs, Step&& step) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        if constexpr (std::is_void_v<decltype(step())>)
            step();
        else
            g_sink = g_sink + static_cast<long long>(step());
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

/// The median of `v` (the upper one for an even count), 0 for none.
inline double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

/// Writes `unit` repeated up to `size` bytes, the last copy cut after a line end (the file is
/// then at most one line short of `size`); the bytes written, -1 when the file cannot be
/// written.
inline qsizetype writeRepeated(const QString& path, const QByteArray& unit, qsizetype size) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || unit.isEmpty())
        return -1;
    qsizetype written = 0;
    while (written + unit.size() <= size) {
        if (f.write(unit) != unit.size())
            return -1;
        written += unit.size();
    }
    // The part of one more copy that fits, up to its last line end. (lastIndexOf counts a
    // negative start from the end: nothing is left to fill when the copies fill the size.)
    const qsizetype cut = written < size ? unit.lastIndexOf('\n', size - written - 1) : -1;
    if (cut >= 0) {
        if (f.write(unit.constData(), cut + 1) != cut + 1)
            return -1;
        written += cut + 1;
    }
    return f.flush() ? written : -1;
}

/// This process's peak resident set so far, in KiB (-1 when unknown). A parent's wait4 cannot
/// tell a child's: a child started by posix_spawn shares its parent's memory until exec, whose
/// peak then counts as the child's.
inline long long peakKiB() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long long kib = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %lld", &kib) == 1)
            break;
    std::fclose(f);
    return kib;
}

} // namespace benchsupport
