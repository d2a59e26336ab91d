// The old-list review: one reviewLine, then the undo of its snapshot, against a reference that
// holds the list as a list of lines (cut at each line break, a final break opening none) and
// finds the reviewed line by adding up line lengths; then the review of a whole act at the same
// place, which is either that same step or the removal of whole lines around the place, opening
// with an act's code.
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

// True when `block`, less the blanks, controls (tabs aside) and quotes that may open its first
// cell, starts with an act's code: four capitals and three digits.
bool opensWithActCode(const QString& block) {
    qsizetype i = 0;
    while (i < block.size() &&
           ((block[i].unicode() <= 32 && block[i] != u'\t') || block[i] == u'"'))
        ++i;
    if (block.size() - i < 7)
        return false;
    for (qsizetype k = 0; k < 7; ++k) {
        const char16_t c = block[i + k].unicode();
        if (k < 4 ? (c < u'A' || c > u'Z') : (c < u'0' || c > u'9'))
            return false;
    }
    return true;
}

QByteArray describe(const QString& text, qsizetype start, const QString& selection) {
    return "texte " + text.toUtf8().toHex() + " debut " + QByteArray::number(start) +
           " selection " + selection.toUtf8().toHex();
}

// The whole act's review at the place of the line's review `r` (the line of number `index` of
// `list`, -1 past the last line).
void checkActReview(const QString& text, qsizetype start, const QString& selection,
                    const review::ReviewStep& r, const QStringList& list, qsizetype index,
                    const QByteArray& detail) {
    // The whole act's review: the same search text and snapshot; the same step, or whole lines
    // holding the line reviewLine takes, from an act's code line, the title that line.
    const review::ReviewStep act = review::reviewAct(text, start, selection);
    CHECK_DETAIL(act.searchText == r.searchText && act.snapshot == r.snapshot, detail);
    CHECK_DETAIL(act.caret == act.removeStart, detail);
    CHECK_DETAIL(act.removeStart >= 0 && act.removeLength >= 0 &&
                     act.removeStart + act.removeLength <= text.size(),
                 detail);
    if (act.removeStart != r.removeStart || act.removeLength != r.removeLength ||
        act.title != r.title) {
        const qsizetype end = act.removeStart + act.removeLength;
        // Whole lines of the list: a lone CR ends no line there.
        const auto breakBefore = [&](qsizetype at) { return at == 0 || text[at - 1] == u'\n'; };
        CHECK_DETAIL(index >= 0, detail);
        CHECK_DETAIL(breakBefore(act.removeStart), detail);
        CHECK_DETAIL(end == text.size() || breakBefore(end), detail);
        CHECK_DETAIL(act.removeStart <= r.removeStart && r.removeStart + list[index].size() <= end,
                     detail);
        CHECK_DETAIL(!act.title.isEmpty() && text.mid(act.removeStart).startsWith(act.title),
                     detail);
        CHECK_DETAIL(opensWithActCode(text.mid(act.removeStart, act.removeLength)), detail);
    }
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

    checkActReview(text, start, selection, r, list, index, detail);

    // Undo: every snapshot line followed by a line break gives the snapshot's lines back.
    const QString undone = review::undoText(r.snapshot);
    QString joined;
    for (const QString& line : r.snapshot)
        joined += line + u'\n';
    CHECK_DETAIL(undone == joined, detail);
    CHECK_DETAIL(linesOf(undone) == r.snapshot, detail);
    return 0;
}
