#pragma once

#include "text/textbuffer.h"

#include <QByteArray>
#include <QString>

/// Reading a text file into a pane: the one way a file becomes a pane's contents.
/// No widget here, so tests and fuzzers call it directly.
namespace textload {

/// The file's text as the panes hold it: one byte a character (Windows-1252), each CR LF, lone
/// CR and lone LF turned into CR LF. A file that is valid UTF-8 and holds at least one
/// multi-byte sequence is decoded as UTF-8 (a leading byte-order mark dropped, a character
/// Windows-1252 lacks becoming `?`); every other file is taken byte for byte.
/// Only a regular file is read: anything else is refused before a byte is read.
/// Raises UserError "Impossible d'ouvrir le fichier "%s". %s" when the file cannot be read or is
/// not a regular file, and "Mémoire insuffisante" when its text cannot fit in memory.
QByteArray loadTextFile(const QString& fileName);

/// What a pane can take: beyond either, UserError "Le texte dépasse la capacité du mémo", raised
/// from the file's size before reading, or as soon as the bytes read or the lines counted pass
/// the limit (a final line break opens no further line). The memory is judged the same way:
/// "Mémoire insuffisante" before the read, or once the text read outgrows what the system can
/// still give, whatever the file said of its size.
struct Capacity {
    qsizetype bytes = -1; // bytes of the file; < 0: no limit
    qsizetype lines = -1; // lines; < 0: no limit
};

/// The same load, with the lines indexed during the read.
TextBuffer loadText(const QString& fileName, const Capacity& capacity = {});

/// Text made by a reader of its own (Windows-1252 already) as a pane holds it: every line break
/// CR LF, the lines indexed; the same capacity errors as the load.
TextBuffer assembleText(const QByteArray& bytes, const Capacity& capacity = {});

/// The same conversion on bytes already read (works in place when it can).
QByteArray normalizeText(QByteArray raw);

/// True when `bytes` is valid UTF-8 holding at least one multi-byte sequence.
bool isMultiByteUtf8(const QByteArray& bytes);

/// The error text of a file that cannot be read: "Impossible d'ouvrir le fichier "%s". %s",
/// with the file's absolute path and systemReason(errorNumber).
QString openErrorMessage(const QString& fileName, int errorNumber);

/// The French description of an errno value, without trailing blanks or full stops.
QString systemReason(int errorNumber);

} // namespace textload
