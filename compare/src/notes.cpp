// The notes of an act compared between two editions: the lines one has and the other lacks, and
// the codes they cite.

#include "compare/comparison.h"

#include "text/cp1252.h"

#include <QStringList>

#include <algorithm>
#include <map>

namespace compare {

namespace {

// A note line on the report: on one line, cut past this many characters.
constexpr qsizetype kShownLine = 60;
// Lines added or removed the report names; it counts the others.
constexpr qsizetype kShownLines = 6;

bool isBlankByte(char c) {
    return static_cast<unsigned char>(c) <= 32 || static_cast<unsigned char>(c) == 0xA0;
}

// The lines of an act's notes, each as written and as compared: without any blank (a no-break
// space for a space, a blank more or less before a colon) or quote (debris of the export).
struct NoteLine {
    std::string_view text;
    std::string key;
};

std::vector<NoteLine> noteLines(const ccam::Act& act) {
    std::vector<NoteLine> lines;
    for (const ccam::Note& note : act.notes) {
        std::string_view rest = note.text;
        while (!rest.empty()) {
            const std::size_t br = rest.find('\n');
            const std::string_view line = ccam::trimmed(rest.substr(0, br));
            rest = br == std::string_view::npos ? std::string_view() : rest.substr(br + 1);
            std::string key;
            for (const char c : line)
                if (!isBlankByte(c) && c != '"')
                    key += c;
            if (!key.empty())
                lines.push_back({line, std::move(key)});
        }
    }
    return lines;
}

// The lines of `from` that `other` lacks, each line of `other` standing for one of `from`.
std::vector<std::string_view> missingFrom(const std::vector<NoteLine>& from,
                                          const std::vector<NoteLine>& other) {
    std::map<std::string_view, int> count;
    for (const NoteLine& line : other)
        ++count[line.key];
    std::vector<std::string_view> missing;
    for (const NoteLine& line : from) {
        int& left = count[line.key];
        if (left > 0)
            --left;
        else
            missing.push_back(line.text);
    }
    return missing;
}

// The act codes a note line cites, in capitals, each once.
void addCodes(std::vector<std::string>& codes, std::string_view line) {
    const auto word = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    };
    for (std::size_t i = 0; i + 7 <= line.size(); ++i) {
        if ((i > 0 && word(line[i - 1])) || (i + 7 < line.size() && word(line[i + 7])))
            continue;
        const std::string_view code = line.substr(i, 7);
        if (ccam::isActCode(code)) {
            codes.emplace_back(code);
            i += 6;
        }
    }
}

std::vector<std::string> citedCodes(const std::vector<NoteLine>& lines) {
    std::vector<std::string> codes;
    for (const NoteLine& line : lines)
        addCodes(codes, line.text);
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    return codes;
}

QString shownLine(std::string_view line) {
    QString text = cp1252::decode(line.data(), qsizetype(line.size())).simplified();
    if (text.size() > kShownLine)
        text = text.left(kShownLine).trimmed() + u'…';
    return QStringLiteral("«\u00A0") + text + QStringLiteral("\u00A0»");
}

QString codeList(const std::vector<std::string>& codes) {
    QStringList names;
    for (const std::string& code : codes)
        names << QString::fromLatin1(code.data(), qsizetype(code.size()));
    return names.join(QStringLiteral(", "));
}

} // namespace

QString notesChange(const ccam::Act& oldAct, const ccam::Act& newAct) {
    const std::vector<NoteLine> before = noteLines(oldAct);
    const std::vector<NoteLine> after = noteLines(newAct);
    const std::vector<std::string_view> added = missingFrom(after, before);
    const std::vector<std::string_view> removed = missingFrom(before, after);
    if (added.empty() && removed.empty())
        return {};
    QStringList parts;
    for (const std::string_view line : added)
        parts << QStringLiteral("+ ") + shownLine(line);
    for (const std::string_view line : removed)
        parts << QStringLiteral("− ") + shownLine(line);
    if (parts.size() > kShownLines) {
        const qsizetype more = parts.size() - kShownLines;
        parts.resize(kShownLines);
        parts << (more == 1 ? QStringLiteral("… et 1 autre ligne")
                            : QStringLiteral("… et %1 autres lignes").arg(more));
    }
    const std::vector<std::string> codesBefore = citedCodes(before);
    const std::vector<std::string> codesAfter = citedCodes(after);
    std::vector<std::string> gained, gone;
    std::set_difference(codesAfter.begin(), codesAfter.end(), codesBefore.begin(),
                        codesBefore.end(), std::back_inserter(gained));
    std::set_difference(codesBefore.begin(), codesBefore.end(), codesAfter.begin(),
                        codesAfter.end(), std::back_inserter(gone));
    if (!gained.empty())
        parts << (gained.size() == 1 ? QStringLiteral("code cité ajouté\u00A0: ")
                                     : QStringLiteral("codes cités ajoutés\u00A0: ")) +
                     codeList(gained);
    if (!gone.empty())
        parts << (gone.size() == 1 ? QStringLiteral("code cité retiré\u00A0: ")
                                   : QStringLiteral("codes cités retirés\u00A0: ")) +
                     codeList(gone);
    return QStringLiteral("Notes\u00A0: ") + parts.join(QStringLiteral("\u00A0; "));
}

} // namespace compare
