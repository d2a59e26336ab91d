// One search step against glibc memmem over the same bytes, for the four combinations of
// whole word and match case, on the real CCAM export and on a 300 MB text made of its lines.

#include "cp1252.h"
#include "search.h"
#include "testsupport.h"
#include "textbuffer.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;

volatile qsizetype g_sink = 0;

double bestMs(int runs, const std::function<qsizetype()>& step) {
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        g_sink = g_sink + step();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    return best;
}

QByteArray loadCcam() {
    QFile file(QStringLiteral(VANTORI_EXAMPLES "/CCAM.TXT"));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read CCAM.TXT\n");
        std::exit(1);
    }
    // The pane's text has CR LF everywhere, also inside the quoted cells.
    return testsupport::withCrLf(file.readAll());
}

// CCAM repeated to 300 MB, with one line holding `marker` about 1 MB before the end.
QByteArray makeLarge(const QByteArray& ccam, const QByteArray& marker) {
    constexpr qsizetype kTarget = 300'000'000;
    const qsizetype tailCut = ccam.indexOf("\r\n", 1'000'000) + 2;
    QByteArray out;
    out.reserve(kTarget + ccam.size() + marker.size() + 16);
    while (out.size() + tailCut < kTarget)
        out += ccam;
    out += "\t\t" + marker + "\r\n";
    out += ccam.left(tailCut);
    return out;
}

void run(const char* textName, const TextBuffer& text, const QString& needle, int runs) {
    const QByteArray bytes = *cp1252::encode(needle);
    for (const bool wholeWord : {false, true})
        for (const bool matchCase : {false, true}) {
            const SearchOptions options{wholeWord, matchCase, false};
            const std::optional<Selection> found = searchStep(text, {}, needle, options);
            // memmem covers what the step had to cover: up to the occurrence, or everything.
            const qsizetype span = found ? found->start + found->length : text.size();
            const double stepMs = bestMs(runs, [&] {
                const auto s = searchStep(text, {}, needle, options);
                return s ? s->start : -1;
            });
            const double memmemMs = bestMs(runs, [&] {
                const void* hit =
                    memmem(text.data(), size_t(span), bytes.constData(), size_t(bytes.size()));
                return hit ? static_cast<const char*>(hit) - text.data() : -1;
            });
            std::printf("%-6s %-32s %-5s %-5s %11lld %9.3f %9.3f %6.1f %5.2f\n", textName,
                        needle.toUtf8().constData(), wholeWord ? "oui" : "non",
                        matchCase ? "oui" : "non", found ? (long long)found->start : -1LL, stepMs,
                        memmemMs, double(span) / stepMs / 1e6, stepMs / memmemMs);
        }
}

} // namespace

int main() {
    const QByteArray ccam = loadCcam();
    const QString nearEndCode = QStringLiteral("JKZZ999");
    const QString nearEndLabel = QStringLiteral("Colpectomie élargie");
    const QByteArray marker = *cp1252::encode(nearEndCode + u'\t' + nearEndLabel);
    const TextBuffer small(ccam);
    const TextBuffer large(makeLarge(ccam, marker));

    std::printf(
        "Search step (chercher, best of several runs) against memmem over the same bytes\n");
    std::printf("CCAM: %lld bytes; large: %lld bytes\n", (long long)small.size(),
                (long long)large.size());
    std::printf("%-6s %-31s %-5s %-5s %11s %9s %9s %6s %5s\n", "text", "search text", "word",
                "case", "found at", "step ms", "memmem", "GB/s", "ratio");
    for (const QString& needle :
         {QStringLiteral("JKHD001"), QStringLiteral("YYYY185"), QStringLiteral("QZVV942"),
          QStringLiteral("curetage endométrial bilatéral")})
        run("CCAM", small, needle, 200);
    // The last one is made of the most frequent bytes only: the filter's hardest case.
    for (const QString& needle :
         {nearEndCode, nearEndLabel, QStringLiteral("QZVV942"),
          QStringLiteral("curetage endométrial bilatéral"), QStringLiteral("ne e ne")})
        run("300 MB", large, needle, 5);
    return int(g_sink & 0);
}
