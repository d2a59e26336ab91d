#include "ccam/ccamtext.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace ccam {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// Cells of a row that matter: code, (empty), label, activity, phase, two tariffs, four more.
constexpr std::size_t kCells = 11;

bool isBreak(char c) {
    return c == '\r' || c == '\n';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// First CR or LF in [pos, end), or end. Sixteen bytes at a time where the processor allows.
std::size_t findBreak(std::string_view text, std::size_t pos, std::size_t end) {
    const char* const data = text.data();
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    while (end - pos >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
        const int mask =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        if (mask != 0)
            return pos + std::size_t(__builtin_ctz(unsigned(mask)));
        pos += 16;
    }
#endif
    while (pos < end && !isBreak(data[pos]))
        ++pos;
    return pos;
}

// Position just after the line break at `pos` (CR LF is one break).
std::size_t afterBreak(std::string_view text, std::size_t pos) {
    if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n')
        return pos + 2;
    return pos + 1;
}

bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= 32 && c != '\t' && !isBreak(c);
}

// What a line starts: an act, a numbered heading, or neither.
enum class LineKind { None, Act, Heading };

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
           (isDigit(text[p]) || text[p] == '.' || isBlank(text[p])))
        ++p;
    if (p >= text.size() || text[p] != '\t' || !isHeadingNumber(text.substr(number, p - number)))
        return npos;
    return number;
}

LineKind lineKindAt(std::string_view text, std::size_t pos, std::size_t& where) {
    const char c = text[pos];
    if (c == '"' || (c >= 'A' && c <= 'Z') || isBlank(c)) {
        where = actCodeAt(text, pos);
        if (where != npos)
            return LineKind::Act;
    }
    if (isDigit(c) || isBlank(c)) {
        where = headingNumberAt(text, pos);
        if (where != npos)
            return LineKind::Heading;
    }
    return LineKind::None;
}

// First TAB, CR or LF in [pos, end), or end.
std::size_t findCellEnd(std::string_view text, std::size_t pos, std::size_t end) {
    const char* const data = text.data();
#ifdef __SSE2__
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    while (end - pos >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
        const __m128i hits = _mm_or_si128(
            _mm_cmpeq_epi8(v, tab), _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        const int mask = _mm_movemask_epi8(hits);
        if (mask != 0)
            return pos + std::size_t(__builtin_ctz(unsigned(mask)));
        pos += 16;
    }
#endif
    while (pos < end && data[pos] != '\t' && !isBreak(data[pos]))
        ++pos;
    return pos;
}

// Reads the rows of one block. A cell that begins with a quote runs to its closing quote (a
// doubled quote stands for one) across line breaks, but only when that quote comes before the
// block's end, the next act line; otherwise the quote is an ordinary character. A row ends at a
// line break outside quotes. Cells are kept as places in the text and decoded on demand: most
// rows are notes, of which only three cells are looked at.
class RowReader {
public:
    RowReader(std::string_view text, std::size_t end) : m_text(text), m_end(end) {}

    // Reads the first `wanted` cells (at most kCells; missing ones are empty) of the row at
    // `pos` and returns where the next row starts.
    std::size_t read(std::size_t pos, std::size_t wanted = kCells) {
        m_count = 0;
        std::size_t p = pos;
        bool skipTried = false;
        for (;;) {
            if (m_count == wanted && !skipTried) {
                // The rest of the row is not looked at: without a quote it ends at its line break.
                skipTried = true;
                const std::size_t br = findBreak(m_text, p, m_end);
                if (!std::memchr(m_text.data() + p, '"', br - p))
                    return br >= m_end ? m_end : afterBreak(m_text, br);
            }
            Span span{p, p, npos};
            if (p < m_end && m_text[p] == '"') {
                const std::size_t close = closingQuote(p + 1);
                if (close != npos) {
                    span.close = close;
                    p = close + 1;
                }
            }
            const std::size_t q = findCellEnd(m_text, p, m_end);
            span.end = q;
            if (m_count < wanted)
                m_cells[m_count++] = span;
            if (q >= m_end)
                return m_end;
            if (m_text[q] != '\t')
                return afterBreak(m_text, q);
            p = q + 1;
        }
    }

    // The cell's text: quotes undone, line breaks inside quotes as LF.
    std::string cell(std::size_t i) const {
        if (i >= m_count)
            return {};
        const Span& span = m_cells[i];
        if (span.close == npos)
            return std::string(m_text.substr(span.begin, span.end - span.begin));
        std::string out;
        appendUnquoted(out, span.begin + 1, span.close);
        out.append(m_text.substr(span.close + 1, span.end - span.close - 1));
        return out;
    }

    // The cell's text: a view of the text itself, or of a decoded copy kept in `store`.
    std::string_view cellIn(std::size_t i, std::list<std::string>& store) const {
        if (i >= m_count)
            return {};
        const Span& span = m_cells[i];
        if (span.close == npos)
            return m_text.substr(span.begin, span.end - span.begin);
        return store.emplace_back(cell(i));
    }

    // The cell's raw text when it is not quoted, else its decoded text (in `scratch`).
    std::string_view peek(std::size_t i, std::string& scratch) const {
        if (i >= m_count)
            return {};
        const Span& span = m_cells[i];
        if (span.close == npos)
            return m_text.substr(span.begin, span.end - span.begin);
        scratch = cell(i);
        return scratch;
    }

private:
    struct Span {
        std::size_t begin; // the cell's first character (its opening quote when quoted)
        std::size_t end;   // where its TAB or line break stands
        std::size_t close; // its closing quote, npos when the cell is not quoted
    };

    // The closing quote of a cell whose content starts at `s`: the last quote of the first run
    // of an odd number of quotes (pairs stand for one quote each), or npos before m_end.
    // A search fails at most once in a block, so stray quotes cost linear time: after a failure
    // every run of quotes up to m_end is even, and a later cell that opens a quote opens such a
    // run (a tab or a line break comes before it), so its own content starts with an odd run.
    std::size_t closingQuote(std::size_t s) const {
        const char* const data = m_text.data();
        std::size_t i = s;
        while (i < m_end) {
            const void* found = std::memchr(data + i, '"', m_end - i);
            if (!found)
                break;
            const std::size_t run = std::size_t(static_cast<const char*>(found) - data);
            std::size_t k = run;
            while (k < m_end && data[k] == '"')
                ++k;
            if ((k - run) % 2 == 1)
                return k - 1;
            i = k;
        }
        return npos;
    }

    // Appends the quoted content [from, to): doubled quotes as one, every line break as LF.
    void appendUnquoted(std::string& out, std::size_t from, std::size_t to) const {
        out.reserve(out.size() + (to - from));
        for (std::size_t i = from; i < to; ++i) {
            const char c = m_text[i];
            if (c == '"' && i + 1 < to && m_text[i + 1] == '"') {
                out += '"';
                ++i;
            } else if (c == '\r') {
                out += '\n';
                if (i + 1 < to && m_text[i + 1] == '\n')
                    ++i;
            } else {
                out += c;
            }
        }
    }

    std::string_view m_text;
    std::size_t m_end;
    std::array<Span, kCells> m_cells;
    std::size_t m_count = 0;
};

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
bool repeatsRow(const std::vector<TariffRow>& rows, const TariffRow& row) {
    if (!trimmed(row.sector1).empty() || !trimmed(row.otherSector).empty())
        return false;
    for (const TariffRow& seen : rows)
        if (trimmed(seen.activity) == trimmed(row.activity) &&
            trimmed(seen.phase) == trimmed(row.phase))
            return true;
    return false;
}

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

TextIndex indexText(std::string_view text) {
    TextIndex index;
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
        const LineKind kind = lineKindAt(text, pos, where);
        if (kind != LineKind::None) {
            close(pos, line);
            open = kind == LineKind::Act ? &index.acts : &index.headings;
            open->push_back({pos, text.size(), where, line, line + 1});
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
Act readAct(std::string_view text, const ActBlock& block, ReadMode mode) {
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
    if (isSingleDigit(reader.peek(3, scratch)))
        act.rows.push_back(rowFrom(reader, act.quotedCells, block.start));
    while (pos < block.end) {
        const std::size_t rowStart = pos;
        const std::size_t next = reader.read(pos, 4);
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
            reader.read(rowStart);
            TariffRow row = rowFrom(reader, act.quotedCells, rowStart);
            if (!repeatsRow(act.rows, row)) {
                act.rows.push_back(row);
                continue;
            }
        }
        if (mode == ReadMode::WithNotes) {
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
