#include "initext.h"

#include <QString>
#include <QStringDecoder>

namespace {

constexpr QByteArrayView lineEnd = "\r\n";
constexpr QByteArrayView utf8Mark = "\xEF\xBB\xBF";

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool isAscii(QByteArrayView text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Names are in the system's encoding, as the file's values: UTF-8 on Unix systems, the ANSI code
// page on Windows. Invalid UTF-8 would decode to U+FFFD and make different names look equal.
std::optional<QString> decodeStrict(QByteArrayView text) {
    QStringDecoder decoder(QStringDecoder::System, QStringDecoder::Flag::Stateless |
                                                       QStringDecoder::Flag::ConvertInitialBom);
    QString result = decoder(text);
    if (decoder.hasError())
        return std::nullopt;
    return result;
}

// One line of the text: its content is [debut, fin), its line end [fin, suivante).
struct Line {
    qsizetype start;
    qsizetype end;
    qsizetype next;
};

enum class Kind { Other, Section, Entry };

struct Parsed {
    Kind kind = Kind::Other;
    QByteArrayView name;  // section name or key, trimmed
    QByteArrayView value; // trimmed
    qsizetype equal = -1; // offset of the first '=' in the line
};

Parsed parseLine(QByteArrayView line) {
    Parsed parsed;
    const QByteArrayView net = line.trimmed();
    if (net.isEmpty() || net.front() == ';')
        return parsed;
    if (net.front() == '[') {
        const qsizetype closing = net.lastIndexOf(']');
        if (closing > 0) {
            parsed.kind = Kind::Section;
            parsed.name = net.sliced(1, closing - 1).trimmed();
            return parsed;
        }
    }
    const qsizetype equal = line.indexOf('=');
    if (equal < 0)
        return parsed;
    parsed.kind = Kind::Entry;
    parsed.equal = equal;
    parsed.name = line.first(equal).trimmed();
    parsed.value = line.sliced(equal + 1).trimmed();
    return parsed;
}

// Calls `f(ligne)` for each line in order until it returns false.
template <typename F> void forEachLine(QByteArrayView content, F&& f) {
    qsizetype start = content.startsWith(utf8Mark) ? utf8Mark.size() : 0;
    const qsizetype size = content.size();
    while (start < size) {
        qsizetype end = start;
        while (end < size && content[end] != '\r' && content[end] != '\n')
            ++end;
        qsizetype next = end;
        if (next < size) {
            if (content[next] == '\r' && next + 1 < size && content[next + 1] == '\n')
                next += 2;
            else
                next += 1;
        }
        if (!f(Line{start, end, next}))
            return;
        start = next;
    }
}

// Where the entry stands, or where its section does.
struct Location {
    std::optional<Line> section;
    std::optional<Line> entry;
    qsizetype equal = -1;
    Line last{}; // the section's last entry, or its section line when it has none
};

Location locate(QByteArrayView content, QByteArrayView section, QByteArrayView key) {
    Location place;
    const QByteArrayView trimmedKey = key.trimmed();
    forEachLine(content, [&](const Line& line) {
        const Parsed parsed = parseLine(content.sliced(line.start, line.end - line.start));
        if (parsed.kind == Kind::Section) {
            if (place.section)
                return false; // the section ends here
            if (iniNamesEqual(parsed.name, section)) {
                place.section = line;
                place.last = line;
            }
        } else if (parsed.kind == Kind::Entry && place.section) {
            place.last = line;
            if (iniNamesEqual(parsed.name, trimmedKey)) {
                place.entry = line;
                place.equal = parsed.equal;
                return false;
            }
        }
        return true;
    });
    return place;
}

bool lacksLineEnd(QByteArrayView text) {
    return !text.contains('\r') && !text.contains('\n');
}

} // namespace

bool iniNamesEqual(QByteArrayView a, QByteArrayView b) {
    a = a.trimmed();
    b = b.trimmed();
    if (a.size() == b.size()) {
        bool equalNames = true;
        for (qsizetype i = 0; i < a.size() && equalNames; ++i)
            equalNames = asciiLower(a[i]) == asciiLower(b[i]);
        if (equalNames)
            return true;
    }
    if (isAscii(a) && isAscii(b))
        return false;
    const std::optional<QString> ua = decodeStrict(a);
    const std::optional<QString> ub = decodeStrict(b);
    return ua && ub && ua->compare(*ub, Qt::CaseInsensitive) == 0;
}

bool iniEntryValid(QByteArrayView section, QByteArrayView key, QByteArrayView value) {
    if (!lacksLineEnd(section) || !lacksLineEnd(key) || !lacksLineEnd(value))
        return false;
    // A key that reads as a comment, a section line or another key would never be found again.
    const QByteArrayView trimmedKey = key.trimmed();
    return !trimmedKey.isEmpty() && !trimmedKey.contains('=') && trimmedKey.front() != '[' &&
           trimmedKey.front() != ';';
}

std::optional<QByteArray> iniRead(const QByteArray& content, const QByteArray& section,
                                  const QByteArray& key) {
    if (!iniEntryValid(section, key, {}))
        return std::nullopt;
    const Location place = locate(content, section, key);
    if (!place.entry)
        return std::nullopt;
    const Line& line = *place.entry;
    return parseLine(QByteArrayView(content).sliced(line.start, line.end - line.start))
        .value.toByteArray();
}

std::optional<QByteArray> iniWrite(const QByteArray& content, const QByteArray& section,
                                   const QByteArray& key, const QByteArray& value) {
    if (!iniEntryValid(section, key, value))
        return std::nullopt;
    const QByteArrayView text(content);
    const Location place = locate(text, section, key);
    QByteArray result;
    result.reserve(content.size() + section.size() + key.size() + value.size() + 8);

    if (place.entry) {
        // Everything up to the '=' stays, key spelling and indentation included.
        const Line& line = *place.entry;
        result.append(text.first(line.start + place.equal + 1));
        result.append(value);
        result.append(lineEnd);
        result.append(text.sliced(line.next));
        return result;
    }

    if (place.section) {
        const Line& after = place.last;
        result.append(text.first(after.next));
        if (after.next == after.end) // the last line of the text, without its end
            result.append(lineEnd);
        result.append(key);
        result.append('=');
        result.append(value);
        result.append(lineEnd);
        result.append(text.sliced(after.next));
        return result;
    }

    result.append(content);
    const bool onlyTheMark = text.isEmpty() || text == utf8Mark;
    if (!onlyTheMark && !result.endsWith('\n') && !result.endsWith('\r'))
        result.append(lineEnd);
    result.append('[');
    result.append(section);
    result.append(']');
    result.append(lineEnd);
    result.append(key);
    result.append('=');
    result.append(value);
    result.append(lineEnd);
    return result;
}
