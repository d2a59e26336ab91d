#include "review/review.h"

#include "text/inputrules.h"

#include <algorithm>

namespace review {

QStringList linesOf(const QString& text) {
    QStringList lines;
    lines.reserve(text.count(u'\n') + 1);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        lines.append(text.mid(start, end - start));
        start = end + 1;
    }
    return lines;
}

ReviewStep reviewLine(const QString& text, qsizetype selectionStart, const QString& selection) {
    ReviewStep r;
    r.searchText = trimControls(selection);
    r.snapshot = linesOf(text);

    const qsizetype position = std::clamp<qsizetype>(selectionStart, 0, text.size());
    // A line owns its line break: a position on the break belongs to the line it ends.
    const qsizetype start = position == 0 ? 0 : text.lastIndexOf(u'\n', position - 1) + 1;
    r.removeStart = start;
    r.caret = start;
    if (start == text.size())
        return r; // the empty place after a final line break, or an empty list

    const qsizetype end = text.indexOf(u'\n', start);
    if (end < 0) {
        // The last line has no break of its own; the one before it stays and, being final,
        // opens no further line.
        r.title = text.mid(start);
        r.removeLength = text.size() - start;
    } else {
        r.title = text.mid(start, end - start);
        r.removeLength = end + 1 - start;
    }
    return r;
}

QString undoText(const QStringList& snapshot) {
    qsizetype total = 0;
    for (const QString& line : snapshot)
        total += line.size() + 1;
    QString text;
    text.reserve(total);
    for (const QString& line : snapshot) {
        text += line;
        text += u'\n';
    }
    return text;
}

QStringList initialSnapshot() {
    return {QStringLiteral("Memo2")};
}

} // namespace review
