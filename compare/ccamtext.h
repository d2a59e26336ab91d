#pragma once

#include <array>
#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Reading the publisher's tab-separated CCAM export: act lines, their tariff rows and the
/// edition named by the title line. The text is Windows-1252 bytes; CR LF, a lone CR and a lone
/// LF each end a line. Cells that begin with a quote may run over several lines (see RowReader).
namespace ccam {

/// Fields of a tariff row after the two tariffs, in the export's order.
enum OtherField { ConditionalRefund, PriorAgreement, Exemption, Grouping, OtherFieldCount };

/// One tariff row of an act: an (activity, phase) with its two tariffs and the later fields.
/// Cells are as written, quotes undone, line breaks inside a cell as LF; they point into the
/// text read, or into their act's own copies for the rare quoted cells.
struct TariffRow {
    std::string_view activity;
    std::string_view phase;
    std::string_view sector1;     // secteur 1 / adhérent OPTAM
    std::string_view otherSector; // hors secteur 1 / hors adhérent OPTAM
    std::array<std::string_view, OtherFieldCount> others;
};

/// One act: its act line's code and label and every tariff row up to the next act line. Valid
/// as long as the text it was read from; moved, never copied (its rows may point into it).
struct Act {
    Act() = default;
    Act(Act&&) = default;
    Act& operator=(Act&&) = default;
    Act(const Act&) = delete;
    Act& operator=(const Act&) = delete;

    std::string_view code;
    /// As written; a quoted label is decoded into quotedCells.
    std::string_view label;
    std::vector<TariffRow> rows;
    /// The decoded text of the act's quoted cells.
    std::list<std::string> quotedCells;
    /// Byte offset of the act line's first character in the text.
    std::size_t offset = 0;
    /// The act line's first physical line, as written (identifies the entry in a list).
    std::string_view firstLine;
};

/// Where one act's lines lie: from its act line to the next act line or the end of the text.
struct ActBlock {
    std::size_t start = 0;
    std::size_t end = 0;
};

/// The edition a whole export names on its first line.
struct Edition {
    std::string version; // "67"
    std::string date;    // "26/04/2021"
};

/// True when `field` is an act code: four capital letters A to Z, then three digits.
bool isActCode(std::string_view field);

/// The edition named by the first line (`CNAM - CCAM version 67 applicable au 26/04/2021`).
std::optional<Edition> editionOf(std::string_view text);

/// The block of every act line of the text, in order (a linear scan of the line starts).
std::vector<ActBlock> findActBlocks(std::string_view text);

/// The act whose act line starts the block, with its tariff rows.
Act readAct(std::string_view text, ActBlock block);

/// `s` without the blanks and control characters at either end.
std::string_view trimmed(std::string_view s);

/// The physical line starting at `pos`, without its line break.
std::string_view lineAt(std::string_view text, std::size_t pos);

/// Every act of the text, in order.
std::vector<Act> parseActs(std::string_view text);

/// Packs an act code into one number (for look-ups); the code must satisfy isActCode.
inline unsigned long long codeKey(std::string_view code) {
    unsigned long long key = 0;
    for (char c : code.substr(0, 7))
        key = key << 8 | static_cast<unsigned char>(c);
    return key;
}

} // namespace ccam
