#pragma once

#include "ccam/actindex.h"

#include <QString>

#include <string_view>
#include <vector>

/// The act's card: what a coder reads of the act that holds a position of the new nomenclature
/// text, as lines of French text. Built from the act index and the export reader; the old list
/// adds the act's old tariffs. No widget here: the window lays the lines out.
namespace actcard {

/// How a line is meant to be shown.
enum class Style {
    Title,    // the code and the whole label
    Columns,  // the heading of the tariff columns
    Tariff,   // activity and phase, then the two tariffs: cells separated by tabs
    Activity, // an activity's modifiers and conditions
    Note,     // a note of the act (Comprend, Indication, …)
    Place,    // a heading above the act
    Edition,  // the edition, and the old list's
};

/// A code cited in a line: [start, start + length) of the line's text.
struct Link {
    qsizetype start = 0;
    qsizetype length = 0;
    QString code;
    friend bool operator==(const Link&, const Link&) = default;
};

struct Line {
    Style style = Style::Note;
    QString text;
    std::vector<Link> links;
};

struct Card {
    std::vector<Line> lines;
    bool isEmpty() const { return lines.empty(); }
    /// The card as plain text: its lines, each ended by a line break (tabs between cells).
    QString plainText() const;
};

/// The old list the card compares with: its text, its index, and how to name it.
struct OldList {
    std::string_view text;
    const ccam::ActIndex* index = nullptr;
    /// Shown when the list names no edition (its file name).
    QString name;
};

/// The card of what holds position `pos` of `text` (indexed by `index`): an act's card, or for a
/// position outside any act the headings it is under; empty when the index knows nothing there.
Card cardAt(std::string_view text, const ccam::ActIndex& index, std::size_t pos,
            const OldList* old = nullptr);

/// The codes cited in a text (act codes standing as whole words), as links.
std::vector<Link> citedCodes(const QString& text);

/// An amount of the export as the card shows it: `23,00 €`; other texts unchanged.
QString euros(std::string_view tariff);

} // namespace actcard
