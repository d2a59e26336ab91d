#pragma once

#include <QByteArray>

#include <optional>

/// A spreadsheet's CSV of the CCAM (semicolons or commas) turned into the tab-separated export.
/// Works on the text as the load holds it (Windows-1252, CR LF line breaks).
namespace csvtext {

/// The separator of a spreadsheet's CSV of the CCAM: ';' or ',' when one of its first rows,
/// cut at that separator (quotes respected), names at least two of « Code », « Texte »,
/// « Activité », « Phase », or when its first row, cut at it, is the edition line (« CCAM
/// version … ») in one cell and empty cells after it. Nothing for any other text, a
/// tab-separated export included.
std::optional<char> ccamSeparator(const QByteArray& text);

/// The text read as CSV cut at `separator` (quoted cells may hold the separator, quotes doubled
/// and line breaks), written as the tab-separated export: every row as wide as the widest.
QByteArray toTabSeparated(const QByteArray& text, char separator);

} // namespace csvtext
