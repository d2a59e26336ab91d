/*
 * Builds the lookup tables through which characters are compared. makeLower() fills kLower;
 * makeTable() starts from the identity, strips accents if asked, then lowers case through kLower;
 * table() builds the four combinations once and hands out references to them.
 */
#include "fold.h"

#include <string_view>

namespace {

using fold::Expansion;
using fold::Table;

constexpr std::array<unsigned char, 256> makeLower() {
    std::array<unsigned char, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[b] = static_cast<unsigned char>(b);
    for (int b = 'A'; b <= 'Z'; ++b)
        t[b] = static_cast<unsigned char>(b + 0x20);
    // Accented capitals also sit 0x20 below their small letters (É 0xC9, é 0xE9); × is skipped
    // because it would become ÷, 0xF7.
    for (int b = 0xC0; b <= 0xDE; ++b)
        if (b != 0xD7) // ×
            t[b] = static_cast<unsigned char>(b + 0x20);
    t[0x8A] = 0x9A; // Š š
    t[0x8C] = 0x9C; // Œ œ
    t[0x8E] = 0x9E; // Ž ž
    t[0x9F] = 0xFF; // Ÿ ÿ
    return t;
}
constexpr std::array<unsigned char, 256> kLower = makeLower();

// Each accented letter with the letter it is written without, capitals with capitals.
struct Bare {
    std::string_view letters; // Windows-1252 bytes
    char bare;
};
constexpr Bare kBare[] = {
    {"\xC0\xC1\xC2\xC3\xC4\xC5", 'A'},
    {"\xE0\xE1\xE2\xE3\xE4\xE5", 'a'},
    {"\xC7", 'C'},
    {"\xE7", 'c'},
    {"\xC8\xC9\xCA\xCB", 'E'},
    {"\xE8\xE9\xEA\xEB", 'e'},
    {"\xCC\xCD\xCE\xCF", 'I'},
    {"\xEC\xED\xEE\xEF", 'i'},
    {"\xD1", 'N'},
    {"\xF1", 'n'},
    {"\xD2\xD3\xD4\xD5\xD6\xD8", 'O'},
    {"\xF2\xF3\xF4\xF5\xF6\xF8", 'o'},
    {"\xD9\xDA\xDB\xDC", 'U'},
    {"\xF9\xFA\xFB\xFC", 'u'},
    {"\xDD\x9F", 'Y'},
    {"\xFD\xFF", 'y'},
    {"\x8A", 'S'},
    {"\x9A", 's'},
    {"\x8E", 'Z'},
    {"\x9E", 'z'},
    {"\x91\x92", '\''},
    {"\xA0", ' '},
};

constexpr Expansion one(unsigned char c) {
    return {1, c, 0};
}

Table makeTable(bool matchCase, bool ignoreAccents) {
    Table t{};
    for (int b = 0; b < 256; ++b)
        t[b] = one(static_cast<unsigned char>(b));
    if (ignoreAccents) {
        // Without the casts, a signed char such as \xE9 would give a negative index.
        for (const Bare& bare : kBare)
            for (char c : bare.letters)
                t[static_cast<unsigned char>(c)] = one(static_cast<unsigned char>(bare.bare));
        t[0x8C] = {2, 'O', 'E'}; // Œ
        t[0x9C] = {2, 'o', 'e'}; // œ
        t[0xC6] = {2, 'A', 'E'}; // Æ
        t[0xE6] = {2, 'a', 'e'}; // æ
        t[0xDF] = {2, 's', 's'}; // ß
    }
    // Case comes last, on the folded characters: É becomes E, then e, just as é does. An unused
    // second is 0 and stays 0.
    if (!matchCase)
        for (Expansion& e : t) {
            e.first = kLower[e.first];
            e.second = kLower[e.second];
        }
    return t;
}

} // namespace

const fold::Table& fold::table(bool matchCase, bool ignoreAccents) {
    // The order must match the index below, where matchCase weighs 2 and ignoreAccents 1: (true,
    // false) is tables[2].
    static const Table tables[4] = {makeTable(false, false), makeTable(false, true),
                                    makeTable(true, false), makeTable(true, true)};
    return tables[(matchCase ? 2 : 0) + (ignoreAccents ? 1 : 0)];
}

unsigned char fold::lower(unsigned char byte) {
    return kLower[byte];
}
