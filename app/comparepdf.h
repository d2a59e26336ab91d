#pragma once

#include "comparison.h"
#include "reporttable.h"

#include <QByteArray>
#include <QString>

#include <vector>

/// The comparison report as a printable document.
namespace comparepdf {

/// A PDF of landscape A4 pages: the title, the editions, the summary and the filter on the
/// first page, then the table of `lines` with its titles repeated on every page, and the page
/// number at the foot of each.
QByteArray reportPdf(const compare::Report& report, const std::vector<compare::TableLine>& lines,
                     const QString& editions, const QString& summary, const QString& filter);

} // namespace comparepdf
