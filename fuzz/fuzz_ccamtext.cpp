// The CCAM export reader (indexText, readAct with its notes) against a plain reading of the
// same rules: the text cut into physical lines, each line start tried as an act or a heading,
// each act's stretch cut into rows by a character-by-character reading of its cells, and the
// rows sorted out as the rules say. Inputs are any bytes: quoted cells, line breaks anywhere,
// modifier lists, stray quotes.

#include "ccam/ccamtext.h"
#include "reference.h"

#include <QByteArray>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Tab, CR and LF are left out because they end a cell. The cast matters: where char is signed, a
// byte from 0x80 up would be negative and pass as blank.
bool blank(char c) {
    return static_cast<unsigned char>(c) <= 32 && c != '\t' && c != '\r' && c != '\n';
}

bool lineBreak(char c) {
    return c == '\r' || c == '\n';
}

// Trimmed of every byte of code 32 or less.
std::string trim(std::string s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32)
        s.erase(0, 1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32)
        s.pop_back();
    return s;
}

// Exactly four capital ASCII letters, then three digits: "ABCD123" passes, "abcd123" and
// "ABCD1234" do not.
bool code(const std::string& s) {
    if (s.size() != 7)
        return false;
    for (int i = 0; i < 7; ++i)
        if (i < 4 ? !(s[i] >= 'A' && s[i] <= 'Z') : !(s[i] >= '0' && s[i] <= '9'))
            return false;
    return true;
}

bool headingNumber(const std::string& s) {
    // Two groups of digits around one decimal comma, a numeric cell shown in French.
    const std::size_t comma = s.find(',');
    if (comma != std::string::npos)
        return comma > 0 && comma + 1 < s.size() && s.find(',', comma + 1) == std::string::npos &&
               s.find_first_not_of("0123456789,") == std::string::npos;
    if (s.empty() || s.front() == '.' || s.back() == '.' || s.find("..") != std::string::npos)
        return false;
    return s.find_first_not_of("0123456789.") == std::string::npos;
}

// Physical line starts: 0 and after each CR LF, lone CR or lone LF.
std::vector<std::size_t> lineStarts(const std::string& t) {
    std::vector<std::size_t> starts;
    if (!t.empty())
        starts.push_back(0);
    for (std::size_t i = 0; i < t.size(); ++i) {
        // Stepping onto the LF makes the pair count as one break: in "A\r\nB" the starts are 0 and
        // 3.
        if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n')
            ++i;
        // A break that ends the text opens no further line, so every start is a valid index into
        // the text.
        if (lineBreak(t[i]) && i + 1 < t.size())
            starts.push_back(i + 1);
    }
    return starts;
}

// The cells of the physical line [p, end): a cell that opens with a quote runs to the last quote
// of the first odd run of quotes on the line (its content's pairs standing for one), then to the
// next tab; with no such run the quote is an ordinary character.
std::vector<std::string> lineCells(const std::string& t, std::size_t p, std::size_t end) {
    std::vector<std::string> cells;
    std::string cell;
    while (true) {
        if (p < end && t[p] == '"') {
            std::size_t q = p + 1;
            std::size_t close = std::string::npos;
            while (q < end && close == std::string::npos) {
                if (t[q] != '"') {
                    ++q;
                    continue;
                }
                std::size_t r = q;
                while (r < end && t[r] == '"')
                    ++r;
                if ((r - q) % 2 == 1)
                    close = r - 1;
                q = r;
            }
            if (close != std::string::npos) {
                for (std::size_t i = p + 1; i < close; ++i) {
                    cell += t[i];
                    if (t[i] == '"')
                        ++i;
                }
                p = close + 1;
            }
        }
        while (p < end && t[p] != '\t')
            cell += t[p++];
        cells.push_back(cell);
        cell.clear();
        if (p >= end)
            return cells;
        ++p;
    }
}

int level(const std::string& number) {
    const std::size_t dots = std::size_t(std::count(number.begin(), number.end(), '.'));
    if (dots == 1 && number.size() - number.find('.') - 1 > 2)
        return 2; // a spreadsheet's 1.0600000000000001
    return int(dots) + 1;
}

bool modifiersTitle(std::string title) {
    title = trim(title);
    for (char& c : title)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return title == "MODIFICATEURS";
}

// A line of the modifiers appendix that starts a modifier: blanks, one ASCII letter or digit,
// blanks, a tab.
bool modifierLine(const std::string& t, std::size_t p) {
    while (p < t.size() && blank(t[p]))
        ++p;
    if (p >= t.size() || !std::isalnum(static_cast<unsigned char>(t[p])) ||
        static_cast<unsigned char>(t[p]) >= 0x80)
        return false;
    ++p;
    while (p < t.size() && blank(t[p]))
        ++p;
    return p < t.size() && t[p] == '\t';
}

// 'A' with the code's offset, 'H', or 0, for the line at `p`.
char kindOfLine(const std::string& t, std::size_t p, std::size_t& at) {
    while (p < t.size() && blank(t[p]))
        ++p;
    const auto endsCell = [&t](std::size_t q) {
        return q == t.size() || t[q] == '\t' || lineBreak(t[q]);
    };
    if (p < t.size() && t[p] == '"') {
        const std::size_t close = t.find('"', p + 1);
        // The first quote after the opening one must close the cell, with at most 63 bytes
        // between. A doubled quote fails too, as its second quote is not the end of a cell.
        if (close == std::string::npos || close > p + 64 || !endsCell(close + 1))
            return 0;
        const std::string inside = t.substr(p + 1, close - p - 1);
        std::size_t first = 0;
        // Line breaks are trimmed here as well as blanks, so the code may stand on a later
        // physical line than the opening quote. A tab is not trimmed and makes the code test fail.
        while (first < inside.size() && (blank(inside[first]) || lineBreak(inside[first])))
            ++first;
        std::size_t last = inside.size();
        while (last > first && (blank(inside[last - 1]) || lineBreak(inside[last - 1])))
            --last;
        if (!code(inside.substr(first, last - first)))
            return 0;
        at = p + 1 + first;
        return 'A';
    }
    std::size_t end = p;
    while (!endsCell(end))
        ++end;
    std::string cell = t.substr(p, end - p);
    std::string inner = cell;
    while (!inner.empty() && blank(inner.back()))
        inner.pop_back();
    // A code needs no tab after it: alone on its line it still opens an act, whereas a heading
    // number must be followed by a tab.
    if (code(inner)) {
        at = p;
        return 'A';
    }
    // The length limit counts the blanks after the number, since the cell is measured before
    // trimming. The offset is left untouched for a heading.
    if (end < t.size() && t[end] == '\t' && cell.size() <= 40 && headingNumber(trim(cell)))
        return 'H';
    return 0;
}

// Offsets and line numbers are half-open: end and endLine belong to the next block, or are the
// text's size and line count for the last one.
struct Block {
    std::size_t start, end, at, line, endLine;
    char kind;
};

// One row read cell by cell up to `end`: a cell opening with a quote runs to its closing quote
// when one comes before `end` (two quotes stand for one); the row ends at a line break outside.
struct Row {
    std::size_t start = 0;
    std::vector<std::string> cells;
};

std::vector<Row> rowsOf(const std::string& t, std::size_t from, std::size_t end) {
    std::vector<Row> rows;
    std::size_t p = from;
    while (p < end) {
        Row row{p, {}};
        for (;;) {
            std::string cell;
            // After a tab that ends the text, p equals the string's size, where a const
            // std::string yields a null character; the row then gets one last empty cell.
            if (t[p] == '"') {
                std::optional<std::size_t> close;
                for (std::size_t q = p + 1; q < end && !close; ++q) {
                    if (t[q] == '"' && q + 1 < end && t[q + 1] == '"')
                        ++q;
                    else if (t[q] == '"')
                        close = q;
                }
                // With no closing quote before the end, p has not moved, so the opening quote is
                // read below as an ordinary character.
                if (close) {
                    for (std::size_t q = p + 1; q < *close; ++q) {
                        // Each quote left inside is the first of a pair, so skipping it keeps one:
                        // "a""b" within its quotes gives a"b.
                        if (t[q] == '"')
                            ++q;
                        if (t[q] == '\r' && q + 1 < *close && t[q + 1] == '\n')
                            ++q;
                        // CR LF and a lone CR both become a single LF inside a quoted cell.
                        cell += t[q] == '\r' ? '\n' : t[q];
                    }
                    p = *close + 1;
                }
            }
            // Text between a closing quote and the next tab or break joins the same cell.
            while (p < end && t[p] != '\t' && !lineBreak(t[p]))
                cell += t[p++];
            row.cells.push_back(cell);
            if (p < end && t[p] == '\t') {
                ++p;
                continue;
            }
            if (p < end && t[p] == '\r' && p + 1 < end && t[p + 1] == '\n')
                ++p;
            if (p < end)
                ++p;
            break;
        }
        // Padding to 11 lets readPlain index cells 0 to 10 without testing the row's length;
        // longer rows keep their extra cells.
        row.cells.resize(std::max<std::size_t>(row.cells.size(), 11));
        rows.push_back(row);
    }
    return rows;
}

// The closing bracket is optional, empty items are dropped and duplicates merge: "[A, B,,A]" gives
// A and B. A list that does not open with a bracket gives nothing.
std::set<std::string> modifierItems(const std::string& list) {
    std::set<std::string> items;
    std::string s = trim(list);
    if (s.empty() || s[0] != '[')
        return items;
    s.erase(0, 1);
    if (!s.empty() && s.back() == ']')
        s.pop_back();
    std::string item;
    const auto add = [&items](std::string i) {
        while (!i.empty() && (static_cast<unsigned char>(i.front()) <= 32 || i.front() == '\xA0'))
            i.erase(0, 1);
        while (!i.empty() && (static_cast<unsigned char>(i.back()) <= 32 || i.back() == '\xA0'))
            i.pop_back();
        if (!i.empty())
            items.insert(i);
    };
    for (char c : s) {
        if (c == ',') {
            add(item);
            item.clear();
        } else {
            item += c;
        }
    }
    // The last item has no comma after it, so it is added here.
    add(item);
    return items;
}

// One to three bytes with no digit, ASCII letter, opening bracket or any of the high bytes tested
// below. Setting bit 0x20 folds capitals onto small letters, so one range covers both cases.
bool strayMark(const std::string& lead) {
    if (lead.empty() || lead.size() > 3)
        return false;
    for (char c : lead) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '[' || (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ||
            u >= 0xC0 || u == 0x83 || u == 0x8A || u == 0x8C || u == 0x8E || u == 0x9A ||
            u == 0x9C || u == 0x9E || u == 0x9F)
            return false;
    }
    return true;
}

bool digit(const std::string& cell) {
    const std::string s = trim(cell);
    return s.size() == 1 && s[0] >= '0' && s[0] <= '9';
}

// An act as a list of texts, compared field by field with the reader's.
struct PlainAct {
    std::string codeText, label, modifiers;
    std::vector<std::vector<std::string>> rows; // cells 3 to 10, then the row's list
    std::vector<std::size_t> rowStarts;
    std::vector<std::string> notes;
    std::vector<std::size_t> noteStarts;
    std::size_t rowEnd = 0;
};

PlainAct readPlain(const std::string& t, const Block& b) {
    const std::vector<Row> rows = rowsOf(t, b.start, b.end);
    PlainAct act;
    // Read from the whole text, not the block: when a quoted cell has a break before and after the
    // code, the code's own line opens another block, and this one ends right where the code
    // begins.
    act.codeText = t.substr(b.at, 7);
    act.label = rows[0].cells[2];
    act.rowEnd = rows.size() > 1 ? rows[1].start : b.end;
    const auto tariff = [](const Row& r) {
        std::vector<std::string> v(r.cells.begin() + 3, r.cells.begin() + 11);
        v.emplace_back();
        return v;
    };
    if (digit(rows[0].cells[3])) {
        act.rows.push_back(tariff(rows[0]));
        act.rowStarts.push_back(b.start);
    }
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const Row& r = rows[i];
        const std::string lead = trim(r.cells[0]);
        // This also stops at numbers that open no block, such as "1.2" alone on its line without a
        // tab.
        if (headingNumber(lead))
            break;
        if (!lead.empty() && lead[0] != '[' && !strayMark(lead))
            continue;
        if (!lead.empty() && lead[0] == '[') {
            // The list goes to the latest row already stored, even when its own line turns out to
            // be a tariff row below. The first list for an owner wins.
            std::string& owner = act.rows.empty() ? act.modifiers : act.rows.back().back();
            if (owner.empty())
                owner = lead;
        }
        if (trim(r.cells[1]).empty() && digit(r.cells[3])) {
            bool textView = false;
            // A row repeating cells 3 and 4 of an earlier one, with cells 5 and 6 empty, is no new
            // tariff row; its cell 2 may still become a note.
            for (const auto& earlier : act.rows)
                textView |=
                    trim(earlier[0]) == trim(r.cells[3]) && trim(earlier[1]) == trim(r.cells[4]);
            if (!(textView && trim(r.cells[5]).empty() && trim(r.cells[6]).empty())) {
                act.rows.push_back(tariff(r));
                act.rowStarts.push_back(r.start);
                continue;
            }
        }
        if (!trim(r.cells[2]).empty()) {
            act.notes.push_back(trim(r.cells[2]));
            act.noteStarts.push_back(r.start);
        }
    }
    return act;
}

QByteArray hex(const std::string& t) {
    return QByteArray(t.data(), qsizetype(t.size())).toHex();
}

} // namespace

// Slightly over 60 lines: the blocks of the plain reading and the reader's are walked side by
// side, each field checked where it is read, so that a failure names the field.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string t(reinterpret_cast<const char*>(data), size);
    const QByteArray detail = hex(t);

    // Blocks: each act, heading or modifier line up to the next one. Inside the appendix (from
    // a heading titled MODIFICATEURS to one of its level or above) a one-character first cell
    // starts a modifier.
    std::vector<Block> acts, headings, modifiers, all;
    const std::vector<std::size_t> starts = lineStarts(t);
    int appendix = 0;
    for (std::size_t line = 0; line < starts.size(); ++line) {
        std::size_t at = 0;
        char kind = kindOfLine(t, starts[line], at);
        if (kind != 'A' && appendix > 0 && modifierLine(t, starts[line]))
            kind = 'M';
        if (kind == 'H') {
            std::size_t end = starts[line];
            while (end < t.size() && !lineBreak(t[end]))
                ++end;
            const std::vector<std::string> cells = lineCells(t, starts[line], end);
            const int here = level(trim(cells[0]));
            if (appendix > 0 && here <= appendix)
                appendix = 0;
            if (appendix == 0 && cells.size() > 2 && modifiersTitle(cells[2]))
                appendix = here;
        }
        if (kind == 0)
            continue;
        if (!all.empty())
            all.back().end = starts[line], all.back().endLine = line;
        all.push_back({starts[line], t.size(), at, line, starts.size(), kind});
    }
    for (const Block& block : all)
        (block.kind == 'A' ? acts : block.kind == 'H' ? headings : modifiers).push_back(block);
    const std::string_view text(t);
    const ccam::TextIndex index = ccam::indexText(text);
    CHECK_DETAIL(index.acts.size() == acts.size(), detail);
    CHECK_DETAIL(index.headings.size() == headings.size(), detail);
    CHECK_DETAIL(index.modifiers.size() == modifiers.size(), detail);
    for (std::size_t m = 0; m < modifiers.size(); ++m)
        CHECK_DETAIL(index.modifiers[m].start == modifiers[m].start &&
                         index.modifiers[m].end == modifiers[m].end,
                     detail);
    std::size_t h = 0;
    for (const ccam::ActBlock& heading : index.headings) {
        const Block& want = headings[h++];
        CHECK_DETAIL(heading.start == want.start && heading.end == want.end, detail);
        CHECK_DETAIL(heading.line == want.line && heading.endLine == want.endLine, detail);
    }
    std::size_t a = 0;
    for (const Block& want : all) {
        if (want.kind != 'A')
            continue;
        const ccam::ActBlock& block = index.acts[a++];
        CHECK_DETAIL(block.start == want.start && block.end == want.end, detail);
        CHECK_DETAIL(block.codeOffset == want.at, detail);
        CHECK_DETAIL(block.line == want.line && block.endLine == want.endLine, detail);

        const ccam::Act act = ccam::readAct(text, block, ccam::ReadMode::WithNotes);
        const PlainAct plain = readPlain(t, want);
        CHECK_DETAIL(std::string(act.code) == plain.codeText, detail);
        CHECK_DETAIL(std::string(act.label) == plain.label, detail);
        CHECK_DETAIL(act.rowEnd == plain.rowEnd && act.end == want.end, detail);
        CHECK_DETAIL(std::string(act.modifiers) == plain.modifiers, detail);
        CHECK_DETAIL(act.rows.size() == plain.rows.size(), detail);
        for (std::size_t r = 0; r < act.rows.size(); ++r) {
            const ccam::TariffRow& row = act.rows[r];
            const std::vector<std::string> got = {
                std::string(row.activity),  std::string(row.phase),
                std::string(row.sector1),   std::string(row.otherSector),
                std::string(row.others[0]), std::string(row.others[1]),
                std::string(row.others[2]), std::string(row.others[3]),
                std::string(row.modifiers)};
            CHECK_DETAIL(got == plain.rows[r], detail);
            CHECK_DETAIL(row.offset == plain.rowStarts[r], detail);
            std::set<std::string> items;
            for (const std::string_view item : ccam::modifierSet(row.modifiers))
                items.insert(std::string(item));
            CHECK_DETAIL(items == modifierItems(plain.rows[r].back()), detail);
        }
        CHECK_DETAIL(act.notes.size() == plain.notes.size(), detail);
        for (std::size_t n = 0; n < act.notes.size(); ++n)
            CHECK_DETAIL(std::string(act.notes[n].text) == plain.notes[n] &&
                             act.notes[n].offset == plain.noteStarts[n],
                         detail);
    }
    CHECK_DETAIL(a == acts.size(), detail);
    return 0;
}
