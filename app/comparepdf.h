#pragma once

#include "compare/comparison.h"
#include "compare/reporttable.h"

#include <QByteArray>
#include <QString>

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
QByteArray reportPdf(const compare::Report& report, const std::vector<compare::TableLine>& lines,
                     const QString& editions, const QString& summary, const QString& filter,
                     const Progress& progress = {});

} // namespace comparepdf
