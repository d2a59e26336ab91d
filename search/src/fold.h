#pragma once

#include <array>

/// How the search compares characters of Windows-1252: each byte of the text and of the search
/// text becomes one or two folded characters, and two stretches match when their folded
/// characters are equal.
namespace fold {

/// The folded form of one byte: one character, or two for the ligatures œ, æ and ß.
struct Expansion {
    unsigned char length = 1;
    unsigned char first = 0;
    unsigned char second = 0;
};

using Table = std::array<Expansion, 256>;

/// The table for a combination of the options. Without `ignoreAccents` every byte folds to one
/// character: itself (`matchCase`) or its small letter. With it, letters lose their accents
/// (é = e, É = E), œ æ ß become oe ae ss, ’ and ‘ become ', the non-breaking space a space;
/// without `matchCase` capitals also become small letters.
const Table& table(bool matchCase, bool ignoreAccents);

/// The small letter of a byte, accents kept (É to é); every other byte is itself.
unsigned char lower(unsigned char byte);

} // namespace fold
