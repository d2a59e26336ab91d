// The act's card: the act index of the real export (2.5 MB) and of 300 MB of it repeated, made
// whole, against a memchr count of the lines of the same bytes, with the memory it holds and adds
// to the peak; then, on the real main window holding the 300 MB text, the caret moved to acts
// all over the text, the card following each move, against the same moves with the card off.
//
// Last, a hostile act: the sample followed by an act of 100,000 tariff rows (with amounts, then
// without: each row's activity and phase looked up) and 1,000 notes, the
// caret moved into it from another act, the card updated and painted, against the same moves with
// the card off; the goal is a frame (16 ms).
//
// Usage: bench_actcard [--quick]   (--quick: the sample and the hostile act, no 300 MB text)
#include "Unit1.h"
#include "actcardview.h"
#include "benchsupport.h"
#include "ccam/actcard.h"
#include "ccam/actindex.h"
#include "qtplatform.h"
#include "view/pane.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

using benchsupport::bestMs;
using benchsupport::median;
using benchsupport::peakKiB;

constexpr double kMiB = 1024.0 * 1024.0;

QByteArray crLf(QByteArray bytes) {
    bytes.replace("\r\n", "\n");
    bytes.replace("\n", "\r\n");
    return bytes;
}

QByteArray repeated(const QByteArray& unit, qsizetype size) {
    QByteArray out;
    out.reserve(size);
    while (out.size() + unit.size() <= size)
        out += unit;
    return out;
}

long long countLines(const QByteArray& bytes) {
    long long n = 1;
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    while (const void* hit = std::memchr(p, '\n', std::size_t(end - p))) {
        ++n;
        p = static_cast<const char*>(hit) + 1;
    }
    return n;
}

// The index made whole, against the line count; its size and what it added to the peak.
void indexRow(const char* name, const QByteArray& bytes, int runs) {
    const std::string_view text(bytes.constData(), std::size_t(bytes.size()));
    const double floor = bestMs(runs, [&] { return countLines(bytes); });
    const long long before = peakKiB();
    std::size_t units = 0;
    std::size_t held = 0;
    const double made = bestMs(runs, [&] {
        ccam::ActIndex index(text);
        index.complete();
        units = index.unitCount();
        held = index.memoryBytes();
        return index.unitCount();
    });
    const long long added = peakKiB() - before;
    // The card's content alone at positions all over the text.
    ccam::ActIndex index(text);
    index.complete();
    std::mt19937 random(67);
    std::uniform_int_distribution<std::size_t> anywhere(0, text.size() - 1);
    std::vector<double> cards;
    for (int i = 0; i < 2000; ++i) {
        const std::size_t pos = anywhere(random);
        QElapsedTimer t;
        t.start();
        benchsupport::g_sink =
            benchsupport::g_sink + actcard::cardAt(text, index, pos).lines.size();
        cards.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double mib = double(bytes.size()) / kMiB;
    std::printf("%-22s %8.1f %9zu %9.2f %9.2f %6.2f %9.2f %6.1f %% %9.2f %6.1f %%\n", name, mib,
                units, floor, made, made / floor, double(held) / kMiB,
                100.0 * double(held) / double(bytes.size()), double(added) / 1024.0,
                100.0 * double(added) * 1024.0 / double(bytes.size()));
    std::printf("%-22s card content at 2000 places: median %.3f ms, max %.3f ms\n", "",
                median(cards), *std::max_element(cards.begin(), cards.end()));
}

void settle(int ms = 0) {
    QElapsedTimer t;
    t.start();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    while (t.elapsed() < ms);
}

struct Moves {
    std::vector<double> ms;
    double at(double q) const {
        std::vector<double> v = ms;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[std::min(v.size() - 1, std::size_t(q * double(v.size())))];
    }
};

// Caret moves to `positions`, each timed alone and with the synchronous repaint of the card.
struct MovesAndPaints {
    Moves moves;
    Moves painted;
};
MovesAndPaints moveCaret(TForm1& form, const std::vector<qsizetype>& positions) {
    MovesAndPaints m;
    for (qsizetype pos : positions) {
        QElapsedTimer t;
        t.start();
        form.RichEdit1->setSelection(pos, 0);
        m.moves.ms.push_back(double(t.nsecsElapsed()) / 1e6);
        if (form.Fiche && form.Fiche->isVisible())
            form.Fiche->viewport()->repaint();
        m.painted.ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return m;
}

void windowRows(const QByteArray& bytes) {
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("CCAM.TXT")));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return;
    f.close();
    QFile::copy(QStringLiteral(VANTORI_EXAMPLES "/GYNECO.TXT"),
                dir.filePath(QStringLiteral("GYNECO.TXT")));
    QDir::setCurrent(dir.path());
    QtPlatform platform;
    TForm1 form(platform, dir.filePath(QStringLiteral("vantori.ini")));
    form.show();
    while (!form.windowHandle()->isExposed())
        settle();
    settle(100);

    // Positions all over the text, each on a line of its own act most of the time.
    std::mt19937 random(78);
    std::uniform_int_distribution<qsizetype> anywhere(0, bytes.size() - 1);
    std::vector<qsizetype> positions(2000);
    for (qsizetype& p : positions)
        p = anywhere(random);
    const Moves off = moveCaret(form, positions).moves;

    QElapsedTimer indexed;
    indexed.start();
    form.FicheActe->trigger();
    // The index is made between the window's events; the card of the text's last act shows once
    // it is all read.
    form.RichEdit1->setSelection(bytes.size() - 1, 0);
    while (form.Fiche->card().isEmpty())
        settle();
    const double wholeMs = double(indexed.nsecsElapsed()) / 1e6;
    const MovesAndPaints on = moveCaret(form, positions);
    std::vector<qsizetype> near(positions.size());
    for (std::size_t i = 0; i < near.size(); ++i)
        near[i] = positions[0] + qsizetype(i % 40);
    const MovesAndPaints within = moveCaret(form, near);

    std::printf("\nWindow on %.1f MiB (%s): card shown, index made between events in %.0f ms "
                "(pauses for the window included)\n",
                double(bytes.size()) / kMiB, qPrintable(QGuiApplication::platformName()), wholeMs);
    std::printf("%-40s %9s %9s %9s %8s\n", "caret move (2000 moves)", "median", "p99", "max",
                "x off");
    std::printf("%-40s %9.3f %9.3f %9.3f %8.2f\n", "card off: readout only", off.at(0.5),
                off.at(0.99), off.at(1.0), 1.0);
    const auto row = [&](const char* name, const Moves& m, bool goal) {
        std::printf("%-40s %9.3f %9.3f %9.3f %8.2f", name, m.at(0.5), m.at(0.99), m.at(1.0),
                    m.at(0.5) / off.at(0.5));
        if (goal)
            std::printf("   goal < 1 ms: %s", m.at(0.5) < 1.0 ? "ok" : "MISSED");
        std::printf("\n");
    };
    row("card on: another act, card updated", on.moves, true);
    row("  the same, and the card repainted", on.painted, false);
    row("card on: within one act", within.moves, false);
    row("  the same, and the card repainted", within.painted, false);
}

// The sample, then an act of `rows` tariff rows (with amounts or without) and `notes` notes.
QByteArray withHostileAct(const QByteArray& sample, int rows, int notes, bool amounts) {
    QByteArray text = sample;
    text += "ZZZZ001\t\tActe de 100 000 lignes\t1\t0\t1,00\t1,00\t\t\t1\tATM\r\n";
    const QByteArray amount = amounts ? "1,00" : "";
    for (int i = 1; i < rows; ++i)
        text += "\t\tLigne " + QByteArray::number(i) + "\t1\t" + QByteArray::number(i) + '\t' +
                amount + '\t' + amount + "\t\t\t1\tATM\r\n";
    for (int i = 0; i < notes; ++i)
        text += "\t\tNote " + QByteArray::number(i) + " (JKHD001)\r\n";
    return text;
}

void hostileRow(const QByteArray& sample, bool amounts) {
    const QByteArray bytes = withHostileAct(sample, 100'000, 1'000, amounts);
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("CCAM.TXT")));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return;
    f.close();
    QFile::copy(QStringLiteral(VANTORI_EXAMPLES "/GYNECO.TXT"),
                dir.filePath(QStringLiteral("GYNECO.TXT")));
    QDir::setCurrent(dir.path());
    QtPlatform platform;
    TForm1 form(platform, dir.filePath(QStringLiteral("vantori.ini")));
    form.show();
    while (!form.windowHandle()->isExposed())
        settle();
    settle(100);
    const qsizetype other = bytes.indexOf("\r\nJKHD001\t") + 2;
    const qsizetype hostile = bytes.indexOf("ZZZZ001\t");
    // Back and forth between an ordinary act and the hostile one: each move into it builds its
    // card anew.
    std::vector<qsizetype> positions;
    for (int i = 0; i < 40; ++i)
        positions.push_back(i % 2 == 0 ? hostile + i : other);
    const Moves off = moveCaret(form, positions).painted;
    form.FicheActe->trigger();
    form.RichEdit1->setSelection(bytes.size() - 1, 0);
    while (form.Fiche->card().isEmpty())
        settle();
    const MovesAndPaints on = moveCaret(form, positions);
    Moves into;
    Moves intoOff;
    for (std::size_t i = 0; i < positions.size(); i += 2) {
        into.ms.push_back(on.painted.ms[i]);
        intoOff.ms.push_back(off.ms[i]);
    }
    // The card's content alone.
    const std::string_view text(bytes.constData(), std::size_t(bytes.size()));
    ccam::ActIndex index(text);
    index.complete();
    const double content =
        bestMs(5, [&] { return actcard::cardAt(text, index, std::size_t(hostile)).lines.size(); });
    std::printf(
        "\nHostile act: 100,000 tariff rows %s and 1,000 notes after the sample (%.1f MiB)\n",
        amounts ? "with amounts" : "without amounts, each phase new", double(bytes.size()) / kMiB);
    std::printf("%-40s %9s %9s %9s %8s\n", "caret moved into it (20 moves)", "median", "p99", "max",
                "x off");
    std::printf("%-40s %9.3f %9.3f %9.3f %8.2f\n", "card off: readout and paint", intoOff.at(0.5),
                intoOff.at(0.99), intoOff.at(1.0), 1.0);
    std::printf("%-40s %9.3f %9.3f %9.3f %8.2f   goal < 16 ms: %s\n",
                "card on: its card made and painted", into.at(0.5), into.at(0.99), into.at(1.0),
                into.at(0.5) / std::max(intoOff.at(0.5), 1e-3),
                into.at(1.0) < 16.0 ? "ok" : "MISSED");
    std::printf("%-40s %9.3f ms (best of 5), %zu lines shown\n", "its card's content alone",
                content, actcard::cardAt(text, index, std::size_t(hostile)).lines.size());
}

} // namespace

int main(int argc, char* argv[]) {
    benchsupport::offscreenUnlessChosen();
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    QApplication app(argc, argv);
    const QByteArray sample = crLf(benchsupport::sampleExport());
    std::printf("Act index made whole, best of runs; floor = memchr line count of the same bytes;"
                "\nheld = the index's vectors; peak+ = what the first build added to the "
                "process's peak. Goal: peak+ <= 10 %% of the file\n");
    std::printf("%-22s %8s %9s %9s %9s %6s %9s %8s %9s %8s\n", "text", "MiB", "units", "floor ms",
                "index ms", "x", "held MiB", "held", "peak+ MiB", "peak+");
    indexRow("sample CCAM.TXT", sample, 20);
    hostileRow(sample, true);
    hostileRow(sample, false);
    if (quick)
        return 0;
    const QByteArray big = repeated(sample, 300'000'000);
    indexRow("CCAM x 300 MB", big, 3);
    windowRows(big);
    return 0;
}
