#pragma once

#include "ccam/actindex.h"
#include "results/resultrules.h"
#include "search/counter.h"
#include "search/search.h"
#include "text/textbuffer.h"

#include <QDeadlineTimer>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace results {

/// One row of the list: a line that holds what is searched (16 bytes).
struct Row {
    qint64 line = 0;         // from 0
    qint32 hits = 0;         // the counter's occurrences on the line (1 when it counts lines)
    std::uint32_t own : 1;   // the act's own code row
    std::uint32_t unit : 31; // the act or heading of the index (kNoUnit before the first)
};
inline constexpr std::uint32_t kNoUnit = 0x7FFFFFFFu;
static_assert(sizeof(Row) == 16);

/// Every line of a text that holds a search text under its options, in the text's order, made
/// a slice at a time by the occurrence counter's own pass (one search engine for the steps, the
/// counter and the list): the lines and acts counted, the first kRowCap rows kept, and, when the
/// search text is an act code, that act's own rows kept first. The text and the index must
/// outlive the list; the list reads the index further as it needs it.
class ResultList {
public:
    ResultList(const TextBuffer& text, ccam::ActIndex& index, const QString& searchText,
               SearchOptions options);
    ResultList(const ResultList&) = delete;
    ResultList& operator=(const ResultList&) = delete;

    /// Goes on until the deadline passes, reading the act index to its end first (once per
    /// text); true once the whole text is read.
    bool advance(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    bool done() const { return m_counter.done(); }

    /// The lines found so far, kept or not, and the acts they lie in.
    qsizetype lineCount() const { return m_lines; }
    qsizetype actCount() const { return m_acts; }
    /// What the counter counted: occurrences, or lines with the whole line or all words.
    qsizetype stepCount() const { return m_counter.total(); }
    /// The rows kept: the searched act's own rows first, then the others in the text's order.
    qsizetype rowCount() const { return qsizetype(m_front.size() + m_rest.size()); }
    const Row& row(qsizetype i) const {
        return i < qsizetype(m_front.size()) ? m_front[size_t(i)]
                                             : m_rest[size_t(i) - m_front.size()];
    }
    /// Rows kept first (the searched act's own rows), a prefix of the rows.
    qsizetype frontCount() const { return qsizetype(m_front.size()); }
    /// The act code the search text stands for, if any.
    const std::optional<QString>& code() const { return m_code; }
    /// The summary line (summaryText).
    QString summary() const;
    /// Bytes the rows hold (their vectors' capacities).
    std::size_t memoryBytes() const;

    const TextBuffer& text() const { return m_text; }
    const ccam::ActIndex& index() const { return m_index; }

private:
    void addStep(const Selection& found);
    void addLine();
    void countAct(const std::optional<LineOwner>& owner);
    /// The owner of the line at `lineStart` (ownerOfLine), the index read as far as needed.
    std::optional<LineOwner> ownerAt(std::size_t lineStart);

    const TextBuffer& m_text;
    ccam::ActIndex& m_index;
    OccurrenceCounter m_counter;
    std::optional<QString> m_code;
    std::string m_codeBytes; // the code as the text writes it
    std::vector<Row> m_front;
    std::vector<Row> m_rest;
    qsizetype m_lines = 0;
    qsizetype m_acts = 0;
    // The line of the last step, where it starts and its line feed, and its row (nullptr when it
    // is not kept).
    qsizetype m_line = -1;
    qsizetype m_lineStart = 0;
    qsizetype m_lineBreak = -1;
    std::vector<Row>* m_rowIn = nullptr;
    qint64 m_lastAct = -1; // the unit of the last act counted
    // The unit of the last line and its extent (its end: what is read, when none follows yet).
    qint64 m_unit = -1;
    std::size_t m_unitStart = 0;
    std::size_t m_unitEnd = 0;
};

} // namespace results
