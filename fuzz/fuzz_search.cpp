// The search, differential: findOccurrence, its portable scan and searchStep, for every combination
// of the options, against a naive scan that tries each position in turn. The case folding and the
// word characters of the reference come from Unicode (QChar), not from the search's tables.
//
// Input: [0] flags, [1..2] start position (int16, little-endian), [3] needle length,
// [4] selection length, then the needle, then the text.

#include "cp1252.h"
#include "reference.h"
#include "search.h"
#include "textbuffer.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace {

struct Tables {
    std::array<unsigned char, 256> minuscule{};
    std::array<bool, 256> mot{};
};

const Tables& tables() {
    static const Tables t = [] {
        Tables r;
        for (int b = 0; b < 256; ++b) {
            const QChar c(char16_t(reference::character(static_cast<unsigned char>(b))));
            const int petite = reference::byteOf(c.toLower().unicode());
            r.minuscule[b] = static_cast<unsigned char>(petite < 0 ? b : petite);
            // Letters (not modifier letters) and decimal digits make words.
            switch (c.category()) {
            case QChar::Letter_Uppercase:
            case QChar::Letter_Lowercase:
            case QChar::Letter_Titlecase:
            case QChar::Letter_Other:
            case QChar::Number_DecimalDigit:
                r.mot[b] = true;
                break;
            default:
                break;
            }
        }
        return r;
    }();
    return t;
}

qsizetype naiveFind(std::string_view texte, qsizetype depuis, std::string_view aiguille, bool mot,
                    bool casse) {
    const Tables& t = tables();
    const auto u = [](char c) { return static_cast<unsigned char>(c); };
    const qsizetype n = qsizetype(texte.size());
    const qsizetype m = qsizetype(aiguille.size());
    if (m == 0)
        return -1;
    for (qsizetype p = depuis < 0 ? 0 : depuis; p + m <= n; ++p) {
        bool egal = true;
        for (qsizetype i = 0; i < m && egal; ++i) {
            const unsigned char a = u(texte[size_t(p + i)]);
            const unsigned char b = u(aiguille[size_t(i)]);
            egal = casse ? a == b : t.minuscule[a] == t.minuscule[b];
        }
        if (egal && mot) {
            if (p > 0 && t.mot[u(texte[size_t(p - 1)])])
                egal = false;
            if (p + m < n && t.mot[u(texte[size_t(p + m)])])
                egal = false;
        }
        if (egal)
            return p;
    }
    return -1;
}

// The whole-line highlight: from the start of the line holding `position` to the start of the
// next line (just after its LF), or to the end of the text on the last line.
Selection lineOf(const QByteArray& texte, qsizetype position) {
    qsizetype debut = position;
    while (debut > 0 && texte[debut - 1] != '\n')
        --debut;
    qsizetype fin = position;
    while (fin < texte.size() && texte[fin] != '\n')
        ++fin;
    if (fin < texte.size())
        ++fin;
    return {debut, fin - debut};
}

QByteArray describe(std::string_view texte, qsizetype depuis, std::string_view aiguille, bool mot,
                    bool casse) {
    return "texte " + QByteArray(texte.data(), qsizetype(texte.size())).toHex() + " depuis " +
           QByteArray::number(depuis) + " aiguille " +
           QByteArray(aiguille.data(), qsizetype(aiguille.size())).toHex() + " mot " +
           QByteArray::number(mot) + " casse " + QByteArray::number(casse);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5)
        return 0;
    const unsigned drapeaux = data[0];
    const qsizetype depuis = std::int16_t(std::uint16_t(data[1] | data[2] << 8));
    const size_t m = std::min<size_t>(data[3], size - 5);
    const qsizetype longueurSelection = data[4];
    const std::string_view aiguille(reinterpret_cast<const char*>(data) + 5, m);
    const std::string_view vue(reinterpret_cast<const char*>(data) + 5 + m, size - 5 - m);

    for (int options = 0; options < 4; ++options) {
        const bool mot = options & 1;
        const bool casse = options & 2;
        const qsizetype attendu = naiveFind(vue, depuis, aiguille, mot, casse);
        const QByteArray detail = describe(vue, depuis, aiguille, mot, casse);
        CHECK_DETAIL(findOccurrence(vue, depuis, aiguille, mot, casse) == attendu, detail);
        CHECK_DETAIL(detail::findOccurrencePortable(vue, depuis, aiguille, mot, casse) == attendu,
                     detail);
    }

    // searchStep on the same text, from a selection inside it, with the needle as typed text.
    const QByteArray octets(vue.data(), qsizetype(vue.size()));
    const TextBuffer texte(octets);
    const qsizetype n = octets.size();
    Selection actuelle;
    actuelle.start = ((depuis % (n + 1)) + n + 1) % (n + 1);
    actuelle.length = (drapeaux & 1) ? 0 : std::min(longueurSelection, n - actuelle.start);
    QString saisie = cp1252::decode(aiguille.data(), qsizetype(aiguille.size()));
    const bool horsPage = drapeaux & 2;
    if (horsPage) // a character Windows-1252 lacks: nothing can be found
        saisie.insert(saisie.isEmpty() ? 0 : qsizetype(drapeaux >> 4) % saisie.size(),
                      QChar(u'\u2264'));
    const qsizetype a = actuelle.length != 0 ? actuelle.start + actuelle.length : 0;
    for (int options = 0; options < 8; ++options) {
        const SearchOptions choix{bool(options & 1), bool(options & 2), bool(options & 4)};
        const std::optional<Selection> obtenu = searchStep(texte, actuelle, saisie, choix);
        const qsizetype p =
            horsPage ? -1 : naiveFind(vue, a, aiguille, choix.wholeWord, choix.matchCase);
        const QByteArray detail = describe(vue, a, aiguille, choix.wholeWord, choix.matchCase) +
                                  " ligne " + QByteArray::number(choix.wholeLine);
        if (p < 0) {
            CHECK_DETAIL(!obtenu, detail);
            continue;
        }
        CHECK_DETAIL(obtenu.has_value(), detail);
        const Selection attendu =
            choix.wholeLine ? lineOf(octets, p + qsizetype(m)) : Selection{p, qsizetype(m)};
        CHECK_DETAIL(*obtenu == attendu, detail);
    }
    return 0;
}
