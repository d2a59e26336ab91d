// The act index made a part at a time, as the window makes it, against the export reader's own
// index of the whole text: the same acts, headings and modifiers, each with the same extent and
// code.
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
    // Acts, headings and modifiers of the whole text, in its order.
    struct Whole {
        const ccam::ActBlock* block;
        int kind; // 0 act, 1 heading, 2 modifier
    };
    std::vector<Whole> units;
    const std::vector<ccam::ActBlock>* lists[] = {&whole.acts, &whole.headings, &whole.modifiers};
    std::size_t next[] = {0, 0, 0};
    for (;;) {
        int kind = -1;
        for (int k = 0; k < 3; ++k)
            if (next[k] < lists[k]->size() &&
                (kind < 0 || (*lists[k])[next[k]].start < (*lists[kind])[next[kind]].start))
                kind = k;
        if (kind < 0)
            break;
        units.push_back({&(*lists[kind])[next[kind]++], kind});
    }
    if (units.size() != index.unitCount())
        std::abort();
    for (std::size_t i = 0; i < units.size(); ++i) {
        const ccam::ActIndex::Unit u = index.unit(i);
        const ccam::ActBlock& b = *units[i].block;
        if (u.block.start != b.start || u.block.end != b.end ||
            u.block.codeOffset != b.codeOffset || u.heading != (units[i].kind == 1) ||
            u.modifier != (units[i].kind == 2))
            std::abort();
    }
    return 0;
}
