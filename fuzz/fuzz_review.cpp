// The old-list review: one reviewLine, then the undo of its snapshot, against a reference that
// holds the list as a list of lines (cut at each line break, a final break opening none) and
// finds the reviewed line by adding up line lengths.
//
// Input: [0..1] selection start (int16, little-endian), [2] selection length, then the
// selection's text, then the list's text; bytes are characters (Latin-1).

#include "reference.h"
#include "review.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

QStringList linesOf(const QString& texte) {
    QStringList l = texte.split(u'\n');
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

QByteArray describe(const QString& texte, qsizetype debut, const QString& selection) {
    return "texte " + texte.toUtf8().toHex() + " debut " + QByteArray::number(debut) +
           " selection " + selection.toUtf8().toHex();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    const qsizetype debut = std::int16_t(std::uint16_t(data[0] | data[1] << 8));
    const size_t l = std::min<size_t>(data[2], size - 3);
    const char* octets = reinterpret_cast<const char*>(data);
    const QString selection = QString::fromLatin1(octets + 3, qsizetype(l));
    const QString texte = QString::fromLatin1(octets + 3 + l, qsizetype(size - 3 - l));
    const QByteArray detail = describe(texte, debut, selection);

    const QStringList liste = linesOf(texte);
    CHECK_DETAIL(review::linesOf(texte) == liste, detail);

    const review::ReviewStep r = review::reviewLine(texte, debut, selection);
    CHECK_DETAIL(r.searchText == trimBlanks(selection), detail);
    CHECK_DETAIL(r.snapshot == liste, detail);
    CHECK_DETAIL(r.caret == r.removeStart, detail);

    // The line that owns the position: its characters and the break that ends it.
    const qsizetype position = std::clamp<qsizetype>(debut, 0, texte.size());
    qsizetype depart = 0;
    qsizetype indice = -1;
    for (qsizetype i = 0; i < liste.size(); ++i) {
        if (position <= depart + liste[i].size()) {
            indice = i;
            break;
        }
        depart += liste[i].size() + 1;
    }
    if (indice < 0) {
        // Past the last line: nothing to take out.
        CHECK_DETAIL(r.title.isEmpty() && r.removeLength == 0, detail);
        CHECK_DETAIL(r.removeStart == texte.size(), detail);
    } else {
        CHECK_DETAIL(r.title == liste[indice], detail);
        CHECK_DETAIL(r.removeStart == depart, detail);
        const bool avecSaut = depart + liste[indice].size() < texte.size();
        CHECK_DETAIL(r.removeLength == liste[indice].size() + (avecSaut ? 1 : 0), detail);
    }
    CHECK_DETAIL(r.removeStart >= 0 && r.removeLength >= 0 &&
                     r.removeStart + r.removeLength <= texte.size(),
                 detail);
    QString apres = texte;
    apres.remove(r.removeStart, r.removeLength);
    QStringList attendu = liste;
    if (indice >= 0)
        attendu.removeAt(indice);
    CHECK_DETAIL(linesOf(apres) == attendu, detail);

    // Undo: every snapshot line followed by a line break gives the snapshot's lines back.
    const QString annule = review::undoText(r.snapshot);
    QString concatene;
    for (const QString& ligne : r.snapshot)
        concatene += ligne + u'\n';
    CHECK_DETAIL(annule == concatene, detail);
    CHECK_DETAIL(linesOf(annule) == r.snapshot, detail);
    return 0;
}
