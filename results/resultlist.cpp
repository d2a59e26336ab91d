#include "resultlist.h"

#include "ccamtext.h"

#include <algorithm>

namespace results {

namespace {
// What the index reads at a time when a line lies beyond what it has read.
constexpr std::size_t kIndexPart = 256 * 1024;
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
    return m_counter.advance(deadline);
}

void ResultList::addStep(const Selection& found) {
    // Occurrences never hold a line break: the line of the start holds the whole of one.
    if (found.start >= m_lineStart && found.start < m_lineEnd) {
        if (m_rowIn)
            ++m_rowIn->back().hits;
        return;
    }
    const qsizetype line = m_text.lineOf(found.start);
    m_lineStart = m_text.lineStart(line);
    m_lineEnd = std::max(m_text.lineEnd(line), m_lineStart + 1);
    addLine(line);
}

void ResultList::addLine(qsizetype line) {
    ++m_lines;
    m_line = line;
    const auto start = std::size_t(m_lineStart);
    while (!m_index.done() && m_index.readUpTo() <= start)
        m_index.advance(kIndexPart);
    const std::optional<LineOwner> owner = ownerOfLine(m_index, start);
    if (owner && !owner->heading && qint64(owner->unit) != m_lastAct) {
        ++m_acts;
        m_lastAct = qint64(owner->unit);
    }
    Row row;
    row.line = line;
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
