#pragma once

#include <array>
#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Reading the publisher's tab-separated CCAM export: acts, their tariff rows, modifier lists and
/// notes, the numbered headings, and the edition named by the title line. The text is
/// Windows-1252 bytes; CR LF, a lone CR and a lone LF each end a line. A row is read cell by cell:
/// a cell that begins with a quote may run over several lines (see RowReader in the source).
///
/// Where things start is decided line by line, before any cell is read: an act starts at a line
/// whose first cell, trimmed, is an act code (plain, or quoted with line breaks inside:
/// `"DGKA268<LF><LF>"<TAB>`), a heading at a line whose first cell is a number (`10.01`) followed
/// by a tab. A quote left open never runs past the next such line, so an unclosed quote costs at
/// most the rest of its own act and the acts after it are all read.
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
    /// The row's own text (its label cell: `anesthésie`, `Phase 1 : …`); empty for the tariff
    /// the act row itself holds, whose label cell is the act's.
    std::string_view text;
    /// The row's modifier list as written (`[A, F, P, S, U, 7]`): the first cell of the row that
    /// follows it. Empty when none follows; see modifierSet().
    std::string_view modifiers;
    /// Byte offset of the row's first character in the text.
    std::size_t offset = 0;
};

/// A note of an act: the text cell of a row that is neither the act's row nor a tariff row
/// (`Facturation : …`, `(GELE001)`), quotes undone. Read only with ReadNotes.
struct Note {
    std::string_view text;
    std::size_t offset = 0; // byte offset of the note's row
};

/// What readAct() keeps besides the act's tariff rows and modifier lists.
enum class ReadMode { RowsOnly, WithNotes };

/// One act: its code and label, its tariff rows and modifier lists, up to the next act or heading.
/// Valid as long as the text it was read from; moved, never copied (its rows may point into it).
struct Act {
    Act() = default;
    Act(Act&&) = default;
    Act& operator=(Act&&) = default;
    Act(const Act&) = delete;
    Act& operator=(const Act&) = delete;

    /// The code cell trimmed: always seven bytes of the text (also for a quoted code cell).
    std::string_view code;
    /// As written; a quoted label is decoded into quotedCells.
    std::string_view label;
    std::vector<TariffRow> rows;
    /// The act's own modifier list, when its act row has no tariff: the first cell of the row
    /// after it (`[A, 6, 7, 8, 3]` under BDLA003). Empty otherwise.
    std::string_view modifiers;
    /// The act's notes, in order (ReadMode::WithNotes only).
    std::vector<Note> notes;
    /// Tariff rows and notes past readAct()'s `keep`, counted only.
    std::size_t rowsLeft = 0;
    std::size_t notesLeft = 0;
    /// The decoded text of the act's quoted cells.
    std::list<std::string> quotedCells;
    /// Byte offset of the act row's first character in the text (the start of its line).
    std::size_t offset = 0;
    /// Where the act's own row ends: the start of the row after it (its line break included).
    std::size_t rowEnd = 0;
    /// Where the act's extent ends: the next act or heading, or the end of the text.
    std::size_t end = 0;
    /// The act row's first physical line, as written (identifies the entry in a list).
    std::string_view firstLine;
};

/// Where one act or heading lies: from the start of its line to the next act or heading line, or
/// the end of the text. Lines are counted from 0 as the text's line breaks give them.
struct ActBlock {
    std::size_t start = 0;
    std::size_t end = 0;
    /// Byte offset of the code's first letter (after blanks or an opening quote); for a heading,
    /// of the number's first digit.
    std::size_t codeOffset = 0;
    /// Number of the block's first line, and of the line just after it.
    std::size_t line = 0;
    std::size_t endLine = 0;
};

/// Every act, numbered heading and modifier of a text, each list in the text's order.
struct TextIndex {
    std::vector<ActBlock> acts;
    std::vector<ActBlock> headings;
    /// The rows of the modifiers appendix (see ScanState), each up to the next unit.
    std::vector<ActBlock> modifiers;
};

/// Where a line scan stands, carried from one part of a text to the next. The export ends with
/// an appendix under a heading titled `MODIFICATEURS`, whose rows start with a modifier (`7`,
/// `F`, `N `) and its label: there a first cell of one letter or digit starts a modifier, not a
/// chapter. The appendix runs to a heading of its own level or above.
struct ScanState {
    /// The appendix heading's level while the scan is inside it, else 0.
    int modifiersLevel = 0;
};

/// One modifier of the appendix: its letter or digit, its label, its two amounts (`+20%`,
/// `23,00`) and its notes, quotes undone; valid as long as the text and the object.
struct Modifier {
    Modifier() = default;
    Modifier(Modifier&&) = default;
    Modifier& operator=(Modifier&&) = default;
    std::string_view letter;
    std::string_view label;
    std::string_view sector1;
    std::string_view otherSector;
    /// The rows after its own: further cases with their amounts, and notes.
    struct Line {
        std::string_view text;
        std::string_view sector1;
        std::string_view otherSector;
    };
    std::vector<Line> lines;
    std::list<std::string> quotedCells;
};

/// A numbered heading: its number and its title, quotes undone (`10.01`, `Actes diagnostiques`).
struct Heading {
    std::string number;
    std::string title;
};

/// The edition a whole export names on its first line.
struct Edition {
    std::string version; // "67"
    std::string date;    // "26/04/2021"
};

/// True when `field` is an act code: four capital letters A to Z, then three digits.
bool isActCode(std::string_view field);

/// True when a first cell, trimmed, numbers a heading: digits in groups joined by single dots
/// (`1`, `10.01`, `01.01.01.01`, `1.0600000000000001` as a spreadsheet writes a number), or two
/// groups joined by a decimal comma (`19,03`, a numeric cell shown in French).
bool isHeadingNumber(std::string_view cell);

/// True when a first cell, trimmed, is a stray mark a row of an act may start with instead of an
/// empty cell or a modifier list: one to three characters, none a letter, digit or `[`  (`*`).
bool isStrayMark(std::string_view cell);

/// The items of a modifier list, each trimmed of blanks and no-break spaces, sorted, each once:
/// `[A\xA0, 4, 3]` gives `3`, `4`, `A`. Empty for a cell that is not a bracketed list.
std::vector<std::string_view> modifierSet(std::string_view list);

/// The edition named by the first line (`CNAM - CCAM version 67 applicable au 26/04/2021`).
std::optional<Edition> editionOf(std::string_view text);

/// Every act, heading and modifier of the text (one linear scan of the line starts); `state`
/// says where a scan of the text before stood and is left where this one ends.
TextIndex indexText(std::string_view text, ScanState* state = nullptr);

/// The modifier whose row starts the block (a block of TextIndex::modifiers).
Modifier readModifier(std::string_view text, const ActBlock& block);

/// Nesting level of a heading number: its groups of digits (`08.01.07` is 3, `1` is 1). A
/// spreadsheet's `1.0600000000000001` stands for `1.06`, level 2.
int headingLevel(std::string_view number);
/// The number as the publisher writes it: `1.0600000000000001` and `1,06` give `1.06`, `1,1`
/// gives `1.10`, others unchanged.
std::string headingNumberShown(std::string_view number);

/// The block of every act of the text, in order: indexText(text).acts.
std::vector<ActBlock> findActBlocks(std::string_view text);

/// The code of the act whose block this is: seven bytes of the text.
inline std::string_view blockCode(std::string_view text, const ActBlock& block) {
    return text.substr(block.codeOffset, 7);
}

/// The act whose act row starts the block, with its tariff rows and modifier lists. At most
/// `keep` tariff rows and `keep` notes are kept; the others are only counted (Act::rowsLeft,
/// Act::notesLeft), so that a reader showing the first few reads a huge act at little cost.
Act readAct(std::string_view text, const ActBlock& block, ReadMode mode = ReadMode::RowsOnly,
            std::size_t keep = std::size_t(-1));

/// The heading whose line starts the block.
Heading readHeading(std::string_view text, const ActBlock& block);

/// The amount a text states, in cents, blanks anywhere ignored (`69,72`, `1 234,5`, `248, 15`),
/// or nothing.
std::optional<long long> parseAmount(std::string_view text);

/// `s` without the blanks and control characters at either end.
std::string_view trimmed(std::string_view s);

/// The physical line starting at `pos`, without its line break.
std::string_view lineAt(std::string_view text, std::size_t pos);

/// Every act of the text, in order.
std::vector<Act> parseActs(std::string_view text, ReadMode mode = ReadMode::RowsOnly);

/// Packs an act code into one number (for look-ups); the code must satisfy isActCode.
inline unsigned long long codeKey(std::string_view code) {
    unsigned long long key = 0;
    for (char c : code.substr(0, 7))
        key = key << 8 | static_cast<unsigned char>(c);
    return key;
}

} // namespace ccam
