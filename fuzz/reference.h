#pragma once

// Plain, slow readings of the rules the fuzz targets check the real code against. Each is
// written the obvious way, from the rule rather than from the code it checks.

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace reference {

/// Stops the run with what failed, and the input's bytes in hexadecimal when short enough.
[[noreturn]] inline void failure(const char* file, int line, const char* condition,
                                 const QByteArray& detail = {}) {
    std::fprintf(stderr, "\n%s:%d: invariant faux : %s\n", file, line, condition);
    if (!detail.isEmpty())
        std::fprintf(stderr, "  %s\n", detail.left(4000).constData());
    std::fflush(stderr);
    std::abort();
}

#define CHECK(condition)                                                                           \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::reference::failure(__FILE__, __LINE__, #condition);                                  \
    } while (0)
#define CHECK_DETAIL(condition, detail)                                                            \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::reference::failure(__FILE__, __LINE__, #condition, (detail));                        \
    } while (0)

/// The characters of the Windows-1252 bytes 0x80 to 0x9F, from the code page's published
/// table; the five bytes it leaves undefined stand for the C1 control of the same number.
inline constexpr std::array<char16_t, 32> kWindows1252High = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178'};

/// The character of one Windows-1252 byte.
inline char32_t character(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F)
        return kWindows1252High[byte - 0x80];
    return byte;
}

/// The Windows-1252 byte of a code point, or -1 when the code page lacks it: a search of all
/// 256 bytes.
inline int byteOf(char32_t point) {
    for (int b = 0; b < 256; ++b)
        if (character(static_cast<unsigned char>(b)) == point)
            return b;
    return -1;
}

/// Every CR LF, lone CR and lone LF as CR LF, one byte at a time.
inline QByteArray crLfLineEnds(const QByteArray& bytes) {
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            out += "\r\n";
            ++i;
        } else if (c == '\r' || c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

/// The code points of `bytes` when they are well-formed UTF-8 (RFC 3629: shortest form, no
/// surrogates, nothing above U+10FFFF), decoded by value then checked against each length's
/// range; false otherwise.
inline bool decodeUtf8(const QByteArray& bytes, std::basic_string<char32_t>* points = nullptr) {
    const auto u = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    for (qsizetype i = 0; i < bytes.size();) {
        const unsigned char head = u(i);
        int length;
        char32_t value;
        char32_t minimum;
        if (head < 0x80) {
            length = 1, value = head, minimum = 0;
        } else if ((head & 0xE0) == 0xC0) {
            length = 2, value = head & 0x1F, minimum = 0x80;
        } else if ((head & 0xF0) == 0xE0) {
            length = 3, value = head & 0x0F, minimum = 0x800;
        } else if ((head & 0xF8) == 0xF0) {
            length = 4, value = head & 0x07, minimum = 0x10000;
        } else {
            return false;
        }
        if (i + length > bytes.size())
            return false;
        for (int k = 1; k < length; ++k) {
            if ((u(i + k) & 0xC0) != 0x80)
                return false;
            value = value << 6 | (u(i + k) & 0x3F);
        }
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        if (points)
            points->push_back(value);
        i += length;
    }
    return true;
}

/// True when some byte is 0x80 or above.
/// The blanks the INI rules trim: space, tab, vertical tab, form feed, CR, LF.
inline bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

/// A scratch file of this fuzz process, in a folder of its own removed at exit.
inline QString workFile(const QString& name) {
    static QTemporaryDir folder;
    return folder.filePath(name);
}

inline bool hasHighBytes(const QByteArray& bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

} // namespace reference
