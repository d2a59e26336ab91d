#include "results/resultrules.h"

#include "ccam/ccamtext.h"

namespace results {

std::optional<LineOwner> ownerOfLine(const ccam::ActIndex& index, std::size_t lineStart) {
    const std::optional<std::size_t> unit = index.unitIndexAt(lineStart);
    if (!unit)
        return std::nullopt;
    return ownerInUnit(index, *unit, lineStart);
}

LineOwner ownerInUnit(const ccam::ActIndex& index, std::size_t unit, std::size_t lineStart) {
    const bool act = index.isAct(unit);
    return LineOwner{unit, act, index.isHeading(unit), act && index.unitStart(unit) == lineStart};
}

std::optional<QString> actCodeOf(const QString& searchText) {
    const QString code = searchText.trimmed().toUpper();
    if (code.size() != 7)
        return std::nullopt;
    for (qsizetype i = 0; i < 7; ++i) {
        const char16_t c = code[i].unicode();
        if (i < 4 ? (c < u'A' || c > u'Z') : (c < u'0' || c > u'9'))
            return std::nullopt;
    }
    return code;
}

namespace {

bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= 32 || c == '\xA0';
}

Span trimmedSpan(std::string_view line, qsizetype start, qsizetype end) {
    while (start < end && isBlank(line[size_t(start)]))
        ++start;
    while (end > start && isBlank(line[size_t(end - 1)]))
        --end;
    return {start, end};
}

} // namespace

Span shownCell(std::string_view line) {
    // The third cell: after the second tab, up to the next.
    const size_t first = line.find('\t');
    const size_t second = first == std::string_view::npos ? first : line.find('\t', first + 1);
    if (second != std::string_view::npos) {
        size_t end = line.find('\t', second + 1);
        if (end == std::string_view::npos)
            end = line.size();
        Span cell = trimmedSpan(line, qsizetype(second + 1), qsizetype(end));
        // A quoted cell: its opening quote, and its closing one when it ends on this line.
        if (cell.end > cell.start && line[size_t(cell.start)] == '"') {
            ++cell.start;
            if (cell.end > cell.start && line[size_t(cell.end - 1)] == '"')
                --cell.end;
        }
        if (cell.end > cell.start)
            return cell;
    }
    return trimmedSpan(line, 0, qsizetype(line.size()));
}

QString countText(qsizetype n) {
    QString digits = QString::number(n);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, u' ');
    return digits;
}

QString summaryText(qsizetype lines, qsizetype acts, qsizetype kept, bool done) {
    const QString more = done ? QString() : QStringLiteral(" …");
    if (lines == 0)
        return done ? QStringLiteral("Aucune occurrence") : QStringLiteral("…");
    QString text = QStringLiteral("%1 ligne%2 dans %3 acte%4")
                       .arg(countText(lines), lines > 1 ? QStringLiteral("s") : QString(),
                            countText(acts), acts > 1 ? QStringLiteral("s") : QString());
    if (kept < lines)
        text += QStringLiteral(" — … %1 premières lignes sur %2")
                    .arg(countText(kept), done ? countText(lines) : QStringLiteral("…"));
    return text + more;
}

QString noActText(const QString& searchText) {
    const QString text = searchText.trimmed();
    return text.isEmpty() ? QStringLiteral("Aucun acte") : QStringLiteral("Aucun acte ") + text;
}

} // namespace results
