#include "ccam/ccamtext.h"

#include "rowreader.h"

#include <algorithm>
#include <cstdint>

namespace ccam {

namespace {

using namespace detail;

// What a line starts: an act, a numbered heading, a modifier of the appendix, or neither.
enum class LineKind { None, Act, Heading, Modifier };

// Longest a quoted code cell's content may be: its code with blanks and line breaks around it.
constexpr std::size_t kQuotedCodeReach = 64;

bool isAfterCell(std::string_view text, std::size_t p) {
    return p == text.size() || text[p] == '\t' || isBreak(text[p]);
}

// The offset of the act code the line at `pos` starts with, or npos. After blanks, either the
// code, blanks, then a tab, a line break or the end; or a quoted cell of at most
// kQuotedCodeReach bytes holding the code between blanks and line breaks, its closing quote
// followed by a tab, a line break or the end.
std::size_t actCodeAt(std::string_view text, std::size_t pos) {
    const std::size_t size = text.size();
    std::size_t p = pos;
    while (p < size && isBlank(text[p]))
        ++p;
    if (p < size && text[p] == '"') {
        const std::size_t open = p++;
        const std::size_t reach = std::min(size, open + 1 + kQuotedCodeReach);
        while (p < reach && (isBlank(text[p]) || isBreak(text[p])))
            ++p;
        if (reach - p < 7 || !isActCode(text.substr(p, 7)))
            return npos;
        std::size_t q = p + 7;
        while (q < reach && (isBlank(text[q]) || isBreak(text[q])))
            ++q;
        return q < reach && text[q] == '"' && isAfterCell(text, q + 1) ? p : npos;
    }
    if (size - p < 7 || !isActCode(text.substr(p, 7)))
        return npos;
    std::size_t q = p + 7;
    while (q < size && isBlank(text[q]))
        ++q;
    return isAfterCell(text, q) ? p : npos;
}

// The offset of the heading number the line at `pos` starts with (followed by a tab), or npos.
std::size_t headingNumberAt(std::string_view text, std::size_t pos) {
    std::size_t p = pos;
    while (p < text.size() && isBlank(text[p]))
        ++p;
    const std::size_t number = p;
    // A heading number is short: the scan of a line that is not one stops at its first byte.
    while (p < text.size() && p - number < 40 &&
           (isDigit(text[p]) || text[p] == '.' || text[p] == ',' || isBlank(text[p])))
        ++p;
    if (p >= text.size() || text[p] != '\t' || !isHeadingNumber(text.substr(number, p - number)))
        return npos;
    return number;
}

// The offset of the modifier a line of the appendix starts with: after blanks, one ASCII
// letter or digit, blanks, then a tab (`N <TAB>`); npos otherwise.
std::size_t modifierAt(std::string_view text, std::size_t pos) {
    std::size_t p = pos;
    while (p < text.size() && isBlank(text[p]))
        ++p;
    if (p >= text.size())
        return npos;
    const char c = text[p];
    if (!isDigit(c) && !((c | 0x20) >= 'a' && (c | 0x20) <= 'z'))
        return npos;
    std::size_t q = p + 1;
    while (q < text.size() && isBlank(text[q]))
        ++q;
    return q < text.size() && text[q] == '\t' ? p : npos;
}

LineKind lineKindAt(std::string_view text, std::size_t pos, std::size_t& where, bool inModifiers) {
    const char c = text[pos];
    if (c == '"' || (c >= 'A' && c <= 'Z') || isBlank(c)) {
        where = actCodeAt(text, pos);
        if (where != npos)
            return LineKind::Act;
    }
    if (inModifiers) {
        where = modifierAt(text, pos);
        if (where != npos)
            return LineKind::Modifier;
    }
    if (isDigit(c) || isBlank(c)) {
        where = headingNumberAt(text, pos);
        if (where != npos)
            return LineKind::Heading;
    }
    return LineKind::None;
}

bool isSingleDigit(std::string_view cell) {
    cell = trimmed(cell);
    return cell.size() == 1 && isDigit(cell[0]);
}

bool isLetterByte(unsigned char c) {
    // ASCII letters and digits, the Windows-1252 letters (Š Œ Ž š œ ž Ÿ ƒ and À to ÿ).
    if ((c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'))
        return true;
    return c >= 0xC0 || c == 0x83 || c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A ||
           c == 0x9C || c == 0x9E || c == 0x9F;
}

bool isNoBreakOrBlank(char c) {
    return static_cast<unsigned char>(c) <= 32 || static_cast<unsigned char>(c) == 0xA0;
}

TariffRow rowFrom(const RowReader& reader, std::list<std::string>& store, std::size_t offset) {
    TariffRow row;
    row.activity = reader.cellIn(3, store);
    row.phase = reader.cellIn(4, store);
    row.sector1 = reader.cellIn(5, store);
    row.otherSector = reader.cellIn(6, store);
    for (std::size_t i = 0; i < OtherFieldCount; ++i)
        row.others[i] = reader.cellIn(7 + i, store);
    row.text = trimmed(reader.cellIn(2, store));
    row.offset = offset;
    return row;
}

// A row after the act row reads as a tariff row when its second cell is empty and its fourth a
// digit (the activity).
bool looksLikeTariffRow(const RowReader& reader) {
    std::string scratch;
    return trimmed(reader.peek(1, scratch)).empty() && isSingleDigit(reader.peek(3, scratch));
}

// A row that repeats an (activity, phase) already read for the act, with both amounts empty, is
// a note of the row above written the way earlier editions write it, not a second tariff row.
// The pairs seen are listed as they come; a table open-addressed by their hash is made of them
// at the first row without amounts (rare: an act may hold any number of rows with amounts and
// never pays for it), then kept, each pair looked up and added in constant time.
class SeenRows {
public:
    void add(std::string_view activity, std::string_view phase) {
        const Key key{trimmed(activity), trimmed(phase)};
        if (m_slots.empty())
            m_keys.push_back(key);
        else if (!find(key, hashOf(key), true))
            m_keys.back() = key;
    }
    /// True when the pair was seen; adds it otherwise.
    bool seenBefore(std::string_view activity, std::string_view phase) {
        if (m_slots.empty())
            rebuild(m_keys.size() + 1);
        const Key key{trimmed(activity), trimmed(phase)};
        if (find(key, hashOf(key), true))
            return true;
        m_keys.back() = key;
        return false;
    }

private:
    using Key = std::pair<std::string_view, std::string_view>;
    struct Slot {
        std::uint32_t index = 0; // + 1 into m_keys, 0 for a free slot
        std::uint32_t tag = 0;   // the hash's high half: spares reading most other keys
    };
    // FNV-1a over both cells, which are short (a digit, a phase number), then a final mix that
    // spreads nearby phases ("1", "2", …) over the whole table.
    static std::uint64_t hashOf(const Key& k) {
        std::uint64_t h = 14695981039346656037ull;
        for (const char c : k.first)
            h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        h = (h ^ 0xFF) * 1099511628211ull;
        for (const char c : k.second)
            h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        return h;
    }
    // True when `key` is in the table; else, when `insert`, a slot is given to a new last key
    // (the caller fills it in).
    bool find(const Key& key, std::uint64_t hash, bool insert) {
        if (insert && (m_keys.size() + 1) * 2 > m_slots.size())
            rebuild(m_keys.size() + 1);
        const auto tag = std::uint32_t(hash >> 32);
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = std::size_t(hash) & mask;
        for (; m_slots[i].index != 0; i = (i + 1) & mask)
            if (m_slots[i].tag == tag && m_keys[m_slots[i].index - 1] == key)
                return true;
        if (insert) {
            m_keys.emplace_back();
            m_slots[i] = {std::uint32_t(m_keys.size()), tag};
        }
        return false;
    }
    // A table for `count` keys at least, at most half full, holding the keys listed (each once).
    void rebuild(std::size_t count) {
        std::size_t size = 64;
        while (size < count * 2)
            size *= 2;
        std::vector<Key> keys;
        keys.swap(m_keys);
        m_slots.assign(size, Slot{});
        m_keys.reserve(keys.size());
        for (const Key& key : keys)
            if (!find(key, hashOf(key), true))
                m_keys.back() = key;
    }
    std::vector<Key> m_keys;
    std::vector<Slot> m_slots;
};

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32)
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32)
        s.remove_suffix(1);
    return s;
}

bool isActCode(std::string_view field) {
    if (field.size() != 7)
        return false;
    for (std::size_t i = 0; i < 4; ++i)
        if (field[i] < 'A' || field[i] > 'Z')
            return false;
    for (std::size_t i = 4; i < 7; ++i)
        if (!isDigit(field[i]))
            return false;
    return true;
}

bool isHeadingNumber(std::string_view cell) {
    cell = trimmed(cell);
    // A heading a spreadsheet shows as a French number: two groups joined by a comma (19,03).
    if (const std::size_t comma = cell.find(','); comma != std::string_view::npos)
        return comma > 0 && comma + 1 < cell.size() &&
               std::all_of(cell.begin(), cell.end(),
                           [&](const char& c) { return isDigit(c) || &c == &cell[comma]; });
    bool digitBefore = false;
    for (const char c : cell) {
        if (isDigit(c))
            digitBefore = true;
        else if (c == '.' && digitBefore)
            digitBefore = false;
        else
            return false;
    }
    return digitBefore;
}

bool isStrayMark(std::string_view cell) {
    cell = trimmed(cell);
    if (cell.empty() || cell.size() > 3)
        return false;
    for (const char c : cell)
        if (c == '[' || isLetterByte(static_cast<unsigned char>(c)))
            return false;
    return true;
}

std::vector<std::string_view> modifierSet(std::string_view list) {
    list = trimmed(list);
    std::vector<std::string_view> items;
    if (list.empty() || list.front() != '[')
        return items;
    list.remove_prefix(1);
    if (!list.empty() && list.back() == ']')
        list.remove_suffix(1);
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        std::string_view item = list.substr(0, comma);
        list = comma == npos ? std::string_view() : list.substr(comma + 1);
        while (!item.empty() && isNoBreakOrBlank(item.front()))
            item.remove_prefix(1);
        while (!item.empty() && isNoBreakOrBlank(item.back()))
            item.remove_suffix(1);
        if (!item.empty())
            items.push_back(item);
    }
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    return items;
}

std::optional<Edition> editionOf(std::string_view text) {
    std::string_view line = text.substr(0, findBreak(text, 0, text.size()));
    line = line.substr(0, line.find('\t'));
    constexpr std::string_view kHead = "CNAM - CCAM version ";
    constexpr std::string_view kApplicable = " applicable ";
    if (!startsWith(line, kHead))
        return std::nullopt;
    line.remove_prefix(kHead.size());
    std::size_t digits = 0;
    while (digits < line.size() && isDigit(line[digits]))
        ++digits;
    if (digits == 0 || !startsWith(line.substr(digits), kApplicable))
        return std::nullopt;
    Edition edition;
    edition.version = std::string(line.substr(0, digits));
    std::string_view date = line.substr(digits + kApplicable.size());
    if (startsWith(date, "au "))
        date.remove_prefix(3);
    edition.date = std::string(trimmed(date));
    return edition;
}

std::string_view lineAt(std::string_view text, std::size_t pos) {
    return text.substr(pos, findBreak(text, pos, text.size()) - pos);
}

TextIndex indexText(std::string_view text, ScanState* state) {
    TextIndex index;
    ScanState local;
    ScanState& scan = state ? *state : local;
    std::vector<ActBlock>* open = nullptr; // the list whose last block is still open
    const auto close = [&open](std::size_t end, std::size_t endLine) {
        if (open) {
            open->back().end = end;
            open->back().endLine = endLine;
        }
    };
    std::size_t pos = 0;
    std::size_t line = 0;
    while (pos < text.size()) {
        std::size_t where = npos;
        const LineKind kind = lineKindAt(text, pos, where, scan.modifiersLevel > 0);
        if (kind != LineKind::None) {
            close(pos, line);
            open = kind == LineKind::Act       ? &index.acts
                   : kind == LineKind::Heading ? &index.headings
                                               : &index.modifiers;
            open->push_back({pos, text.size(), where, line, line + 1});
            if (kind == LineKind::Heading)
                followHeading(text, pos, scan);
        }
        const std::size_t br = findBreak(text, pos, text.size());
        ++line;
        pos = br == text.size() ? br : afterBreak(text, br);
    }
    close(text.size(), line);
    return index;
}

std::vector<ActBlock> findActBlocks(std::string_view text) {
    return indexText(text).acts;
}

// Reads the rows after the act row. Each row is first read four cells deep, which tells what it
// is; only a tariff row (and a note when notes are wanted) is read further. The reason this one
// function stays whole: the modifier list's owner is the state carried from row to row.
Act readAct(std::string_view text, const ActBlock& block, ReadMode mode, std::size_t keep) {
    RowReader reader(text, block.end);
    Act act;
    act.offset = block.start;
    act.end = block.end;
    act.code = blockCode(text, block);
    act.firstLine = text.substr(block.start, findBreak(text, block.start, block.end) - block.start);
    std::size_t pos = reader.read(block.start);
    act.rowEnd = pos;
    act.label = reader.cellIn(2, act.quotedCells);
    act.rows.reserve(2);
    std::string scratch;
    SeenRows seen;
    if (isSingleDigit(reader.peek(3, scratch))) {
        act.rows.push_back(rowFrom(reader, act.quotedCells, block.start));
        act.rows.back().text = {}; // the act row's label cell is the act's label
        seen.add(act.rows.back().activity, act.rows.back().phase);
    }
    while (pos < block.end) {
        const std::size_t rowStart = pos;
        // Seven cells tell what the row is: a note, or a tariff row by its activity, phase and
        // amounts.
        const std::size_t next = reader.read(pos, 7);
        pos = next;
        const std::string_view lead = trimmed(reader.peek(0, scratch));
        if (isHeadingNumber(lead))
            break; // a heading ends the act, also one the line scan could not see
        const bool list = !lead.empty() && lead.front() == '[';
        if (!lead.empty() && !list && !isStrayMark(lead))
            continue; // not a row of the act
        if (list) {
            // The modifiers of the tariff row above, or the act's own while it has none.
            std::string_view& owner = act.rows.empty() ? act.modifiers : act.rows.back().modifiers;
            if (owner.empty())
                owner = trimmed(reader.cellIn(0, act.quotedCells));
        }
        if (looksLikeTariffRow(reader)) {
            // Activity, phase and amounts tell a row from a note written as one; a row past
            // `keep` is counted, its other cells left unread.
            std::string s1, s2;
            const bool amounts =
                !trimmed(reader.peek(5, s1)).empty() || !trimmed(reader.peek(6, s2)).empty();
            // The set's views must outlive the reader's cells: copies for quoted ones.
            const std::string_view activity = reader.cellIn(3, act.quotedCells);
            const std::string_view phase = reader.cellIn(4, act.quotedCells);
            if (amounts)
                seen.add(activity, phase);
            if (amounts || !seen.seenBefore(activity, phase)) {
                if (act.rows.size() < keep) {
                    reader.read(rowStart);
                    act.rows.push_back(rowFrom(reader, act.quotedCells, rowStart));
                } else {
                    ++act.rowsLeft;
                }
                continue;
            }
        }
        if (mode == ReadMode::WithNotes) {
            if (act.notes.size() >= keep) {
                act.notesLeft += trimmed(reader.peek(2, scratch)).empty() ? 0 : 1;
                continue;
            }
            const std::string_view note = trimmed(reader.cellIn(2, act.quotedCells));
            if (!note.empty())
                act.notes.push_back({note, rowStart});
        }
    }
    return act;
}

Heading readHeading(std::string_view text, const ActBlock& block) {
    RowReader reader(text, block.end);
    reader.read(block.start, 3);
    Heading heading;
    heading.number = std::string(trimmed(reader.cell(0)));
    heading.title = std::string(trimmed(reader.cell(2)));
    return heading;
}

std::vector<Act> parseActs(std::string_view text, ReadMode mode) {
    std::vector<Act> acts;
    const std::vector<ActBlock> blocks = findActBlocks(text);
    acts.reserve(blocks.size());
    for (const ActBlock& block : blocks)
        acts.push_back(readAct(text, block, mode));
    return acts;
}

std::optional<long long> parseAmount(std::string_view text) {
    text = trimmed(text);
    long long value = 0;
    std::size_t i = 0;
    std::size_t digits = 0;
    const auto blank = [](char c) { return c == ' ' || static_cast<unsigned char>(c) == 0xA0; };
    const auto skipBlanks = [&] {
        while (i < text.size() && blank(text[i]))
            ++i;
    };
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            if (value > 1'000'000'000'000LL)
                return std::nullopt;
            value = value * 10 + (c - '0');
            ++digits;
        } else if (!blank(c)) {
            break;
        }
    }
    if (digits == 0)
        return std::nullopt;
    long long cents = value * 100;
    if (i < text.size() && (text[i] == ',' || text[i] == '.')) {
        ++i;
        skipBlanks();
        int decimals = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && decimals < 2) {
            cents += (text[i] - '0') * (decimals == 0 ? 10 : 1);
            ++decimals;
            ++i;
            skipBlanks();
        }
        if (decimals == 0)
            return std::nullopt;
    }
    return i == text.size() ? std::optional<long long>(cents) : std::nullopt;
}

} // namespace ccam
