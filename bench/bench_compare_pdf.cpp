// What the user waits for when the report is exported to PDF: the document of every line of the
// report on the sample pair (GYNECO.TXT against CCAM.TXT) and on the whole edition against
// itself, against the CSV of the same lines, in the same run.

#include "benchsupport.h"
#include "compare/comparison.h"
#include "compare/reporttable.h"
#include "comparepdf.h"
#include "comparewindow.h"
#include "text/textload.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

using benchsupport::bestMs;

void row(const char* name, const QByteArray& oldList, const QByteArray& fresh) {
    const compare::Report report = compare::compareLists(
        {oldList.constData(), size_t(oldList.size())},
        {oldList.constData(), size_t(oldList.size())}, {fresh.constData(), size_t(fresh.size())});
    const std::vector<compare::TableLine> lines = compare::tableLines(report);
    const double csvMs =
        bestMs(3, [&] { benchsupport::g_sink = compare::reportCsv(report, lines).size(); });
    QByteArray pdf;
    QElapsedTimer cold;
    cold.start();
    pdf = comparepdf::reportPdf(report, lines, QStringLiteral("V67 → V78"),
                                compare::summaryText(report.summary), QString());
    const double firstMs = double(cold.nsecsElapsed()) / 1e6;
    const double pdfMs = bestMs(3, [&] {
        pdf = comparepdf::reportPdf(report, lines, QStringLiteral("V67 → V78"),
                                    compare::summaryText(report.summary), QString());
    });
    const qsizetype pages = pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r");
    // Past the window's threshold the export shows a progress box that can stop it.
    const bool boxed = lines.size() >= CompareWindow::kProgressLines;
    std::printf("%-24s %7zu %6lld %9.1f %9.1f %9.1f %8.1f   target < 1000 ms%s: %s\n", name,
                lines.size(), (long long)pages, csvMs, firstMs, pdfMs, pdfMs / csvMs,
                boxed ? " or progress box" : "", pdfMs < 1000 || boxed ? "ok" : "MISSED");
}

} // namespace

int main(int argc, char* argv[]) {
    benchsupport::offscreenUnlessChosen();
    QApplication app(argc, argv);
    const QByteArray ccam = textload::loadTextFile(QStringLiteral(VANTORI_EXAMPLES "/CCAM.TXT"));
    const QByteArray gyneco =
        textload::loadTextFile(QStringLiteral(VANTORI_EXAMPLES "/GYNECO.TXT"));
    std::printf("PDF export of the report (comparepdf::reportPdf, best of 3) against its CSV\n");
    std::printf("%-24s %7s %6s %9s %9s %9s %8s\n", "case", "lines", "pages", "csv ms", "first ms",
                "pdf ms", "ratio");
    row("GYNECO vs CCAM", gyneco, ccam);
    row("CCAM vs CCAM (whole)", ccam, ccam);
    return 0;
}
