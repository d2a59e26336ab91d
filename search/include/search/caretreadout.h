#pragma once

#include "text/textbuffer.h"

#include <QString>

/// The status bar's caret readout for the selection [selStart, selStart + selLength): the line
/// and column of its end, counted from 1, and its start, counted from 0.
QString caretReadout(const TextBuffer& text, qsizetype selStart, qsizetype selLength);
