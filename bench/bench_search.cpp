// One search step against glibc memmem over the same bytes, for the combinations of whole
// word, match case and accents, on the real CCAM export and on a 300 MB text made of its lines;
// then all words, steps backwards, the occurrence counter's pass, and a repetitive text that
// makes a naive scan quadratic.

#include "benchsupport.h"
#include "search/counter.h"
#include "search/search.h"
#include "testsupport.h"
#include "text/cp1252.h"
#include "text/textbuffer.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

using benchsupport::bestMs;

using Clock = std::chrono::steady_clock;

QByteArray loadCcam() {
    // The pane's text has CR LF everywhere, also inside the quoted cells.
    return testsupport::withCrLf(benchsupport::sampleExport());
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

// memmem of a search text that never occurs, over a stretch: what covering it costs.
double coverMs(const char* from, qsizetype span, int runs) {
    static const char kNever[] = "\x01\x02Q\x03";
    return bestMs(runs, [&] {
        const void* hit = memmem(from, size_t(span), kNever, 4);
        return hit ? static_cast<const char*>(hit) - from : -1;
    });
}

double memmemMs(const TextBuffer& text, qsizetype span, const QByteArray& bytes, int runs) {
    return bestMs(runs, [&] {
        const void* hit =
            memmem(text.data(), size_t(span), bytes.constData(), size_t(bytes.size()));
        return hit ? static_cast<const char*>(hit) - text.data() : -1;
    });
}

void printRow(const char* textName, const QString& needle, const char* options, qsizetype found,
              qsizetype span, double stepMs, double floorMs, double allowed) {
    std::printf("%-6s %-32.32s %-9s %11lld %9.3f %9.3f %6.1f %5.2f %4.0fx\n", textName,
                needle.toUtf8().constData(), options, (long long)found, stepMs, floorMs,
                double(span) / stepMs / 1e6, stepMs / floorMs, allowed);
}

// A step forwards from the start, against memmem over what it covered: up to the occurrence,
// or everything. With all words the floor is memmem of the whole search text, and the step may
// take (words + 1) times it.
void run(const char* textName, const TextBuffer& text, const QString& needle, int runs,
         bool accents = false, bool allWords = false) {
    const QByteArray bytes = *cp1252::encode(needle);
    const double allowed = allWords ? double(searchWords(needle).size() + 1) : 2.0;
    for (const bool wholeWord : {false, true})
        for (const bool matchCase : {false, true}) {
            const SearchOptions options{wholeWord, matchCase, false, accents, allWords};
            const std::optional<Selection> found = searchStep(text, {}, needle, options);
            const qsizetype span = found ? found->start + found->length : text.size();
            const double stepMs = bestMs(runs, [&] {
                const auto s = searchStep(text, {}, needle, options);
                return s ? s->start : -1;
            });
            char name[16];
            std::snprintf(name, sizeof name, "%c%c%c%c", wholeWord ? 'M' : '-',
                          matchCase ? 'C' : '-', accents ? 'A' : '-', allWords ? 'T' : '-');
            printRow(textName, needle, name, found ? found->start : -1, span, stepMs,
                     memmemMs(text, span, bytes, runs), allowed);
        }
}

// A step backwards from the end of the text, against memmem over what it covered, from the
// occurrence to the end.
void runBack(const char* textName, const TextBuffer& text, const QString& needle, int runs,
             SearchOptions options) {
    const Selection end{text.size(), 0};
    const std::optional<Selection> found = searchStepBack(text, end, needle, options);
    const qsizetype from = found ? found->start : 0;
    const double stepMs = bestMs(runs, [&] {
        const auto s = searchStepBack(text, end, needle, options);
        return s ? s->start : -1;
    });
    // memmem of the search text after the occurrence's first character covers the same bytes:
    // the occurrence found is the last.
    const QByteArray bytes = *cp1252::encode(needle);
    const qsizetype after = found ? from + 1 : 0;
    const double floorMs = bestMs(runs, [&] {
        const void* hit = memmem(text.data() + after, size_t(text.size() - after),
                                 bytes.constData(), size_t(bytes.size()));
        return hit ? static_cast<const char*>(hit) - text.data() : -1;
    });
    printRow(textName, needle, options.ignoreAccents ? "back -A" : "back", from, text.size() - from,
             stepMs, floorMs, 2);
}

// The counter's one pass for a new search text, against memmem covering the whole text; its
// goal is one pass, shown as 0.
void runCounter(const char* textName, const TextBuffer& text, const QString& needle, int runs) {
    qsizetype total = 0;
    const double passMs = bestMs(runs, [&] {
        OccurrenceCounter counter(text, needle, SearchOptions{false, false, true, true, false});
        counter.advance();
        total = counter.total();
        return total;
    });
    printRow(textName, needle, "compteur", total, text.size(), passMs,
             coverMs(text.data(), text.size(), runs), 0);
}

} // namespace

// Slightly over 60 lines: the list of rows, in the order they are printed.
int main() {
    const QByteArray ccam = loadCcam();
    const QString nearEndCode = QStringLiteral("JKZZ999");
    const QString nearEndLabel = QStringLiteral("Colpectomie élargie");
    const QByteArray marker = *cp1252::encode(nearEndCode + u'\t' + nearEndLabel);
    const TextBuffer small(ccam);
    const TextBuffer large(makeLarge(ccam, marker));

    std::printf("Search step (best of several runs) against memmem over the same bytes\n");
    std::printf("CCAM: %lld bytes; large: %lld bytes\n", (long long)small.size(),
                (long long)large.size());
    std::printf("options: M whole word, C match case, A accents ignored, T all words\n");
    std::printf("%-6s %-32s %-9s %11s %9s %9s %6s %5s %5s\n", "text", "search text", "options",
                "found at", "step ms", "memmem", "GB/s", "ratio", "goal");
    for (const QString& needle :
         {QStringLiteral("JKHD001"), QStringLiteral("YYYY185"), QStringLiteral("QZVV942"),
          QStringLiteral("curetage endométrial bilatéral")})
        run("CCAM", small, needle, 200);
    // The last one is made of the most frequent bytes only: the filter's hardest case.
    for (const QString& needle :
         {nearEndCode, nearEndLabel, QStringLiteral("QZVV942"),
          QStringLiteral("curetage endométrial bilatéral"), QStringLiteral("ne e ne")})
        run("300 MB", large, needle, 5);

    // Accents ignored: a label typed without its accents, and one with them.
    for (const QString& needle :
         {QStringLiteral("hysterosonographie"), QStringLiteral("coelioscopie"),
          QStringLiteral("curetage endométrial bilatéral")})
        run("CCAM", small, needle, 200, true);
    for (const QString& needle : {nearEndLabel, QStringLiteral("colpectomie elargie"),
                                  QStringLiteral("QZVV942"), QStringLiteral("oesophage xyzt")})
        run("300 MB", large, needle, 5, true);
    // All words, in another order than the label's.
    run("CCAM", small, QStringLiteral("biopsie endomètre"), 50, false, true);
    run("300 MB", large, QStringLiteral("élargie colpectomie"), 3, false, true);
    run("300 MB", large, QStringLiteral("elargie colpectomie"), 3, true, true);
    // Backwards from the end.
    for (const bool accents : {false, true}) {
        runBack("CCAM", small, QStringLiteral("Hystéroscopie"), 50, {false, false, false, accents});
        runBack("300 MB", large, QStringLiteral("JKHD001"), 5, {false, false, false, accents});
    }
    // The counter's pass (accents ignored, whole lines).
    runCounter("CCAM", small, QStringLiteral("hysteroscopie"), 20);
    runCounter("300 MB", large, QStringLiteral("colpectomie"), 2);

    // The repetitive text: 2.5 MB of "abab…" and a 32,767-character "abab…b" that never occurs.
    QByteArray abab;
    abab.reserve(2'500'000);
    while (abab.size() < 2'500'000)
        abab += "ab";
    QString adversarial;
    for (int i = 0; i < 32766; ++i)
        adversarial += QLatin1Char(i % 2 ? 'b' : 'a');
    adversarial += u'b';
    const TextBuffer repetitive(abab);
    for (const bool accents : {false, true})
        run("abab", repetitive, adversarial, 5, accents);
    run("abab", repetitive, QStringLiteral("abab abab"), 5, false, true);
    runBack("abab", repetitive, adversarial, 5, {false, false, false, false});
    // Backwards through 2.5 MB of overlapping occurrences: the forward steps from the text's
    // start are walked again from the run's start.
    const TextBuffer overlapping(QByteArray(2'500'000, 'a'));
    runBack("aaaa", overlapping, QStringLiteral("aa"), 5, {false, false, false, false});
    return int(benchsupport::g_sink & 0);
}
