#pragma once

#include "compare/comparison.h"
#include "compare/reporttable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

/// The comparison report as a printable document.
namespace comparepdf {

/// Told how far the document is, in percent; returns false to stop it.
using Progress = std::function<bool(int percent)>;

/// A PDF of landscape A4 pages: the title, the editions, the summary and the filter on the
/// first page, then the table of `lines` with its titles repeated on every page, and the page
/// number at the foot of each. Columns are as wide as their contents (titles on at most two
/// lines); the label and the other changes share the rest. Nothing when `progress` stopped it.
/// How the document lays out `lines`: each column's width (a share of the page's width, 0 for
/// a column no line fills), the label of each line as the page shows it (cut at three lines,
/// an ellipsis at the cut), and the number of pages.
struct Laid {
    std::vector<double> columnShares;
    QStringList labels;
    int pages = 0;
};
Laid layOut(const compare::Report& report, const std::vector<compare::TableLine>& lines);

QByteArray reportPdf(const compare::Report& report, const std::vector<compare::TableLine>& lines,
                     const QString& editions, const QString& summary, const QString& filter,
                     const Progress& progress = {});

} // namespace comparepdf
