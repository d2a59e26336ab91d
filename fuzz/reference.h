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
[[noreturn]] inline void echec(const char* fichier, int ligne, const char* condition,
                               const QByteArray& detail = {}) {
    std::fprintf(stderr, "\n%s:%d: invariant faux : %s\n", fichier, ligne, condition);
    if (!detail.isEmpty())
        std::fprintf(stderr, "  %s\n", detail.left(4000).constData());
    std::fflush(stderr);
    std::abort();
}

#define CHECK(condition)                                                                           \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::reference::echec(__FILE__, __LINE__, #condition);                                    \
    } while (0)
#define CHECK_DETAIL(condition, detail)                                                            \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::reference::echec(__FILE__, __LINE__, #condition, (detail));                          \
    } while (0)

/// The characters of the Windows-1252 bytes 0x80 to 0x9F, from the code page's published
/// table; the five bytes it leaves undefined stand for the C1 control of the same number.
inline constexpr std::array<char16_t, 32> kWindows1252High = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178'};

/// The character of one Windows-1252 byte.
inline char32_t character(unsigned char octet) {
    if (octet >= 0x80 && octet <= 0x9F)
        return kWindows1252High[octet - 0x80];
    return octet;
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
inline QByteArray crLfLineEnds(const QByteArray& octets) {
    QByteArray sortie;
    for (qsizetype i = 0; i < octets.size(); ++i) {
        const char c = octets[i];
        if (c == '\r' && i + 1 < octets.size() && octets[i + 1] == '\n') {
            sortie += "\r\n";
            ++i;
        } else if (c == '\r' || c == '\n') {
            sortie += "\r\n";
        } else {
            sortie += c;
        }
    }
    return sortie;
}

/// The code points of `octets` when they are well-formed UTF-8 (RFC 3629: shortest form, no
/// surrogates, nothing above U+10FFFF), decoded by value then checked against each length's
/// range; false otherwise.
inline bool decodeUtf8(const QByteArray& octets, std::basic_string<char32_t>* points = nullptr) {
    const auto u = [&](qsizetype i) { return static_cast<unsigned char>(octets[i]); };
    for (qsizetype i = 0; i < octets.size();) {
        const unsigned char tete = u(i);
        int longueur;
        char32_t valeur;
        char32_t minimum;
        if (tete < 0x80) {
            longueur = 1, valeur = tete, minimum = 0;
        } else if ((tete & 0xE0) == 0xC0) {
            longueur = 2, valeur = tete & 0x1F, minimum = 0x80;
        } else if ((tete & 0xF0) == 0xE0) {
            longueur = 3, valeur = tete & 0x0F, minimum = 0x800;
        } else if ((tete & 0xF8) == 0xF0) {
            longueur = 4, valeur = tete & 0x07, minimum = 0x10000;
        } else {
            return false;
        }
        if (i + longueur > octets.size())
            return false;
        for (int k = 1; k < longueur; ++k) {
            if ((u(i + k) & 0xC0) != 0x80)
                return false;
            valeur = valeur << 6 | (u(i + k) & 0x3F);
        }
        if (valeur < minimum || valeur > 0x10FFFF || (valeur >= 0xD800 && valeur <= 0xDFFF))
            return false;
        if (points)
            points->push_back(valeur);
        i += longueur;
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

inline bool hasHighBytes(const QByteArray& octets) {
    for (char c : octets)
        if (static_cast<unsigned char>(c) >= 0x80)
            return true;
    return false;
}

} // namespace reference
