#pragma once

#include <array>

/// Which characters of Windows-1252 make words: letters (accented ones and œ, ß, µ, ª, º too) and
/// the digits 0 to 9. The modifier circumflex ˆ (0x88), superscripts and fractions are not part
/// of words: they stand alone in text like punctuation. The whole-word search and the pane's
/// double-click both judge a word by this rule.
namespace wordchar {

namespace detail {
constexpr std::array<bool, 256> makeTable() {
    std::array<bool, 256> t{};
    for (int b = '0'; b <= '9'; ++b)
        t[b] = true;
    for (int b = 'A'; b <= 'Z'; ++b)
        t[b] = t[b + 0x20] = true;
    for (int b = 0xC0; b <= 0xFF; ++b)
        t[b] = b != 0xD7 && b != 0xF7; // × ÷
    for (int b : {0x83, 0x8A, 0x8C, 0x8E, 0x9A, 0x9C, 0x9E, 0x9F, 0xAA, 0xB5, 0xBA})
        t[b] = true; // ƒ Š Œ Ž š œ ž Ÿ ª µ º
    return t;
}
inline constexpr std::array<bool, 256> kTable = makeTable();
} // namespace detail

/// True when the byte is a letter or a digit of Windows-1252.
constexpr bool isWordChar(unsigned char byte) {
    return detail::kTable[byte];
}

} // namespace wordchar
