#include "ccam/actcard.h"

#include "text/cp1252.h"

#include <QStringList>

#include <algorithm>
#include <string>
#include <unordered_map>

namespace actcard {

namespace {

// A card is read at a glance: a label or a note longer than this (a hostile or broken file)
// is cut; an act's tariff rows after the first kMaxRows and its notes after the first kMaxNotes
// are left out, a line saying how many.
constexpr std::size_t kMaxText = 2000;
constexpr std::size_t kMaxRows = 40;
constexpr std::size_t kMaxNotes = 60;
// What the reader keeps of an act for its card: the rest is counted only.
constexpr std::size_t kKept = std::max(kMaxRows, kMaxNotes);
// A modifier's meaning on an act's card: its label, cut at a word past this many characters.
constexpr qsizetype kMeaningLength = 70;

// French typography: a no-break space before « : », « ; » and « € ».
const QString kColon = QStringLiteral("\u00A0: ");
const QString kSemicolon = QStringLiteral("\u00A0; ");

QString decoded(std::string_view bytes) {
    if (bytes.size() > kMaxText)
        return cp1252::decode(bytes.data(), qsizetype(kMaxText)) + u'…';
    return cp1252::decode(bytes.data(), qsizetype(bytes.size()));
}

// A cell as the card shows it: blanks at the ends and line breaks inside made single blanks.
QString cellText(std::string_view bytes) {
    return decoded(ccam::trimmed(bytes)).simplified();
}

bool isWordChar(QChar c) {
    return c.isLetterOrNumber();
}

QString editionText(const ccam::Edition& e) {
    return QStringLiteral("CCAM version %1 applicable %2")
        .arg(QString::fromStdString(e.version), QString::fromStdString(e.date));
}

// « … et 3 autres lignes »: what a cap left out.
QString leftOut(std::size_t count) {
    return count == 1 ? QStringLiteral("… et 1 autre ligne")
                      : QStringLiteral("… et %1 autres lignes").arg(count);
}

// The items of a modifier list as the publisher orders them: `[A, F, P]` gives `A`, `F`, `P`.
QStringList modifierItems(std::string_view list) {
    QString inner = decoded(ccam::trimmed(list));
    if (!inner.startsWith(u'[') || !inner.endsWith(u']'))
        return {};
    inner = inner.mid(1, inner.size() - 2);
    QStringList items;
    for (const QString& item : inner.split(u','))
        if (const QString t = item.trimmed(); !t.isEmpty())
            items << t;
    return items;
}

// The old act's rows by (activity, phase), the first of each kept.
class OldRows {
public:
    explicit OldRows(const ccam::Act* old) {
        if (!old)
            return;
        for (const ccam::TariffRow& r : old->rows)
            m_rows.emplace(key(r), &r);
    }
    const ccam::TariffRow* find(const ccam::TariffRow& row) const {
        if (m_rows.empty())
            return nullptr;
        const auto it = m_rows.find(key(row));
        return it == m_rows.end() ? nullptr : it->second;
    }

private:
    static std::string key(const ccam::TariffRow& r) {
        return std::string(ccam::trimmed(r.activity)) + '\t' + std::string(ccam::trimmed(r.phase));
    }
    std::unordered_map<std::string, const ccam::TariffRow*> m_rows;
};

QString tariffCell(std::string_view now, const ccam::TariffRow* old, std::string_view before) {
    QString cell = euros(now);
    if (old)
        cell += QStringLiteral(" (avant") + kColon + euros(before) + u')';
    return cell;
}

// The tariff rows, each with its own text after the amounts; returns whether an old tariff is
// shown.
bool addTariffs(Card& card, const ccam::Act& act, const ccam::Act* old) {
    if (act.rows.empty())
        return false;
    const OldRows oldRows(old);
    const std::size_t shown = std::min(act.rows.size(), kMaxRows);
    const bool texts = std::any_of(act.rows.begin(), act.rows.begin() + std::ptrdiff_t(shown),
                                   [](const ccam::TariffRow& row) { return !row.text.empty(); });
    card.lines.push_back({Style::Columns,
                          QStringLiteral("Activité, phase\tSecteur 1\tHors secteur 1") +
                              (texts ? QStringLiteral("\tLigne") : QString()),
                          {}});
    bool oldShown = false;
    for (std::size_t i = 0; i < shown; ++i) {
        const ccam::TariffRow& row = act.rows[i];
        const ccam::TariffRow* before = oldRows.find(row);
        oldShown |= before != nullptr;
        QString line =
            QStringLiteral("Activité %1, phase %2\t%3\t%4")
                .arg(cellText(row.activity), cellText(row.phase),
                     tariffCell(row.sector1, before, before ? before->sector1 : ""),
                     tariffCell(row.otherSector, before, before ? before->otherSector : ""));
        if (!row.text.empty())
            line += u'\t' + cellText(row.text);
        card.lines.push_back({Style::Tariff, line, {}});
    }
    if (act.rows.size() + act.rowsLeft > shown) {
        card.lines.push_back(
            {Style::Activity, leftOut(act.rows.size() - shown + act.rowsLeft), {}});
        for (std::size_t i = shown; i < act.rows.size() && !oldShown; ++i)
            oldShown = oldRows.find(act.rows[i]) != nullptr;
    }
    return oldShown;
}

// One line per activity: its modifiers (the first list its rows state), then the conditions its
// first row states. One pass over the rows: an activity is one digit, so ten at most. Returns
// the modifiers the lines name, each once, in order.
QStringList addActivities(Card& card, const ccam::Act& act) {
    QStringList named = modifierItems(act.modifiers);
    if (!named.isEmpty())
        card.lines.push_back(
            {Style::Activity, QStringLiteral("Modificateurs") + kColon + named.join(u", "), {}});
    struct Activity {
        std::string_view name;
        const ccam::TariffRow* first = nullptr;
        QStringList modifiers;
    };
    std::vector<Activity> activities;
    for (const ccam::TariffRow& row : act.rows) {
        const std::string_view name = ccam::trimmed(row.activity);
        auto it = std::find_if(activities.begin(), activities.end(),
                               [name](const Activity& a) { return a.name == name; });
        if (it == activities.end()) {
            activities.push_back({name, &row, {}});
            it = activities.end() - 1;
        }
        if (it->modifiers.isEmpty() && !row.modifiers.empty())
            it->modifiers = modifierItems(row.modifiers);
    }
    for (const Activity& activity : activities) {
        const ccam::TariffRow& row = *activity.first;
        QStringList parts;
        if (!activity.modifiers.isEmpty())
            parts << QStringLiteral("Modificateurs") + kColon + activity.modifiers.join(u", ");
        for (const QString& item : activity.modifiers)
            if (!named.contains(item))
                named << item;
        if (!ccam::trimmed(row.others[ccam::ConditionalRefund]).empty())
            parts << QStringLiteral("Remboursement sous conditions");
        if (!ccam::trimmed(row.others[ccam::PriorAgreement]).empty())
            parts << QStringLiteral("Accord préalable");
        if (const QString exo = cellText(row.others[ccam::Exemption]); !exo.isEmpty())
            parts << QStringLiteral("Exonération TM") + kColon + exo;
        if (const QString grp = cellText(row.others[ccam::Grouping]); !grp.isEmpty())
            parts << QStringLiteral("Regroupement") + kColon + grp;
        if (!parts.isEmpty())
            card.lines.push_back({Style::Activity,
                                  QStringLiteral("Activité %1 — ").arg(decoded(activity.name)) +
                                      parts.join(kSemicolon),
                                  {}});
    }
    return named;
}

// The modifier's label as a meaning in a list: on one line, cut at a word.
QString meaningOf(const ccam::Modifier& modifier) {
    QString text = decoded(modifier.label).simplified();
    if (text.size() > kMeaningLength) {
        qsizetype cut = text.lastIndexOf(u' ', kMeaningLength);
        if (cut < kMeaningLength / 2)
            cut = kMeaningLength;
        text = text.left(cut) + u'…';
    }
    return text;
}

// « Sens des modificateurs : 7 (…), F (…) »: the meaning of each modifier the card names, from
// the export's appendix, when the index holds it.
void addMeanings(Card& card, std::string_view text, const ccam::ActIndex& index,
                 const QStringList& letters) {
    QStringList parts;
    for (const QString& letter : letters) {
        const std::optional<ccam::ActIndex::Unit> unit = index.findModifier(letter.toStdString());
        if (unit)
            parts << letter + QStringLiteral(" (") +
                         meaningOf(ccam::readModifier(text, unit->block)) + u')';
    }
    if (!parts.isEmpty())
        card.lines.push_back(
            {Style::Activity,
             QStringLiteral("Sens des modificateurs") + kColon + parts.join(QStringLiteral(", ")),
             {}});
}

QString noteText(std::string_view note) {
    // A note over several lines keeps them, each without the blanks that end it.
    QStringList parts;
    for (QString part : decoded(ccam::trimmed(note)).split(u'\n')) {
        while (!part.isEmpty() && part.back().isSpace())
            part.chop(1);
        parts << part;
    }
    return parts.join(u'\n');
}

void addNoteLine(Card& card, const QString& text) {
    if (!text.isEmpty())
        card.lines.push_back({Style::Note, text, citedCodes(text)});
}

void addNotes(Card& card, const ccam::Act& act) {
    const std::size_t shown = std::min(act.notes.size(), kMaxNotes);
    for (std::size_t i = 0; i < shown; ++i)
        addNoteLine(card, noteText(act.notes[i].text));
    if (act.notes.size() + act.notesLeft > shown)
        card.lines.push_back({Style::Note, leftOut(act.notes.size() - shown + act.notesLeft), {}});
}

QString headingText(std::string_view text, const ccam::ActIndex::Unit& unit) {
    const ccam::Heading h = ccam::readHeading(text, unit.block);
    const QString title = decoded(h.title).simplified();
    return QString::fromStdString(ccam::headingNumberShown(h.number)) + u' ' + title;
}

// The headings above, outermost first, on one line: they take a line or two of the band.
void addPlace(Card& card, std::string_view text, const ccam::ActIndex& index,
              const ccam::ActIndex::Unit& unit) {
    std::vector<ccam::ActIndex::Unit> chain = index.headingsAbove(unit.index);
    if (unit.heading)
        chain.push_back(unit);
    QStringList parts;
    for (const ccam::ActIndex::Unit& h : chain)
        parts << headingText(text, h);
    if (!parts.isEmpty())
        card.lines.push_back({Style::Place, parts.join(QStringLiteral(" › ")), {}});
}

void addEditions(Card& card, const ccam::ActIndex& index, const OldList* old, bool oldShown) {
    QString line;
    if (index.edition())
        line = editionText(*index.edition());
    if (oldShown) {
        const QString before =
            old->index->edition() ? editionText(*old->index->edition()) : old->name;
        if (!before.isEmpty())
            line += (line.isEmpty() ? QString() : kSemicolon) + QStringLiteral("avant") + kColon +
                    before;
    }
    if (!line.isEmpty())
        card.lines.push_back({Style::Edition, line, {}});
}

// A modifier of the appendix: its letter and label, its amounts and further cases, its notes.
void addModifier(Card& card, std::string_view text, const ccam::ActIndex::Unit& unit) {
    const ccam::Modifier modifier = ccam::readModifier(text, unit.block);
    card.lines.push_back({Style::Title,
                          QStringLiteral("Modificateur ") + decoded(modifier.letter) + u' ' +
                              decoded(modifier.label).simplified(),
                          {}});
    const auto amounts = [](std::string_view s1, std::string_view s2) {
        return euros(s1) + u'\t' + euros(s2);
    };
    const bool hasAmounts = !modifier.sector1.empty() || !modifier.otherSector.empty();
    if (hasAmounts || std::any_of(modifier.lines.begin(), modifier.lines.end(), [](const auto& l) {
            return !l.sector1.empty() || !l.otherSector.empty();
        }))
        card.lines.push_back(
            {Style::Columns, QStringLiteral("Cas\tSecteur 1\tHors secteur 1"), {}});
    if (hasAmounts)
        card.lines.push_back({Style::Tariff,
                              QStringLiteral("Modificateur ") + decoded(modifier.letter) + u'\t' +
                                  amounts(modifier.sector1, modifier.otherSector),
                              {}});
    std::size_t notes = 0;
    for (const ccam::Modifier::Line& line : modifier.lines) {
        if (notes++ == kMaxNotes) {
            card.lines.push_back({Style::Note, leftOut(modifier.lines.size() - kMaxNotes), {}});
            break;
        }
        if (line.sector1.empty() && line.otherSector.empty())
            addNoteLine(card, noteText(line.text));
        else
            card.lines.push_back({Style::Tariff,
                                  QStringLiteral("Autre cas\t") +
                                      amounts(line.sector1, line.otherSector) + u'\t' +
                                      cellText(line.text),
                                  {}});
    }
}

} // namespace

QString Card::plainText() const {
    QString out;
    for (const Line& line : lines)
        out += line.text + u'\n';
    return out;
}

std::vector<Link> citedCodes(const QString& text) {
    std::vector<Link> links;
    for (qsizetype i = 0; i + 7 <= text.size(); ++i) {
        if (i > 0 && isWordChar(text[i - 1]))
            continue;
        if (i + 7 < text.size() && isWordChar(text[i + 7]))
            continue;
        const QString word = text.mid(i, 7);
        if (!ccam::isActCode(word.toStdString()))
            continue;
        links.push_back({i, 7, word});
        i += 6;
    }
    return links;
}

QString euros(std::string_view tariff) {
    const QString text = cellText(tariff);
    if (ccam::parseAmount(tariff))
        return text + QStringLiteral("\u00A0€");
    return text;
}

Card cardAt(std::string_view text, const ccam::ActIndex& index, std::size_t pos,
            const OldList* old) {
    Card card;
    if (!index.isExport())
        return card;
    const std::optional<ccam::ActIndex::Unit> unit = index.unitAt(pos);
    if (!unit) {
        addEditions(card, index, nullptr, false);
        return card;
    }
    if (unit->modifier) {
        addModifier(card, text, *unit);
        addPlace(card, text, index, *unit);
        addEditions(card, index, nullptr, false);
        return card;
    }
    if (unit->heading) {
        addPlace(card, text, index, *unit);
        // The rows under a heading's own are read as an act's: its notes (Facturation, …).
        addNotes(card, ccam::readAct(text, unit->block, ccam::ReadMode::WithNotes, kKept));
        addEditions(card, index, nullptr, false);
        return card;
    }
    const ccam::Act act = ccam::readAct(text, unit->block, ccam::ReadMode::WithNotes, kKept);
    std::optional<ccam::Act> before;
    if (old && old->index) {
        if (const auto found = old->index->findAct(act.code))
            before = ccam::readAct(old->text, found->block);
    }
    card.lines.push_back(
        {Style::Title, decoded(act.code) + u' ' + decoded(act.label).simplified(), {}});
    // The old edition is named when the card shows an old tariff.
    const bool oldShown = addTariffs(card, act, before ? &*before : nullptr);
    addMeanings(card, text, index, addActivities(card, act));
    addNotes(card, act);
    addPlace(card, text, index, *unit);
    addEditions(card, index, old, oldShown);
    return card;
}

} // namespace actcard
