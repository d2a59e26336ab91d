// What the user waits for at the first Enter of a new search text: on the real main window, the
// step, the occurrence counter's text and the pane painted (the counter shows what it has
// counted within a moment, « … » for the rest), then, apart, until the counter's total is
// known (its slices run between the window's events). On the real CCAM export and on 300 MB of
// its lines, each ended by one line of its own (the only hit of the rows « only at the end »,
// which cost a whole pass), and on 10 MB of one letter (the first Shift+Enter from the end
// through one run of overlapping occurrences), against one memchr pass over the whole text
// measured in the same run.
//
// bench_first_enter [--small]   (--small: the CCAM export and the 10 MB of one letter only)

#include "Unit1.h"
#include "benchsupport.h"
#include "view/nomenclatureview.h"
#include "view/pane.h"
#include "windowbench.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWindow>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Row {
    const char* search;
    const char* label;
    bool accents;
    bool wholeLine;
    bool allWords;
    bool backFromEnd = false; // Ctrl+End, then Shift+Enter instead of Enter
};

// The line that ends each export text: its words and code occur nowhere else.
const QByteArray kLastLine = "ZZQX999\t\tFin du texte de mesure zqxwv\t1\t0\t1,00\r\n";

const Row kExportRows[] = {
    {"e", "e, word by word", false, false, false},
    {"e", "e, Sans accents", true, false, false},
    {"colpectomie", "a rare word", false, false, false},
    {"hysteroscopie", "Sans accents, Ligne/Mot", true, true, false},
    {"biopsie endomètre", "Tous les mots, 2 words", false, false, true},
    {"jkhd001 colpectomie", "Tous les mots, never on one line", false, false, true},
    // Ten codes of the export: each is there, never two on one line.
    {"jaca001 jafc001 janj002 jbqh003 jcfc001 jcma005 jdda008 jdje001 jdqx004 jegb005",
     "Tous les mots, 10 codes", false, false, true},
    {"zqxwv", "only at the end", false, false, false},
    {"zqxwv", "only at the end, Sans accents", true, false, false},
    {"zzqx999", "only at the end, Ligne/Mot", false, true, false},
    {"mesure zqxwv", "only at the end, Tous les mots", false, false, true},
};

const Row kRunRows[] = {
    {"aa", "aa, Shift+Enter from the end", false, false, false, true},
    {"aa", "aa, Sans accents, Shift+Enter", true, false, false, true},
};

// One pass over the whole text at the memory's speed (memchr for a byte no text holds), the
// floor of any search.
double passMs(const QByteArray& text) {
    return benchsupport::bestMs(
        3, [&] { return std::memchr(text.constData(), 1, size_t(text.size())) != nullptr; });
}

void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QString text = key == Qt::Key_Return   ? QStringLiteral("\r")
                         : key == Qt::Key_Escape ? QStringLiteral("\x1b")
                                                 : QString();
    QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &down);
    QApplication::sendEvent(target, &up);
}

// The rows on the window holding the text of CCAM.TXT in the current folder.
template <size_t N> void runRows(const char* textName, TForm1& form, const Row (&rows)[N]) {
    const QByteArray& text = form.RichEdit1->text().bytes();
    const double floorMs = passMs(text);
    std::printf("\n%s: %lld bytes; one memchr pass %.1f ms\n", textName, (long long)text.size(),
                floorMs);
    std::printf("%-34s %11s %8s %8s %14s %8s\n", "search", "first step", "x pass", "< 100 ms",
                "count known", "x pass");
    QWidget* pane = form.RichEdit1->widget();
    for (const Row& r : rows) {
        form.chk_accents->setChecked(r.accents);
        form.chk_ligne->setChecked(r.wholeLine);
        form.chk_tousmots->setChecked(r.allWords);
        press(form.Edit1, Qt::Key_Escape);
        form.Edit1->setText(QString::fromUtf8(r.search));
        if (r.backFromEnd) {
            form.RichEdit1->giveFocus();
            press(pane, Qt::Key_End, Qt::ControlModifier);
        }
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        if (r.backFromEnd)
            press(pane, Qt::Key_Return, Qt::ShiftModifier);
        else
            press(form.Edit1, Qt::Key_Return);
        pane->repaint();
        const double enterMs = double(t.nsecsElapsed()) / 1e6;
        const QString shown = form.StatusCounter->text();
        while (form.StatusCounter->text().contains(QStringLiteral("…")))
            QCoreApplication::processEvents();
        const double countMs = double(t.nsecsElapsed()) / 1e6;
        std::printf("%-34s %11.1f %8.2f %8s %14.1f %8.2f   %s -> %s\n", r.label, enterMs,
                    enterMs / floorMs, enterMs < 100 ? "ok" : "MISSED", countMs, countMs / floorMs,
                    qPrintable(shown), qPrintable(form.StatusCounter->text()));
    }
}

// The window on `unit` repeated to `size` bytes (one copy when 0) followed by `last`.
template <size_t N>
bool bench(const char* textName, const QByteArray& unit, qsizetype size, const QByteArray& last,
           const Row (&rows)[N]) {
    QTemporaryDir dir;
    const QString nomenclature = dir.filePath(QStringLiteral("CCAM.TXT"));
    if (benchsupport::writeRepeated(nomenclature, unit, size > 0 ? size : unit.size()) < 0)
        return false;
    QFile text(nomenclature);
    if (!text.open(QIODevice::Append) || text.write(last) != last.size())
        return false;
    text.close();
    return benchsupport::onRealWindow(dir, [&](TForm1& form) { runRows(textName, form, rows); });
}

} // namespace

int main(int argc, char* argv[]) {
    benchsupport::offscreenUnlessChosen();
    QApplication app(argc, argv);
    const QByteArray ccam = benchsupport::sampleExport();
    const bool small = argc > 1 && std::strcmp(argv[1], "--small") == 0;
    std::printf("First Enter of a new search text, on the %s platform\n",
                qPrintable(QGuiApplication::platformName()));
    bool ok = bench("CCAM export", ccam, 0, kLastLine, kExportRows);
    if (!small)
        ok = bench("300 MB of CCAM lines", ccam, 300'000'000, kLastLine, kExportRows) && ok;
    ok = bench("10 MB of a", QByteArray("a"), 10 * 1024 * 1024, {}, kRunRows) && ok;
    return ok ? 0 : 1;
}
