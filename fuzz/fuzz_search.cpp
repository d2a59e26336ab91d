// The search, differential: findOccurrence, its portable scan and searchStep, for the whole word
// and match case the input's flags choose and every other option, against a naive scan that
// tries each position in turn. The case folding and the
// word characters of the reference come from Unicode (QChar), not from the search's tables.
// Then the steps with accents ignored, with all words, and backwards, against a naive reading of
// every occurrence; the letters without accents also come from Unicode (decomposition).
//
// Input: [0] flags (bit 0: an empty selection, 1: a character Windows-1252 lacks, 2: whole
// word, 3: match case, 4..7: where that character goes), [1..2] start position (int16,
// little-endian), [3] needle length, [4] selection length, then the needle, then the text.

#include "cp1252.h"
#include "reference.h"
#include "search.h"
#include "textbuffer.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace {

// The plain readings are not what the fuzzer should steer by, and their compares, traced for it,
// cost most of a run: they go without the coverage feedback.
#define VANTORI_REFERENCE __attribute__((no_sanitize("coverage")))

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

VANTORI_REFERENCE qsizetype naiveFind(std::string_view texte, qsizetype depuis,
                                      std::string_view aiguille, bool mot, bool casse) {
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

// The folded characters of one byte: with accents ignored, Unicode's decomposition without
// its marks, the ligatures spelt out, ’ ‘ as ' and the no-break space as a space.
QString folded(unsigned char byte, bool casse, bool accents) {
    const QChar c(char16_t(reference::character(byte)));
    QString f(c);
    if (accents) {
        switch (c.unicode()) {
        case 0x152:
            f = QStringLiteral("OE");
            break;
        case 0x153:
            f = QStringLiteral("oe");
            break;
        case 0xC6:
            f = QStringLiteral("AE");
            break;
        case 0xE6:
            f = QStringLiteral("ae");
            break;
        case 0xDF:
            f = QStringLiteral("ss");
            break;
        case 0xD8:
            f = QStringLiteral("O");
            break;
        case 0xF8:
            f = QStringLiteral("o");
            break;
        case 0x2018:
        case 0x2019:
            f = QStringLiteral("'");
            break;
        case 0xA0:
            f = QStringLiteral(" ");
            break;
        default: {
            const QString d = f.normalized(QString::NormalizationForm_D);
            if (d.size() == 2 && d[0].unicode() < 0x80 && d[1].category() == QChar::Mark_NonSpacing)
                f = d.left(1);
        }
        }
    }
    return casse ? f : f.toLower();
}

// The folded characters of every byte, worked out once: Unicode's decomposition is slow.
const QString& foldedByte(unsigned char byte, bool casse, bool accents) {
    static const std::array<QString, 1024> table = [] {
        std::array<QString, 1024> t;
        for (int i = 0; i < 1024; ++i)
            t[size_t(i)] = folded(static_cast<unsigned char>(i & 255), i & 256, i & 512);
        return t;
    }();
    return table[size_t(byte | (casse ? 256 : 0) | (accents ? 512 : 0))];
}

struct Found {
    qsizetype start;
    qsizetype end;
};

// Every occurrence, overlapping ones too: from each start, the text's folded characters taken
// whole until they spell the needle's.
VANTORI_REFERENCE QList<Found> everyOccurrence(std::string_view texte, std::string_view aiguille,
                                               bool mot, bool casse, bool accents) {
    const auto u = [](char c) { return static_cast<unsigned char>(c); };
    QString cible;
    for (char c : aiguille)
        cible += foldedByte(u(c), casse, accents);
    QList<Found> tout;
    const qsizetype n = qsizetype(texte.size());
    if (cible.isEmpty())
        return tout;
    for (qsizetype p = 0; p < n; ++p) {
        // The folded characters from p, each taken whole, while they spell the needle's start.
        qsizetype spelt = 0;
        qsizetype e = p;
        while (e < n && spelt < cible.size()) {
            const QString& f = foldedByte(u(texte[size_t(e)]), casse, accents);
            bool same = spelt + f.size() <= cible.size();
            for (qsizetype i = 0; same && i < f.size(); ++i)
                same = cible[spelt + i] == f[i];
            if (!same)
                break;
            spelt += f.size();
            ++e;
        }
        if (spelt != cible.size())
            continue;
        if (mot && ((p > 0 && tables().mot[u(texte[size_t(p - 1)])]) ||
                    (e < n && tables().mot[u(texte[size_t(e)])])))
            continue;
        tout.push_back({p, e});
    }
    return tout;
}

// The selection a step leaves for an occurrence.
Selection selected(const QByteArray& texte, Found f, bool ligne) {
    return ligne ? lineOf(texte, f.end) : Selection{f.start, f.end - f.start};
}

// The words of a search text for all words (none when it has no inner blank).
QList<QByteArray> wordsOf(std::string_view aiguille) {
    const QByteArray a(aiguille.data(), qsizetype(aiguille.size()));
    QList<QByteArray> mots;
    QByteArray mot;
    for (qsizetype i = 0; i <= a.size(); ++i) {
        const char c = i < a.size() ? a[i] : ' ';
        if (c == ' ' || c == '\t' || c == '\xA0') {
            if (!mot.isEmpty() && !mots.contains(mot))
                mots.push_back(mot);
            mot.clear();
        } else {
            mot += c;
        }
    }
    const QByteArray blancs(" \t\xA0");
    qsizetype debut = 0;
    qsizetype fin = a.size();
    while (debut < fin && blancs.contains(a[debut]))
        ++debut;
    while (fin > debut && blancs.contains(a[fin - 1]))
        --fin;
    if (mots.size() <= 1 && a.mid(debut, fin - debut) == mots.value(0))
        return {};
    return mots;
}

// About 90 lines: the three option families share the text, the reference readings (each made
// once for the options that give the same) and the report of a mismatch, which read best side
// by side.
// The new options: accents ignored and backwards for one search text, all words for its words.
void checkNewOptions(const QByteArray& octets, std::string_view aiguille, const QString& saisie,
                     Selection actuelle, bool horsPage, unsigned chosen) {
    const std::string_view vue(octets.constData(), size_t(octets.size()));
    const TextBuffer texte(octets);
    const qsizetype a = actuelle.length != 0 ? actuelle.start + actuelle.length : 0;
    const QList<QByteArray> mots = wordsOf(aiguille);
    // The occurrences do not depend on the whole line: read once for both.
    std::array<std::optional<QList<Found>>, 8> read;
    std::array<std::optional<QList<int>>, 8> readWords;
    for (int options = int(chosen & 3); options < 16; options += 4) {
        const bool mot = options & 1, casse = options & 2, ligne = options & 4,
                   accents = options & 8;
        const size_t key = size_t((options & 3) | (options & 8) >> 1);
        // Written out only when a check fails: the text in hexadecimal is long.
        const auto detail = [&] {
            return describe(vue, a, aiguille, mot, casse) + " ligne " + QByteArray::number(ligne) +
                   " accents " + QByteArray::number(accents);
        };
        if (!read[key])
            read[key] =
                horsPage ? QList<Found>{} : everyOccurrence(vue, aiguille, mot, casse, accents);
        const QList<Found>& tout = *read[key];
        // Forwards: the first starting at or after a.
        std::optional<Selection> attendu;
        for (const Found& f : tout)
            if (f.start >= a) {
                attendu = selected(octets, f, ligne);
                break;
            }
        const SearchOptions choix{mot, casse, ligne, accents, false};
        SearchSession session(texte, saisie, choix);
        CHECK_DETAIL(session.next(actuelle) == attendu, detail());
        // Backwards: of the occurrences the steps from the start select, the last ending at or
        // before the selection's start.
        std::optional<Selection> avant;
        qsizetype chain = 0;
        for (const Found& f : tout) {
            if (f.start < chain)
                continue;
            const Selection s = selected(octets, f, ligne);
            if (f.end <= actuelle.start)
                avant = s;
            chain = s.start + s.length;
        }
        CHECK_DETAIL(session.previous(actuelle) == avant, detail() + " arrière");
        // All words with no inner blank: the text searched whole, its line selected.
        if (mots.isEmpty()) {
            const SearchOptions asLines{mot, casse, true, accents, false};
            const SearchOptions oneWord{mot, casse, ligne, accents, true};
            CHECK_DETAIL(searchStep(texte, actuelle, saisie, oneWord) ==
                             searchStep(texte, actuelle, saisie, asLines),
                         detail() + " un seul mot");
        }

        // All words: the first line starting at or after a holding every word. (A search box
        // holds one line: words never hold a line break.)
        if (mots.isEmpty() || horsPage || aiguille.find_first_of("\r\n") != std::string_view::npos)
            continue;
        // The lines holding each word: an occurrence within a line, from its start to its end.
        const bool tooManyWords = size_t(mots.size()) > kMostWords;
        if (!readWords[key]) {
            QList<int> counts(tooManyWords ? 0 : texte.lineCount(), 0);
            for (const QByteArray& m : tooManyWords ? QList<QByteArray>{} : mots) {
                QList<bool> here(texte.lineCount(), false);
                for (const Found& f :
                     everyOccurrence(vue, {m.constData(), size_t(m.size())}, mot, casse, accents)) {
                    const qsizetype l = texte.lineOf(f.start);
                    if (f.end <= texte.lineEnd(l))
                        here[l] = true;
                }
                for (qsizetype l = 0; l < texte.lineCount(); ++l)
                    counts[l] += here[l];
            }
            readWords[key] = std::move(counts);
        }
        const QList<int>& wordsOnLine = *readWords[key];
        std::optional<Selection> ligneAttendue;
        std::optional<Selection> derniere;
        for (qsizetype l = 0; l < wordsOnLine.size(); ++l) {
            const qsizetype debut = texte.lineStart(l);
            const qsizetype fin = texte.lineEnd(l);
            if (wordsOnLine[l] != mots.size())
                continue;
            const Selection s = lineOf(octets, debut);
            if (debut >= a && !ligneAttendue)
                ligneAttendue = s;
            if (fin <= actuelle.start)
                derniere = s;
        }
        SearchSession allWords(texte, saisie, {mot, casse, ligne, accents, true});
        CHECK_DETAIL(allWords.next(actuelle) == ligneAttendue, detail() + " tous les mots");
        CHECK_DETAIL(allWords.previous(actuelle) == derniere, detail() + " tous les mots arrière");
    }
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

    // Whole word and match case as the flags say (the fuzzer tries them all): every combination
    // on each input would cost four times as much per input.
    const unsigned chosen = (drapeaux >> 2) & 3;
    {
        const bool mot = chosen & 1;
        const bool casse = chosen & 2;
        const qsizetype attendu = naiveFind(vue, depuis, aiguille, mot, casse);
        const auto detail = [&] { return describe(vue, depuis, aiguille, mot, casse); };
        CHECK_DETAIL(findOccurrence(vue, depuis, aiguille, mot, casse) == attendu, detail());
        CHECK_DETAIL(detail::findOccurrencePortable(vue, depuis, aiguille, mot, casse) == attendu,
                     detail());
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
    for (int options = int(chosen); options < 8; options += 4) {
        const SearchOptions choix{bool(options & 1), bool(options & 2), bool(options & 4)};
        const std::optional<Selection> obtenu = searchStep(texte, actuelle, saisie, choix);
        const qsizetype p =
            horsPage ? -1 : naiveFind(vue, a, aiguille, choix.wholeWord, choix.matchCase);
        const auto detail = [&] {
            return describe(vue, a, aiguille, choix.wholeWord, choix.matchCase) + " ligne " +
                   QByteArray::number(choix.wholeLine);
        };
        if (p < 0) {
            CHECK_DETAIL(!obtenu, detail());
            continue;
        }
        CHECK_DETAIL(obtenu.has_value(), detail());
        const Selection attendu =
            choix.wholeLine ? lineOf(octets, p + qsizetype(m)) : Selection{p, qsizetype(m)};
        CHECK_DETAIL(*obtenu == attendu, detail());
    }
    checkNewOptions(octets, aiguille, saisie, actuelle, horsPage, chosen);
    return 0;
}
