#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "ccam/ccamtext.h"

/// Where each act and each numbered heading of a loaded CCAM export starts, made once per text
/// by the export reader and kept small (12 bytes an act or heading), so that the act holding a
/// position is found by a binary search. It can be made a part at a time (advance()), so that
/// a large text is indexed between the window's events. The text must outlive the index and
/// stay unchanged.
namespace ccam {

class ActIndex {
public:
    /// Bytes the first part reads at least: what decides whether the text is an export.
    static constexpr std::size_t kFirstPart = 64 * 1024;
    /// An index of `text` with nothing read yet (`firstPart`: see kFirstPart).
    explicit ActIndex(std::string_view text, std::size_t firstPart = kFirstPart);

    /// Reads about `bytes` more of the text (whole lines), and returns true once it is all read.
    /// A text whose first part holds neither an act nor a heading is taken for no CCAM export:
    /// the index stops there and stays empty.
    bool advance(std::size_t bytes);
    /// Reads the whole text, a part at a time (the reader's own index of a part is held only
    /// while that part is read).
    void complete() {
        while (!advance(std::size_t(64) << 10)) {
        }
    }
    bool done() const { return m_done; }
    /// How far the text has been read (a line start).
    std::size_t readUpTo() const { return m_pos; }
    /// False for a text taken for no CCAM export.
    bool isExport() const { return m_isExport; }

    /// The acts, headings and modifiers read so far.
    std::size_t unitCount() const { return m_starts.size(); }
    /// What a position of the text lies in: an act, a heading, a modifier of the appendix, or
    /// neither (before the first).
    struct Unit {
        std::size_t index = 0; // in [0, unitCount())
        ActBlock block;        // from its line to the next unit (or what is read)
        bool heading = false;
        bool modifier = false;
    };
    std::optional<Unit> unitAt(std::size_t pos) const;
    /// The index of the unit that holds `pos`, or nothing before the first; reads no text.
    std::optional<std::size_t> unitIndexAt(std::size_t pos) const;
    /// Where unit `index` starts (its line's start), and whether it is an act or a heading;
    /// reads no text.
    std::size_t unitStart(std::size_t index) const { return startOf(index); }
    bool isAct(std::size_t index) const { return kindOf(index) == kAct; }
    bool isHeading(std::size_t index) const { return kindOf(index) == kHeading; }
    /// The unit at `index`.
    Unit unit(std::size_t index) const;
    /// The headings that hold the unit, the outermost first (a heading's own parents for a
    /// heading, itself excluded).
    std::vector<Unit> headingsAbove(std::size_t index) const;
    /// The first act whose code is `code`, or nothing.
    std::optional<Unit> findAct(std::string_view code) const;
    /// The first row of the modifiers appendix for `letter` (`7`, `F`), or nothing.
    std::optional<Unit> findModifier(std::string_view letter) const;

    /// The edition the text names on its first line.
    const std::optional<Edition>& edition() const { return m_edition; }
    /// Bytes the index holds (its vectors' capacities).
    std::size_t memoryBytes() const;

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    enum Kind : std::uint64_t { kAct = 0, kHeading = 1, kModifier = 2 };
    std::size_t startOf(std::size_t index) const { return std::size_t(m_starts[index] >> 2); }
    Kind kindOf(std::size_t index) const { return Kind(m_starts[index] & 3); }
    void addPart(std::size_t from, std::size_t to);
    std::size_t partEnd(std::size_t from, std::size_t bytes) const;
    std::size_t unitEnd(std::size_t index) const;
    std::string_view codeOf(std::size_t index) const;

    std::string_view m_text;
    std::size_t m_firstPart;
    std::size_t m_pos = 0;
    bool m_done = false;
    bool m_isExport = true;
    std::optional<Edition> m_edition;
    /// Each unit's start times 4, plus its kind (kAct, kHeading, kModifier): sorted, as the
    /// units follow each other.
    std::vector<std::uint64_t> m_starts;
    /// The modifiers' units: the appendix holds a few dozen.
    std::vector<std::uint32_t> m_modifiers;
    /// Where the line scan stood at the end of what is read.
    ScanState m_scan;
    /// Each unit's enclosing heading (its parent for a heading), kNone for none.
    std::vector<std::uint32_t> m_parent;
    /// The headings open at the end of what is read, the outermost first: (unit, level).
    std::vector<std::pair<std::uint32_t, int>> m_open;
};

} // namespace ccam
