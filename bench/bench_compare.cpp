// The old-list comparison against the time to read its two files, on the real CCAM export used
// both as the old list and as the nomenclature (33,000 lines each), then on a 300 MB
// nomenclature made of the export's lines against the whole export as the old list.

#include "benchsupport.h"
#include "compare/comparison.h"
#include "compare/reporttable.h"
#include "text/textload.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

using benchsupport::bestMs;

using Clock = std::chrono::steady_clock;

std::string_view view(const QByteArray& bytes) {
    return {bytes.constData(), size_t(bytes.size())};
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// The export repeated to about 300 MB, as its file holds it (LF inside quoted cells).
QByteArray makeLarge(const QByteArray& raw) {
    constexpr qsizetype kTarget = 300'000'000;
    QByteArray out;
    out.reserve(kTarget + raw.size());
    while (out.size() < kTarget)
        out += raw;
    return out;
}

// Reads the old list and the nomenclature as the window does: both through the text load,
// the list also decoded into its pane's form (LF breaks).
std::size_t readBoth(const QString& oldPath, const QString& newPath) {
    const QByteArray oldText = textload::loadTextFile(oldPath);
    const QByteArray newText = textload::loadTextFile(newPath);
    return std::size_t(oldText.size() + newText.size());
}

void compareRow(const char* name, const QString& oldPath, const QString& newPath, int runs,
                double limitRatio, double limitMs) {
    const double readMs = bestMs(runs, [&] { return readBoth(oldPath, newPath); });
    const QByteArray loaded = textload::loadTextFile(oldPath);
    QByteArray current = loaded;
    current.replace("\r\n", "\n");
    const QByteArray fresh = textload::loadTextFile(newPath);
    std::size_t acts = 0;
    const double compareMs = bestMs(runs, [&] {
        const compare::Report report =
            compare::compareLists(view(loaded), view(current), view(fresh));
        acts = report.acts.size();
        return report.summary.tariffChanged;
    });
    const double tableMs = bestMs(runs, [&] {
        const compare::Report report =
            compare::compareLists(view(loaded), view(current), view(fresh));
        return compare::tableLines(report).size();
    });
    std::printf("%-24s %10lld %12lld %7zu %9.1f %10.1f %12.1f %6.2f", name,
                (long long)loaded.size(), (long long)fresh.size(), acts, readMs, compareMs, tableMs,
                compareMs / readMs);
    if (limitMs > 0)
        std::printf("   target < %.0f ms: %s\n", limitMs, compareMs < limitMs ? "ok" : "MISSED");
    else
        std::printf("   target < %.0f x read: %s\n", limitRatio,
                    compareMs < limitRatio * readMs ? "ok" : "MISSED");
}

} // namespace

int main() {
    const QByteArray raw = benchsupport::sampleExport();
    QTemporaryDir dir;
    const QString oldPath = dir.filePath(QStringLiteral("ANCIEN.TXT"));
    const QString newPath = dir.filePath(QStringLiteral("CCAM.TXT"));
    const QString largePath = dir.filePath(QStringLiteral("GRAND.TXT"));
    writeFile(oldPath, raw);
    writeFile(newPath, raw);
    writeFile(largePath, makeLarge(raw));

    std::printf("Comparison (compareLists, best of several runs) against reading both files with "
                "the text load\n");
    std::printf("%-24s %10s %12s %7s %9s %10s %12s %6s\n", "case", "old bytes", "new bytes", "acts",
                "read ms", "compare ms", "+table ms", "ratio");
    compareRow("export vs export", oldPath, newPath, 20, 0, 20);
    compareRow("export vs 300 MB", oldPath, largePath, 3, 3, 0);
    return int(benchsupport::g_sink & 0);
}
