#pragma once

#include <QString>

/// What a single-line box keeps of an inserted text: everything before its first CR or LF.
QString keepFirstLine(const QString& inserted);

/// The text without its leading and trailing characters of code 0 to 32; the non-breaking
/// space and the characters inside stay.
QString trimControls(const QString& s);
