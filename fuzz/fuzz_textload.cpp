// The text load: whatever the bytes, normalizeText gives what a naive reading of the rules
// gives (the UTF-8 decision, the Windows-1252 conversion, every line break as CR LF), and the
// load of a file holding them gives the same.

#include "reference.h"
#include "text/textload.h"
#include "text/usererror.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace {

int windows1252Byte(char32_t point) {
    static const std::unordered_map<char32_t, int> table = [] {
        std::unordered_map<char32_t, int> t;
        for (int b = 0; b < 256; ++b)
            t.emplace(reference::character(static_cast<unsigned char>(b)), b);
        return t;
    }();
    const auto it = table.find(point);
    return it == table.end() ? -1 : it->second;
}

// The file's text as the panes should hold it, and whether it was read as UTF-8.
QByteArray expectedLoad(const QByteArray& raw, bool& utf8) {
    std::u32string points;
    utf8 = reference::decodeUtf8(raw, &points) && reference::hasHighBytes(raw);
    if (!utf8)
        return reference::crLfLineEnds(raw);
    QByteArray text;
    const size_t start = !points.empty() && points.front() == U'\uFEFF' ? 1 : 0;
    for (size_t i = start; i < points.size(); ++i) {
        const int byte = windows1252Byte(points[i]);
        text += byte < 0 ? '?' : char(byte);
    }
    return reference::crLfLineEnds(text);
}

// The index of the text against its line breaks read one by one: each line's start and end,
// and the line of each position.
void checkIndex(const TextBuffer& t) {
    const QByteArray& b = t.bytes();
    qsizetype line = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= b.size(); ++i) {
        CHECK(t.lineOf(i) == line);
        if (i < b.size() && b[i] == '\n') {
            CHECK(t.lineStart(line) == start);
            CHECK(t.lineEnd(line) == (i > start && b[i - 1] == '\r' ? i - 1 : i));
            ++line;
            start = i + 1;
        }
    }
    CHECK(t.lineCount() == line + 1);
    CHECK(t.lineStart(line) == start && t.lineEnd(line) == b.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray raw(reinterpret_cast<const char*>(data), qsizetype(size));
    bool utf8 = false;
    const QByteArray text = expectedLoad(raw, utf8);

    CHECK(textload::isMultiByteUtf8(raw) == utf8);
    const QByteArray got = textload::normalizeText(raw);
    CHECK_DETAIL(got == text, "obtenu " + got.toHex() + "\n  attendu " + text.toHex());
    checkIndex(TextBuffer(text));

    // One input in four also goes through a real file, so the reading loop is covered too.
    if (size % 4 == 0) {
        const QString path = reference::workFile(QStringLiteral("texte.txt"));
        QFile f(path);
        CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        CHECK(f.write(raw) == raw.size());
        f.close();
        try {
            // The load builds the index as it reads: it must match the text's own breaks.
            const TextBuffer loaded = textload::loadText(path);
            CHECK(loaded.bytes() == text);
            checkIndex(loaded);
        } catch (const UserError&) {
            CHECK(!"the load of a readable regular file failed");
        }
    }
    return 0;
}
