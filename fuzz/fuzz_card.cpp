// The act's card at any place of any text, against the same card made from an index read whole:
// the card of an index made a part at a time, as the window makes it, is the same (none when
// its first part gives the text up); an act's
// card opens with its code; every link of a line lies in it and names the code it covers; the
// card with an old list (the text before the place, as a list) is made whole too.
//
// Input: [0..1] the place in the text (uint16, little-endian), [2] the size of the index's
// parts (1 to 256 bytes), then the text.

#include "ccam/actcard.h"
#include "ccam/actindex.h"
#include "reference.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);
    const std::size_t pos = std::min<std::size_t>(data[0] | data[1] << 8, text.size());
    const std::size_t part = 1 + data[2];

    ccam::ActIndex whole(text);
    whole.complete();
    const actcard::Card card = actcard::cardAt(text, whole, pos);
    ccam::ActIndex parts(text, part);
    while (!parts.advance(part)) {
    }
    // A first part that holds neither an act nor a heading gives the text up: no card.
    const actcard::Card inParts = actcard::cardAt(text, parts, pos);
    CHECK(parts.isExport() ? inParts.plainText() == card.plainText() : inParts.isEmpty());

    if (const auto unit = whole.unitAt(pos); unit && !unit->heading && !card.isEmpty()) {
        const QString code = QString::fromLatin1(text.substr(unit->block.codeOffset, 7));
        CHECK(card.lines.front().style == actcard::Style::Title);
        CHECK(card.lines.front().text.startsWith(code));
    }
    for (const actcard::Line& line : card.lines) {
        CHECK(!line.text.contains(u'\n') || line.style == actcard::Style::Note);
        for (const actcard::Link& link : line.links) {
            CHECK(link.start >= 0 && link.length > 0 &&
                  link.start + link.length <= line.text.size());
            CHECK(line.text.mid(link.start, link.length).contains(link.code));
        }
    }

    // An old list: the text before the place, indexed whole.
    const std::string_view before = text.substr(0, pos);
    ccam::ActIndex oldIndex(before);
    oldIndex.complete();
    const actcard::OldList old{before, &oldIndex, QStringLiteral("ANCIENNE.TXT")};
    const actcard::Card withOld = actcard::cardAt(text, whole, pos, &old);
    CHECK(withOld.isEmpty() == card.isEmpty());
    return 0;
}
