/*
 * Builds the French caret readout: line and column of the selection's end, counted from 1, then
 * its start, counted from 0.
 */
#include "search/caretreadout.h"

QString caretReadout(const TextBuffer& text, qsizetype selStart, qsizetype selLength) {
    const qsizetype end = selStart + selLength;
    const qsizetype line = text.lineOf(end);
    const qsizetype column = end - text.lineStart(line) + 1;
    return QStringLiteral("Ligne %1 : Colonne %2 : Caractère %3")
        .arg(line + 1)
        .arg(column)
        .arg(selStart);
}
