// The settings file's text rules: parse, write one entry with iniWrite, parse again. Checked
// against a reference that holds the text as a list of lines and reads each line by the rules
// of the store:
//  - the written entry reads back as the value written, without blanks at either end, and
//    through LireINI on a real file also capped at 2047 characters;
//  - every other entry reads as before;
//  - the new text is the old one with the entry's line rewritten in place, or with new lines
//    put in: every other line, understood or not, is unchanged byte for byte;
//  - iniRead and iniEntryValid agree with the reference.
//
// Input: [0] flags, then section 0xFF key 0xFF value 0xFF, then the file's text.

#include "initext.h"
#include "reference.h"
#include "settings/FonctionsINI.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

constexpr char kSeparator = '\xFF';
const QByteArray kBom("\xEF\xBB\xBF");

struct Line {
    QByteArray text; // without its line end
    QByteArray end;  // "\r\n", "\r", "\n", or empty for a last line without one
    bool operator==(const Line&) const = default;
};

struct IniText {
    QByteArray mark; // a UTF-8 byte-order mark before the first line, kept as it was
    QList<Line> lines;
};

IniText toLines(const QByteArray& c) {
    IniText t;
    qsizetype i = 0;
    if (c.startsWith(kBom)) {
        t.mark = kBom;
        i = kBom.size();
    }
    while (i < c.size()) {
        Line l;
        qsizetype end = i;
        while (end < c.size() && c[end] != '\r' && c[end] != '\n')
            ++end;
        l.text = c.mid(i, end - i);
        i = end;
        if (i < c.size()) {
            const bool crlf = c[i] == '\r' && i + 1 < c.size() && c[i + 1] == '\n';
            l.end = c.mid(i, crlf ? 2 : 1);
            i += l.end.size();
        }
        t.lines.append(l);
    }
    return t;
}

QByteArray toBytes(const IniText& t) {
    QByteArray c = t.mark;
    for (const Line& l : t.lines)
        c += l.text + l.end;
    return c;
}

QByteArray trimBlanks(const QByteArray& s) {
    qsizetype start = 0;
    qsizetype end = s.size();
    while (start < end && reference::isBlank(s[start]))
        ++start;
    while (end > start && reference::isBlank(s[end - 1]))
        --end;
    return s.mid(start, end - start);
}

QByteArray asciiLower(QByteArray s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return s;
}

// UTF-8 to text, every character kept (a leading U+FEFF too: it is part of a name or value).
QString fromUtf8Bytes(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder(bytes);
}

// Names compare without regard to letter case: ASCII letters always, other letters when both
// names are well-formed UTF-8.
bool sameNames(const QByteArray& a, const QByteArray& b) {
    const QByteArray x = trimBlanks(a);
    const QByteArray y = trimBlanks(b);
    if (asciiLower(x) == asciiLower(y))
        return true;
    if (!reference::decodeUtf8(x) || !reference::decodeUtf8(y))
        return false;
    return fromUtf8Bytes(x).compare(fromUtf8Bytes(y), Qt::CaseInsensitive) == 0;
}

enum class Kind { Other, Section, Entry };

struct Meaning {
    Kind kind = Kind::Other;
    QByteArray name;
    QByteArray value;
};

Meaning meaningOf(const QByteArray& line) {
    const QByteArray net = trimBlanks(line);
    if (net.isEmpty() || net[0] == ';')
        return {};
    if (net[0] == '[' && net.contains(']'))
        return {Kind::Section, trimBlanks(net.mid(1, net.lastIndexOf(']') - 1)), {}};
    const qsizetype equal = line.indexOf('=');
    if (equal < 0)
        return {};
    return {Kind::Entry, trimBlanks(line.left(equal)), trimBlanks(line.mid(equal + 1))};
}

// The first section of that name counts, and in it the first entry of that key.
std::optional<QByteArray> valueOf(const IniText& t, const QByteArray& section,
                                  const QByteArray& key) {
    bool inside = false;
    for (const Line& l : t.lines) {
        const Meaning s = meaningOf(l.text);
        if (s.kind == Kind::Section) {
            if (inside)
                return std::nullopt;
            inside = sameNames(s.name, section);
        } else if (s.kind == Kind::Entry && inside && sameNames(s.name, key)) {
            return s.value;
        }
    }
    return std::nullopt;
}

// One spelling for all the names sameNames takes as equal.
QByteArray canonicalName(const QByteArray& name) {
    const QByteArray net = trimBlanks(name);
    if (reference::decodeUtf8(net))
        return "U" + fromUtf8Bytes(net).toCaseFolded().toUtf8();
    return "B" + asciiLower(net);
}

// Every entry that a read finds, by section and key: the first section of a name, and in it
// the first entry of a key.
QHash<QByteArray, QByteArray> entriesOf(const IniText& t) {
    QHash<QByteArray, QByteArray> seenEntries;
    QSet<QByteArray> sections;
    QByteArray current;
    bool readable = false;
    for (const Line& l : t.lines) {
        const Meaning s = meaningOf(l.text);
        if (s.kind == Kind::Section) {
            current = canonicalName(s.name);
            readable = !sections.contains(current);
            sections.insert(current);
        } else if (s.kind == Kind::Entry && readable) {
            const QByteArray key = current + '\0' + canonicalName(s.name);
            if (!seenEntries.contains(key))
                seenEntries.insert(key, s.value);
        }
    }
    return seenEntries;
}

bool noLineBreak(const QByteArray& s) {
    return !s.contains('\r') && !s.contains('\n');
}

// An entry that the store can write and find again.
bool entryValid(const QByteArray& section, const QByteArray& key, const QByteArray& value) {
    const QByteArray net = trimBlanks(key);
    return noLineBreak(section) && noLineBreak(key) && noLineBreak(value) && !net.isEmpty() &&
           !net.contains('=') && net[0] != '[' && net[0] != ';';
}

// The value LireINI gives for the value bytes: decoded, then at most 2047 characters.
QString valueRead(const QByteArray& bytes) {
    // Not QString::fromUcs4: it takes a leading U+FEFF for a byte-order mark and drops it.
    const QList<uint> points = fromUtf8Bytes(bytes).toUcs4();
    QString text;
    for (qsizetype i = 0; i < points.size() && i < 2047; ++i)
        text += QChar::fromUcs4(char32_t(points[i]));
    return text;
}

QList<QByteArray> fieldsOf(const QByteArray& entry) {
    QList<QByteArray> c;
    qsizetype start = 0;
    for (int i = 0; i < 3; ++i) {
        const qsizetype end = entry.indexOf(kSeparator, start);
        if (end < 0) {
            c.append(entry.mid(start));
            start = entry.size();
            continue;
        }
        c.append(entry.mid(start, end - start));
        start = end + 1;
    }
    c.append(entry.mid(start));
    return c;
}

} // namespace

namespace {

// Reading agrees with the reference, for the key to write and for the entries present.
void checkReads(const QByteArray& content, const IniText& before, const QByteArray& section,
                const QByteArray& key, const QByteArray& detail) {
    CHECK_DETAIL(iniRead(content, section, key) ==
                     (entryValid(section, key, {}) ? valueOf(before, section, key) : std::nullopt),
                 detail);
    QByteArray currentSection;
    int seenEntries = 0;
    for (const Line& l : before.lines) {
        const Meaning s = meaningOf(l.text);
        if (s.kind == Kind::Section)
            currentSection = s.name;
        else if (s.kind == Kind::Entry && entryValid(currentSection, s.name, {}) &&
                 ++seenEntries <= 16)
            CHECK_DETAIL(iniRead(content, currentSection, s.name) ==
                             valueOf(before, currentSection, s.name),
                         detail);
    }
}

// Line by line: the same lines, but for the entry rewritten or the lines put in.
void checkLineChanges(const IniText& before, const IniText& after, const QByteArray& section,
                      const QByteArray& key, const QByteArray& value,
                      const QByteArray& detailAfter) {
    CHECK_DETAIL(after.mark == before.mark, detailAfter);
    const QList<Line>& a = before.lines;
    const QList<Line>& b = after.lines;
    qsizetype prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    const QList<Line> removed = a.mid(prefix, a.size() - prefix - suffix);
    const QList<Line> inserted = b.mid(prefix, b.size() - prefix - suffix);
    if (removed.isEmpty() && inserted.isEmpty()) {
        // Nothing changed: the entry already held exactly that text.
        CHECK_DETAIL(valueOf(before, section, key) == trimBlanks(value), detailAfter);
    } else if (removed.size() == 1 && inserted.size() == 1) {
        // Rewritten in place: the line was the entry, and what stands before '=' stays.
        const Line& previous = removed.front();
        const Meaning s = meaningOf(previous.text);
        CHECK_DETAIL(s.kind == Kind::Entry && sameNames(s.name, key), detailAfter);
        const qsizetype equal = previous.text.indexOf('=');
        CHECK_DETAIL(inserted[0].text.startsWith(previous.text.left(equal + 1)), detailAfter);
        CHECK_DETAIL(inserted[0].end == previous.end || inserted[0].end == "\r\n", detailAfter);
    } else {
        // Put in: the entry, after a new section line when the section was missing. A last
        // line that had no line end gets one first.
        CHECK_DETAIL(removed.size() <= 1, detailAfter);
        qsizetype first = 0;
        if (removed.size() == 1) {
            const Line& last = removed.front();
            CHECK_DETAIL(last.end.isEmpty() && prefix + 1 == a.size(), detailAfter);
            CHECK_DETAIL(!inserted.isEmpty() && inserted[0] == (Line{last.text, "\r\n"}),
                         detailAfter);
            first = 1;
        }
        bool sectionPresent = false;
        for (const Line& l : a) {
            const Meaning s = meaningOf(l.text);
            sectionPresent |= s.kind == Kind::Section && sameNames(s.name, section);
        }
        const QList<Line> added = inserted.mid(first);
        CHECK_DETAIL(added.size() == (sectionPresent ? 1 : 2), detailAfter);
        if (!sectionPresent) {
            const Meaning s = meaningOf(added[0].text);
            CHECK_DETAIL(s.kind == Kind::Section && sameNames(s.name, section), detailAfter);
        }
        const Meaning e = meaningOf(added.back().text);
        CHECK_DETAIL(e.kind == Kind::Entry && sameNames(e.name, key) &&
                         e.value == trimBlanks(value),
                     detailAfter);
        for (const Line& l : added)
            CHECK_DETAIL(l.end == "\r\n", detailAfter);
    }
}

// Through a real file, LireINI caps the value; names are texts, so only UTF-8 ones.
void checkThroughFile(const QByteArray& written, const QByteArray& section, const QByteArray& key,
                      const QByteArray& value, const QByteArray& detailAfter) {
    if (reference::decodeUtf8(section) && reference::decodeUtf8(key)) {
        const QString path = reference::workFile(QStringLiteral("reglages.INI"));
        QFile f(path);
        CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        CHECK(f.write(written) == written.size());
        f.close();
        const QString read = FonctionsINI::LireINI(fromUtf8Bytes(section), fromUtf8Bytes(key),
                                                   QStringLiteral("\x01"), path);
        CHECK_DETAIL(read == valueRead(trimBlanks(value)), detailAfter);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const unsigned flags = data[0];
    const QList<QByteArray> c =
        fieldsOf(QByteArray(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)));
    const QByteArray &section = c[0], &key = c[1], &value = c[2], &content = c[3];
    const QByteArray detail = "section " + section.toHex() + " cle " + key.toHex() + " valeur " +
                              value.toHex() + " contenu " + content.toHex();

    const IniText before = toLines(content);
    CHECK(toBytes(before) == content);

    checkReads(content, before, section, key, detail);

    const bool valid = entryValid(section, key, value);
    CHECK_DETAIL(iniEntryValid(section, key, value) == valid, detail);
    const std::optional<QByteArray> written = iniWrite(content, section, key, value);
    CHECK_DETAIL(written.has_value() == valid, detail);
    if (!written)
        return 0;
    const IniText after = toLines(*written);
    const QByteArray detailAfter = detail + "\n  apres " + written->toHex();

    // The entry reads back, by the reference and by iniRead.
    CHECK_DETAIL(valueOf(after, section, key) == trimBlanks(value), detailAfter);
    CHECK_DETAIL(iniRead(*written, section, key) == trimBlanks(value), detailAfter);

    // Every other entry reads as before.
    QHash<QByteArray, QByteArray> expectedLines = entriesOf(before);
    expectedLines.insert(canonicalName(section) + '\0' + canonicalName(key), trimBlanks(value));
    CHECK_DETAIL(entriesOf(after) == expectedLines, detailAfter);

    checkLineChanges(before, after, section, key, value, detailAfter);

    if (flags & 1)
        checkThroughFile(*written, section, key, value, detailAfter);
    return 0;
}
