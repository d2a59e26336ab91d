// The old-list review: one reviewLine, then the undo of its snapshot, against a reference that
// holds the list as a list of lines (cut at each line break, a final break opening none) and
// finds the reviewed line by adding up line lengths.
//
// Input: [0..1] selection start (int16, little-endian), [2] selection length, then the
// selection's text, then the list's text; bytes are characters (Latin-1).

#include "reference.h"
#include "review/review.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

QStringList linesOf(const QString& text) {
    QStringList l = text.split(u'\n');
    if (l.last().isEmpty())
        l.removeLast(); // a final line break (or an empty text) opens no line
    return l;
}

QString trimBlanks(const QString& s) {
    // Blanks are the characters of code 32 or less, at either end only.
    QString r = s;
    while (!r.isEmpty() && r.front().unicode() <= 32)
        r.remove(0, 1);
    while (!r.isEmpty() && r.back().unicode() <= 32)
        r.chop(1);
    return r;
}

QByteArray describe(const QString& text, qsizetype start, const QString& selection) {
    return "texte " + text.toUtf8().toHex() + " debut " + QByteArray::number(start) +
           " selection " + selection.toUtf8().toHex();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    const qsizetype start = std::int16_t(std::uint16_t(data[0] | data[1] << 8));
    const size_t l = std::min<size_t>(data[2], size - 3);
    const char* bytes = reinterpret_cast<const char*>(data);
    const QString selection = QString::fromLatin1(bytes + 3, qsizetype(l));
    const QString text = QString::fromLatin1(bytes + 3 + l, qsizetype(size - 3 - l));
    const QByteArray detail = describe(text, start, selection);

    const QStringList list = linesOf(text);
    CHECK_DETAIL(review::linesOf(text) == list, detail);

    const review::ReviewStep r = review::reviewLine(text, start, selection);
    CHECK_DETAIL(r.searchText == trimBlanks(selection), detail);
    CHECK_DETAIL(r.snapshot == list, detail);
    CHECK_DETAIL(r.caret == r.removeStart, detail);

    // The line that owns the position: its characters and the break that ends it.
    const qsizetype position = std::clamp<qsizetype>(start, 0, text.size());
    qsizetype lineBegin = 0;
    qsizetype index = -1;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (position <= lineBegin + list[i].size()) {
            index = i;
            break;
        }
        lineBegin += list[i].size() + 1;
    }
    if (index < 0) {
        // Past the last line: nothing to take out.
        CHECK_DETAIL(r.title.isEmpty() && r.removeLength == 0, detail);
        CHECK_DETAIL(r.removeStart == text.size(), detail);
    } else {
        CHECK_DETAIL(r.title == list[index], detail);
        CHECK_DETAIL(r.removeStart == lineBegin, detail);
        const bool withBreak = lineBegin + list[index].size() < text.size();
        CHECK_DETAIL(r.removeLength == list[index].size() + (withBreak ? 1 : 0), detail);
    }
    CHECK_DETAIL(r.removeStart >= 0 && r.removeLength >= 0 &&
                     r.removeStart + r.removeLength <= text.size(),
                 detail);
    QString after = text;
    after.remove(r.removeStart, r.removeLength);
    QStringList expected = list;
    if (index >= 0)
        expected.removeAt(index);
    CHECK_DETAIL(linesOf(after) == expected, detail);

    // Undo: every snapshot line followed by a line break gives the snapshot's lines back.
    const QString undone = review::undoText(r.snapshot);
    QString joined;
    for (const QString& line : r.snapshot)
        joined += line + u'\n';
    CHECK_DETAIL(undone == joined, detail);
    CHECK_DETAIL(linesOf(undone) == r.snapshot, detail);
    return 0;
}
