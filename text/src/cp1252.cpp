#include "text/cp1252.h"

#include <array>

namespace {

// Characters of the bytes 0x80 to 0x9F; the rest of the code page is Latin-1.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Reverse table for the characters above U+00FF that the code page holds.
unsigned char reverseHigh(char16_t u) {
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == u)
            return static_cast<unsigned char>(0x80 + i);
    return 0;
}

} // namespace

namespace cp1252 {

QChar toUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0)
        return QChar(kHigh[byte - 0x80]);
    return QChar(char16_t(byte));
}

std::optional<unsigned char> fromUnicode(QChar ch) {
    const char16_t u = ch.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<unsigned char>(u);
    if (unsigned char b = reverseHigh(u))
        return b;
    return std::nullopt;
}

QString decode(const char* data, qsizetype size) {
    QString out(size, Qt::Uninitialized);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < size; ++i)
        dst[i] = toUnicode(static_cast<unsigned char>(data[i]));
    return out;
}

std::optional<QByteArray> encode(const QString& text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto b = fromUnicode(text[i]);
        if (!b)
            return std::nullopt;
        out[i] = static_cast<char>(*b);
    }
    return out;
}

QByteArray encodeLossy(const QString& text) {
    QByteArray out;
    appendLossy(out, text);
    return out;
}

void appendLossy(QByteArray& out, QStringView text) {
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char* dst = out.data() + start;
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // ASCII and Latin-1 are their own bytes; the rest goes through the table.
        *dst++ = u < 0x80 || (u >= 0xA0 && u <= 0xFF)
                     ? static_cast<char>(u)
                     : static_cast<char>(fromUnicode(ch).value_or('?'));
    }
}

namespace {

// The byte of a character decoded from UTF-8, '?' where the code page lacks it.
char byteOf(char32_t u) {
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return static_cast<char>(u);
    if (u > 0xFFFF)
        return '?';
    const unsigned char b = reverseHigh(char16_t(u));
    return b ? static_cast<char>(b) : '?';
}

bool continuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

} // namespace

void appendLossyUtf8(QByteArray& out, const char* utf8, qsizetype size) {
    // Each character takes no more bytes in Windows-1252 than in UTF-8.
    const qsizetype start = out.size();
    out.resize(start + size);
    char* dst = out.data() + start;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    const unsigned char* const end = s + size;
    while (s < end) {
        const unsigned char b = *s;
        if (b < 0x80) {
            *dst++ = static_cast<char>(b);
            ++s;
        } else if (b >= 0xC2 && b < 0xE0 && end - s >= 2 && continuation(s[1])) {
            *dst++ = byteOf(char32_t(b & 0x1F) << 6 | (s[1] & 0x3F));
            s += 2;
        } else if (b >= 0xE0 && b < 0xF0 && end - s >= 3 && continuation(s[1]) &&
                   continuation(s[2])) {
            const char32_t u =
                char32_t(b & 0x0F) << 12 | char32_t(s[1] & 0x3F) << 6 | (s[2] & 0x3F);
            // An overlong form or a surrogate is no character.
            *dst++ = u >= 0x800 && (u < 0xD800 || u > 0xDFFF) ? byteOf(u) : '?';
            s += 3;
        } else if (b >= 0xF0 && b < 0xF5 && end - s >= 4 && continuation(s[1]) &&
                   continuation(s[2]) && continuation(s[3]) && (b != 0xF0 || s[1] >= 0x90) &&
                   (b != 0xF4 || s[1] < 0x90)) {
            // A character beyond U+FFFF is two UTF-16 units, each without a byte.
            *dst++ = '?';
            *dst++ = '?';
            s += 4;
        } else {
            *dst++ = '?';
            ++s;
        }
    }
    out.truncate(dst - out.constData());
}

} // namespace cp1252
