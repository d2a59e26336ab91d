#pragma once

#include "text/textbuffer.h"
#include "text/textload.h"

#include <QString>

/// What a pane shows of a file, whatever the publisher or a spreadsheet made of it.
namespace sheets {

class ReadProgress;

/// The file's text for a pane, recognised by its content, not its name: a workbook (Excel 97–2003
/// `.xls`, Excel 2007+ `.xlsx`, OpenDocument `.ods`) or a ZIP archive holding one is shown as a
/// French spreadsheet's tab-separated export « as displayed »; a spreadsheet's CSV of the CCAM
/// (semicolons or commas) as the same export; every other text exactly as textload reads it.
/// Raises UserError with the French reason when the file cannot be read, and the load's own
/// "Mémoire insuffisante" and "Le texte dépasse la capacité du mémo" past `capacity`.
/// A workbook's read counts its input in `progress` and stops with ReadCancelled once it is
/// cancelled (readprogress.h); a text's does neither.
TextBuffer loadPaneText(const QString& fileName, const textload::Capacity& capacity = {},
                        ReadProgress* progress = nullptr);

/// Whether reading `fileName` for a pane is expected to take long enough (a third of a second
/// on a slow machine) for the window to say it is reading: a workbook or archive in ZIP over
/// 512 KiB (its XML inflates about tenfold and is parsed whole), a compound file over 4 MiB
/// (edition 78's 3.4 MiB `.xls` takes 50 ms on two cores).
/// Text files read fast enough at any size the pane takes.
bool isSlowToRead(const QString& fileName);

/// The export text as a pane holds it (line breaks CR LF, lines indexed), within `capacity`.
TextBuffer paneText(const QByteArray& exportText, const textload::Capacity& capacity = {});

} // namespace sheets
