#pragma once

#include <QByteArray>
#include <QString>

/// Reading a text file into a pane: the one way a file becomes a pane's contents.
/// No widget here, so tests and fuzzers call it directly.
namespace textload {

/// The file's text as the panes hold it: one byte a character (Windows-1252), each CR LF, lone
/// CR and lone LF turned into CR LF. A file that is valid UTF-8 and holds at least one
/// multi-byte sequence is decoded as UTF-8 (a leading byte-order mark dropped, a character
/// Windows-1252 lacks becoming `?`); every other file is taken byte for byte.
/// Raises UserError "Impossible d'ouvrir le fichier "%s". %s" when the file cannot be read.
QByteArray loadTextFile(const QString& fileName);

/// The same conversion on bytes already read (works in place when it can).
QByteArray normalizeText(QByteArray raw);

/// True when `bytes` is valid UTF-8 holding at least one multi-byte sequence.
bool isMultiByteUtf8(const QByteArray& bytes);

/// The French description of an errno value, without trailing blanks or full stops.
QString systemReason(int errorNumber);

} // namespace textload
