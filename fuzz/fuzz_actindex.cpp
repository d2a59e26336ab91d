// The act index made a part at a time, as the window makes it, against the export reader's own
// index of the whole text: the same acts and headings, each with the same extent and code.
// The input's first byte sets the size of the parts (1 to 64 bytes, the first part too).

#include "ccam/actindex.h"
#include "ccam/ccamtext.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::size_t part = 1 + data[0] % 64;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    ccam::ActIndex index(text, part);
    while (!index.advance(part)) {
    }
    const ccam::TextIndex whole = ccam::indexText(text);
    if (!index.isExport()) {
        // Given up after a first part that holds neither an act nor a heading.
        if (!whole.acts.empty() && whole.acts.front().start < index.readUpTo())
            std::abort();
        if (!whole.headings.empty() && whole.headings.front().start < index.readUpTo())
            std::abort();
        return 0;
    }
    std::vector<const ccam::ActBlock*> units;
    std::size_t a = 0;
    std::size_t h = 0;
    while (a < whole.acts.size() || h < whole.headings.size()) {
        const bool heading =
            a == whole.acts.size() ||
            (h < whole.headings.size() && whole.headings[h].start < whole.acts[a].start);
        units.push_back(heading ? &whole.headings[h++] : &whole.acts[a++]);
    }
    if (units.size() != index.unitCount())
        std::abort();
    for (std::size_t i = 0; i < units.size(); ++i) {
        const ccam::ActIndex::Unit u = index.unit(i);
        const bool heading = units[i] >= whole.headings.data() &&
                             units[i] < whole.headings.data() + whole.headings.size();
        if (u.block.start != units[i]->start || u.block.end != units[i]->end ||
            u.block.codeOffset != units[i]->codeOffset || u.heading != heading)
            std::abort();
    }
    return 0;
}
