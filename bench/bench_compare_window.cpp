// What the user waits for when the report opens: Ctrl+R on the real main window holding two
// whole nomenclatures (the real CCAM export, 33,000 lines, as the nomenclature and as the old
// list), until the report window is shown and painted; against reading the two files with the
// text load and against the comparison alone, in the same run.

#include "Unit1.h"
#include "benchsupport.h"
#include "compare/comparison.h"
#include "comparewindow.h"
#include "controls.h"
#include "qtplatform.h"
#include "text/cp1252.h"
#include "text/textload.h"
#include "view/pane.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

using benchsupport::bestMs;

// Until the report is exposed, then its synchronous paint: what the user sees.
void waitShownAndPainted(CompareWindow* report) {
    while (!report->windowHandle() || !report->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    report->repaint();
    QCoreApplication::processEvents();
}

} // namespace

// Slightly over 60 lines: the rows are measured in the order the user meets them (first Ctrl+R,
// then again), and each prints as it is measured.
int main(int argc, char* argv[]) {
    benchsupport::offscreenUnlessChosen();
    QApplication app(argc, argv);
    const QByteArray raw = benchsupport::sampleExport();
    QTemporaryDir dir;
    for (const char* name : {"CCAM.TXT", "GYNECO.TXT"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        if (!f.open(QIODevice::WriteOnly) || f.write(raw) != raw.size())
            return 1;
    }
    QDir::setCurrent(dir.path());

    const double readMs = bestMs(10, [] {
        volatile qsizetype n = textload::loadTextFile(QStringLiteral("CCAM.TXT")).size() +
                               textload::loadTextFile(QStringLiteral("GYNECO.TXT")).size();
        (void)n;
    });

    QtPlatform platform;
    TForm1 form(platform, dir.filePath(QStringLiteral("vantori.ini")));
    form.show();
    while (!form.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();

    const QByteArray current = cp1252::encodeLossy(form.Memo1->text());
    const QByteArray& fresh = form.RichEdit1->text().bytes();
    const double compareMs = bestMs(10, [&] {
        compare::compareLists({form.loadedFiles().oldListAsLoaded.constData(),
                               size_t(form.loadedFiles().oldListAsLoaded.size())},
                              {current.constData(), size_t(current.size())},
                              {fresh.constData(), size_t(fresh.size())});
    });

    // The first Ctrl+R builds the window; later ones raise it and compare again.
    QElapsedTimer first;
    first.start();
    form.Comparer->trigger();
    waitShownAndPainted(form.compareReport());
    const double firstMs = double(first.nsecsElapsed()) / 1e6;
    const double againMs = bestMs(5, [&] {
        form.Comparer->trigger();
        waitShownAndPainted(form.compareReport());
    });
    const int lines = form.compareReport()->table->model()->rowCount();

    std::printf("Report on two whole nomenclatures (%lld bytes each, %d table lines), %s\n",
                (long long)raw.size(), lines, qPrintable(QGuiApplication::platformName()));
    std::printf("%-38s %9s %8s\n", "step", "ms", "x read");
    std::printf("%-38s %9.1f %8.2f\n", "read both files (text load)", readMs, 1.0);
    std::printf("%-38s %9.1f %8.2f   target < 20 ms: %s\n", "compare (compareLists)", compareMs,
                compareMs / readMs, compareMs < 20 ? "ok" : "MISSED");
    std::printf("%-38s %9.1f %8.2f   target < 100 ms: %s\n", "Ctrl+R, first: report shown", firstMs,
                firstMs / readMs, firstMs < 100 ? "ok" : "MISSED");
    std::printf("%-38s %9.1f %8.2f   target < 100 ms: %s\n", "Ctrl+R again: compared, shown",
                againMs, againMs / readMs, againMs < 100 ? "ok" : "MISSED");
    return 0;
}
