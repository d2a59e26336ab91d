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

#include "reference.h"
#include "search/search.h"
#include "text/cp1252.h"
#include "text/textbuffer.h"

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
    std::array<unsigned char, 256> lowercase{};
    std::array<bool, 256> word{};
};

const Tables& tables() {
    static const Tables t = [] {
        Tables r;
        for (int b = 0; b < 256; ++b) {
            const QChar c(char16_t(reference::character(static_cast<unsigned char>(b))));
            const int small = reference::byteOf(c.toLower().unicode());
            r.lowercase[b] = static_cast<unsigned char>(small < 0 ? b : small);
            // Letters (not modifier letters) and decimal digits make words.
            switch (c.category()) {
            case QChar::Letter_Uppercase:
            case QChar::Letter_Lowercase:
            case QChar::Letter_Titlecase:
            case QChar::Letter_Other:
            case QChar::Number_DecimalDigit:
                r.word[b] = true;
                break;
            default:
                break;
            }
        }
        return r;
    }();
    return t;
}

VANTORI_REFERENCE qsizetype naiveFind(std::string_view text, qsizetype from,
                                      std::string_view needle, bool word, bool matchCase) {
    const Tables& t = tables();
    const auto u = [](char c) { return static_cast<unsigned char>(c); };
    const qsizetype n = qsizetype(text.size());
    const qsizetype m = qsizetype(needle.size());
    if (m == 0)
        return -1;
    for (qsizetype p = from < 0 ? 0 : from; p + m <= n; ++p) {
        bool equal = true;
        for (qsizetype i = 0; i < m && equal; ++i) {
            const unsigned char a = u(text[size_t(p + i)]);
            const unsigned char b = u(needle[size_t(i)]);
            equal = matchCase ? a == b : t.lowercase[a] == t.lowercase[b];
        }
        if (equal && word) {
            if (p > 0 && t.word[u(text[size_t(p - 1)])])
                equal = false;
            if (p + m < n && t.word[u(text[size_t(p + m)])])
                equal = false;
        }
        if (equal)
            return p;
    }
    return -1;
}

// The whole-line highlight: from the start of the line holding `position` to the start of the
// next line (just after its LF), or to the end of the text on the last line.
Selection lineOf(const QByteArray& text, qsizetype position) {
    qsizetype start = position;
    while (start > 0 && text[start - 1] != '\n')
        --start;
    qsizetype end = position;
    while (end < text.size() && text[end] != '\n')
        ++end;
    if (end < text.size())
        ++end;
    return {start, end - start};
}

QByteArray describe(std::string_view text, qsizetype from, std::string_view needle, bool word,
                    bool matchCase) {
    return "texte " + QByteArray(text.data(), qsizetype(text.size())).toHex() + " depuis " +
           QByteArray::number(from) + " aiguille " +
           QByteArray(needle.data(), qsizetype(needle.size())).toHex() + " mot " +
           QByteArray::number(word) + " casse " + QByteArray::number(matchCase);
}

// The folded characters of one byte: with accents ignored, Unicode's decomposition without
// its marks, the ligatures spelt out, ’ ‘ as ' and the no-break space as a space.
QString folded(unsigned char byte, bool matchCase, bool accents) {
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
    return matchCase ? f : f.toLower();
}

// The folded characters of every byte, worked out once: Unicode's decomposition is slow.
const QString& foldedByte(unsigned char byte, bool matchCase, bool accents) {
    static const std::array<QString, 1024> table = [] {
        std::array<QString, 1024> t;
        for (int i = 0; i < 1024; ++i)
            t[size_t(i)] = folded(static_cast<unsigned char>(i & 255), i & 256, i & 512);
        return t;
    }();
    return table[size_t(byte | (matchCase ? 256 : 0) | (accents ? 512 : 0))];
}

struct Found {
    qsizetype start;
    qsizetype end;
};

// Every occurrence, overlapping ones too: from each start, the text's folded characters taken
// whole until they spell the needle's.
VANTORI_REFERENCE QList<Found> everyOccurrence(std::string_view text, std::string_view needle,
                                               bool word, bool matchCase, bool accents) {
    const auto u = [](char c) { return static_cast<unsigned char>(c); };
    QString target;
    for (char c : needle)
        target += foldedByte(u(c), matchCase, accents);
    QList<Found> everyFound;
    const qsizetype n = qsizetype(text.size());
    if (target.isEmpty())
        return everyFound;
    for (qsizetype p = 0; p < n; ++p) {
        // The folded characters from p, each taken whole, while they spell the needle's start.
        qsizetype spelt = 0;
        qsizetype e = p;
        while (e < n && spelt < target.size()) {
            const QString& f = foldedByte(u(text[size_t(e)]), matchCase, accents);
            bool same = spelt + f.size() <= target.size();
            for (qsizetype i = 0; same && i < f.size(); ++i)
                same = target[spelt + i] == f[i];
            if (!same)
                break;
            spelt += f.size();
            ++e;
        }
        if (spelt != target.size())
            continue;
        if (word && ((p > 0 && tables().word[u(text[size_t(p - 1)])]) ||
                     (e < n && tables().word[u(text[size_t(e)])])))
            continue;
        everyFound.push_back({p, e});
    }
    return everyFound;
}

// The selection a step leaves for an occurrence.
Selection selected(const QByteArray& text, Found f, bool line) {
    return line ? lineOf(text, f.end) : Selection{f.start, f.end - f.start};
}

// The words of a search text for all words (none when it holds only blanks).
QList<QByteArray> wordsOf(std::string_view needle) {
    const QByteArray a(needle.data(), qsizetype(needle.size()));
    QList<QByteArray> words;
    QByteArray word;
    for (qsizetype i = 0; i <= a.size(); ++i) {
        const char c = i < a.size() ? a[i] : ' ';
        if (c == ' ' || c == '\t' || c == '\xA0') {
            if (!word.isEmpty() && !words.contains(word))
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

// About 90 lines: the three option families share the text, the reference readings (each made
// once for the options that give the same) and the report of a mismatch, which read best side
// by side.
// The new options: accents ignored and backwards for one search text, all words for its words.
void checkNewOptions(const QByteArray& bytes, std::string_view needle, const QString& typed,
                     Selection current, bool offPage, unsigned chosen) {
    const std::string_view textView(bytes.constData(), size_t(bytes.size()));
    const TextBuffer text(bytes);
    const qsizetype a = current.length != 0 ? current.start + current.length : 0;
    const QList<QByteArray> words = wordsOf(needle);
    // The occurrences do not depend on the whole line: read once for both.
    std::array<std::optional<QList<Found>>, 8> read;
    std::array<std::optional<QList<int>>, 8> readWords;
    for (int options = int(chosen & 3); options < 16; options += 4) {
        const bool word = options & 1, matchCase = options & 2, line = options & 4,
                   accents = options & 8;
        const size_t key = size_t((options & 3) | (options & 8) >> 1);
        // Written out only when a check fails: the text in hexadecimal is long.
        const auto detail = [&] {
            return describe(textView, a, needle, word, matchCase) + " ligne " +
                   QByteArray::number(line) + " accents " + QByteArray::number(accents);
        };
        if (!read[key])
            read[key] = offPage ? QList<Found>{}
                                : everyOccurrence(textView, needle, word, matchCase, accents);
        const QList<Found>& everyFound = *read[key];
        // Forwards: the first starting at or after a.
        std::optional<Selection> expected;
        for (const Found& f : everyFound)
            if (f.start >= a) {
                expected = selected(bytes, f, line);
                break;
            }
        const SearchOptions choice{word, matchCase, line, accents, false};
        SearchSession session(text, typed, choice);
        CHECK_DETAIL(session.next(current) == expected, detail());
        // Backwards: of the occurrences the steps from the start select, the last ending at or
        // before the selection's start.
        std::optional<Selection> before;
        qsizetype chain = 0;
        for (const Found& f : everyFound) {
            if (f.start < chain)
                continue;
            const Selection s = selected(bytes, f, line);
            if (f.end <= current.start)
                before = s;
            chain = s.start + s.length;
        }
        CHECK_DETAIL(session.previous(current) == before, detail() + " arrière");
        // All words with nothing but blanks: the text searched whole, its line selected.
        if (words.isEmpty()) {
            const SearchOptions asLines{word, matchCase, true, accents, false};
            const SearchOptions oneWord{word, matchCase, line, accents, true};
            CHECK_DETAIL(searchStep(text, current, typed, oneWord) ==
                             searchStep(text, current, typed, asLines),
                         detail() + " un seul mot");
        }

        // All words: the first line starting at or after a holding every word. (A search box
        // holds one line: words never hold a line break.)
        if (words.isEmpty() || offPage || needle.find_first_of("\r\n") != std::string_view::npos)
            continue;
        // The lines holding each word: an occurrence within a line, from its start to its end.
        const bool tooManyWords = size_t(words.size()) > kMostWords;
        if (!readWords[key]) {
            QList<int> counts(tooManyWords ? 0 : text.lineCount(), 0);
            for (const QByteArray& m : tooManyWords ? QList<QByteArray>{} : words) {
                QList<bool> here(text.lineCount(), false);
                for (const Found& f : everyOccurrence(textView, {m.constData(), size_t(m.size())},
                                                      word, matchCase, accents)) {
                    const qsizetype l = text.lineOf(f.start);
                    if (f.end <= text.lineEnd(l))
                        here[l] = true;
                }
                for (qsizetype l = 0; l < text.lineCount(); ++l)
                    counts[l] += here[l];
            }
            readWords[key] = std::move(counts);
        }
        const QList<int>& wordsOnLine = *readWords[key];
        std::optional<Selection> expectedLine;
        std::optional<Selection> last;
        for (qsizetype l = 0; l < wordsOnLine.size(); ++l) {
            const qsizetype start = text.lineStart(l);
            const qsizetype end = text.lineEnd(l);
            if (wordsOnLine[l] != words.size())
                continue;
            const Selection s = lineOf(bytes, start);
            if (start >= a && !expectedLine)
                expectedLine = s;
            if (end <= current.start)
                last = s;
        }
        SearchSession allWords(text, typed, {word, matchCase, line, accents, true});
        CHECK_DETAIL(allWords.next(current) == expectedLine, detail() + " tous les mots");
        CHECK_DETAIL(allWords.previous(current) == last, detail() + " tous les mots arrière");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5)
        return 0;
    const unsigned flags = data[0];
    const qsizetype from = std::int16_t(std::uint16_t(data[1] | data[2] << 8));
    const size_t m = std::min<size_t>(data[3], size - 5);
    const qsizetype selectionLength = data[4];
    const std::string_view needle(reinterpret_cast<const char*>(data) + 5, m);
    const std::string_view textView(reinterpret_cast<const char*>(data) + 5 + m, size - 5 - m);

    // Whole word and match case as the flags say (the fuzzer tries them all): every combination
    // on each input would cost four times as much per input.
    const unsigned chosen = (flags >> 2) & 3;
    {
        const bool word = chosen & 1;
        const bool matchCase = chosen & 2;
        const qsizetype expected = naiveFind(textView, from, needle, word, matchCase);
        const auto detail = [&] { return describe(textView, from, needle, word, matchCase); };
        CHECK_DETAIL(findOccurrence(textView, from, needle, word, matchCase) == expected, detail());
        CHECK_DETAIL(detail::findOccurrencePortable(textView, from, needle, word, matchCase) ==
                         expected,
                     detail());
    }

    // searchStep on the same text, from a selection inside it, with the needle as typed text.
    const QByteArray bytes(textView.data(), qsizetype(textView.size()));
    const TextBuffer text(bytes);
    const qsizetype n = bytes.size();
    Selection current;
    current.start = ((from % (n + 1)) + n + 1) % (n + 1);
    current.length = (flags & 1) ? 0 : std::min(selectionLength, n - current.start);
    QString typed = cp1252::decode(needle.data(), qsizetype(needle.size()));
    const bool offPage = flags & 2;
    if (offPage) // a character Windows-1252 lacks: nothing can be found
        typed.insert(typed.isEmpty() ? 0 : qsizetype(flags >> 4) % typed.size(), QChar(u'\u2264'));
    const qsizetype a = current.length != 0 ? current.start + current.length : 0;
    for (int options = int(chosen); options < 8; options += 4) {
        const SearchOptions choice{bool(options & 1), bool(options & 2), bool(options & 4)};
        const std::optional<Selection> got = searchStep(text, current, typed, choice);
        const qsizetype p =
            offPage ? -1 : naiveFind(textView, a, needle, choice.wholeWord, choice.matchCase);
        const auto detail = [&] {
            return describe(textView, a, needle, choice.wholeWord, choice.matchCase) + " ligne " +
                   QByteArray::number(choice.wholeLine);
        };
        if (p < 0) {
            CHECK_DETAIL(!got, detail());
            continue;
        }
        CHECK_DETAIL(got.has_value(), detail());
        const Selection expected =
            choice.wholeLine ? lineOf(bytes, p + qsizetype(m)) : Selection{p, qsizetype(m)};
        CHECK_DETAIL(*got == expected, detail());
    }
    checkNewOptions(bytes, needle, typed, current, offPage, chosen);
    return 0;
}
