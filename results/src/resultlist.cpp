#include "results/resultlist.h"

#include "ccam/ccamtext.h"

#include <algorithm>
#include <cstring>

namespace results {

namespace {
// What the index reads at a time when a line lies beyond what it has read.
constexpr std::size_t kIndexPart = 64 * 1024;
// Up to this many bytes after the last line, a line's number is counted from it.
constexpr qsizetype kNearby = 4096;
} // namespace

ResultList::ResultList(const TextBuffer& text, ccam::ActIndex& index, const QString& searchText,
                       SearchOptions options)
    : m_text(text), m_index(index), m_counter(text, searchText, options),
      m_code(actCodeOf(searchText)) {
    if (m_code)
        m_codeBytes = m_code->toStdString();
    m_counter.observeSteps([this](const Selection& s) { addStep(s); });
}

bool ResultList::advance(QDeadlineTimer deadline) {
    // The act index first, a part at a time: a line found far on never waits for it in one go.
    while (!m_index.done()) {
        if (deadline.hasExpired())
            return false;
        m_index.advance(kIndexPart);
    }
    return m_counter.advance(deadline);
}

void ResultList::addStep(const Selection& found) {
    // Occurrences never hold a line break: the line of the start holds the whole of one.
    if (found.start >= m_lineStart && found.start < m_lineBreak) {
        if (m_rowIn)
            ++m_rowIn->back().hits;
        return;
    }
    const char* d = m_text.data();
    const qsizetype size = m_text.size();
    if (!m_code && rowCount() >= kRowCap) {
        // Beyond the cap a line is only counted, with its act: no number, no start (the act
        // that holds the occurrence holds its line).
        const void* lf = std::memchr(d + found.start, '\n', size_t(size - found.start));
        m_lineStart = found.start;
        m_lineBreak = lf ? static_cast<const char*>(lf) - d : size;
        ++m_lines;
        countAct(ownerAt(std::size_t(found.start)));
        m_rowIn = nullptr;
        return;
    }
    if (m_line >= 0 && found.start - m_lineBreak <= kNearby) {
        // A line close after the last one: its number from the line breaks between them.
        for (qsizetype p = m_lineBreak; p < found.start;) {
            const void* lf = std::memchr(d + p, '\n', size_t(found.start - p));
            if (!lf)
                break;
            p = static_cast<const char*>(lf) - d + 1;
            ++m_line;
            m_lineStart = p;
        }
    } else {
        m_line = m_text.lineOf(found.start);
        m_lineStart = m_text.lineStart(m_line);
    }
    const void* lf = std::memchr(d + found.start, '\n', size_t(size - found.start));
    m_lineBreak = lf ? static_cast<const char*>(lf) - d : size;
    addLine();
}

std::optional<LineOwner> ResultList::ownerAt(std::size_t lineStart) {
    while (!m_index.done() && m_index.readUpTo() <= lineStart)
        m_index.advance(kIndexPart);
    // Most lines lie in the unit of the line before: its extent is known without a search.
    if (!(m_unit >= 0 && lineStart >= m_unitStart && lineStart < m_unitEnd)) {
        const std::optional<std::size_t> unit = m_index.unitIndexAt(lineStart);
        if (!unit)
            return std::nullopt;
        m_unit = qint64(*unit);
        m_unitStart = m_index.unitStart(*unit);
        m_unitEnd = *unit + 1 < m_index.unitCount() ? m_index.unitStart(*unit + 1)
                    : m_index.done()                ? std::size_t(-1)
                                                    : m_index.readUpTo();
    }
    return ownerInUnit(m_index, std::size_t(m_unit), lineStart);
}

void ResultList::countAct(const std::optional<LineOwner>& owner) {
    if (owner && owner->act && qint64(owner->unit) != m_lastAct) {
        ++m_acts;
        m_lastAct = qint64(owner->unit);
    }
}

void ResultList::addLine() {
    ++m_lines;
    const auto start = std::size_t(m_lineStart);
    const std::optional<LineOwner> owner = ownerAt(start);
    countAct(owner);
    Row row;
    row.line = m_line;
    row.hits = 1;
    row.own = owner && owner->ownRow;
    row.unit = owner ? std::uint32_t(owner->unit) : kNoUnit;
    const bool searchedAct =
        row.own && m_code &&
        ccam::blockCode(m_text.view(), m_index.unit(owner->unit).block) == m_codeBytes;
    m_rowIn = nullptr;
    if (searchedAct) {
        m_front.push_back(row);
        m_rowIn = &m_front;
    } else if (rowCount() < kRowCap) {
        m_rest.push_back(row);
        m_rowIn = &m_rest;
    }
}

QString ResultList::summary() const {
    return summaryText(m_lines, m_acts, m_lines > rowCount() ? rowCount() : m_lines, done());
}

std::size_t ResultList::memoryBytes() const {
    return (m_front.capacity() + m_rest.capacity()) * sizeof(Row);
}

} // namespace results
