#include "ccam/actcard.h"

#include "text/cp1252.h"

#include <QStringList>

#include <algorithm>

namespace actcard {

namespace {

// A card is read at a glance: a label or a note longer than this (a hostile or broken file)
// is cut, and an act's notes after the first kMaxNotes are left out.
constexpr std::size_t kMaxText = 2000;
constexpr std::size_t kMaxNotes = 60;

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

// The items of a modifier list as the publisher orders them: `[A, F, P]` gives `A, F, P`.
QString modifierText(std::string_view list) {
    QString inner = decoded(ccam::trimmed(list));
    if (!inner.startsWith(u'[') || !inner.endsWith(u']'))
        return {};
    inner = inner.mid(1, inner.size() - 2);
    QStringList items;
    for (const QString& item : inner.split(u','))
        if (const QString t = item.trimmed(); !t.isEmpty())
            items << t;
    return items.join(QStringLiteral(", "));
}

const ccam::TariffRow* oldRowOf(const ccam::Act* old, const ccam::TariffRow& row) {
    if (!old)
        return nullptr;
    for (const ccam::TariffRow& r : old->rows)
        if (ccam::trimmed(r.activity) == ccam::trimmed(row.activity) &&
            ccam::trimmed(r.phase) == ccam::trimmed(row.phase))
            return &r;
    return nullptr;
}

QString tariffCell(std::string_view now, const ccam::TariffRow* old, std::string_view before) {
    QString cell = euros(now);
    if (old)
        cell += QStringLiteral(" (avant : %1)").arg(euros(before));
    return cell;
}

void addTariffs(Card& card, const ccam::Act& act, const ccam::Act* old) {
    if (act.rows.empty())
        return;
    card.lines.push_back(
        {Style::Columns, QStringLiteral("Activité, phase\tSecteur 1\tHors secteur 1"), {}});
    for (const ccam::TariffRow& row : act.rows) {
        const ccam::TariffRow* before = oldRowOf(old, row);
        card.lines.push_back(
            {Style::Tariff,
             QStringLiteral("Activité %1, phase %2\t%3\t%4")
                 .arg(cellText(row.activity), cellText(row.phase),
                      tariffCell(row.sector1, before, before ? before->sector1 : ""),
                      tariffCell(row.otherSector, before, before ? before->otherSector : "")),
             {}});
    }
}

// One line per activity: its modifiers, then the conditions its first row states.
void addActivities(Card& card, const ccam::Act& act) {
    if (const QString mods = modifierText(act.modifiers); !mods.isEmpty())
        card.lines.push_back({Style::Activity, QStringLiteral("Modificateurs : ") + mods, {}});
    std::vector<std::string_view> done;
    for (const ccam::TariffRow& row : act.rows) {
        const std::string_view activity = ccam::trimmed(row.activity);
        if (std::find(done.begin(), done.end(), activity) != done.end())
            continue;
        done.push_back(activity);
        QStringList parts;
        QString mods;
        for (const ccam::TariffRow& r : act.rows)
            if (mods.isEmpty() && ccam::trimmed(r.activity) == activity)
                mods = modifierText(r.modifiers);
        if (!mods.isEmpty())
            parts << QStringLiteral("Modificateurs : ") + mods;
        if (!ccam::trimmed(row.others[ccam::ConditionalRefund]).empty())
            parts << QStringLiteral("Remboursement sous conditions");
        if (!ccam::trimmed(row.others[ccam::PriorAgreement]).empty())
            parts << QStringLiteral("Accord préalable");
        if (const QString exo = cellText(row.others[ccam::Exemption]); !exo.isEmpty())
            parts << QStringLiteral("Exonération TM : ") + exo;
        if (const QString grp = cellText(row.others[ccam::Grouping]); !grp.isEmpty())
            parts << QStringLiteral("Regroupement : ") + grp;
        if (!parts.isEmpty())
            card.lines.push_back({Style::Activity,
                                  QStringLiteral("Activité %1 — ").arg(decoded(activity)) +
                                      parts.join(QStringLiteral(" ; ")),
                                  {}});
    }
}

void addNotes(Card& card, const ccam::Act& act) {
    std::size_t shown = 0;
    for (const ccam::Note& note : act.notes) {
        if (shown++ == kMaxNotes)
            break;
        // A note over several lines keeps them, each without the blanks that end it.
        QStringList parts;
        for (QString part : decoded(ccam::trimmed(note.text)).split(u'\n')) {
            while (!part.isEmpty() && part.back().isSpace())
                part.chop(1);
            parts << part;
        }
        const QString text = parts.join(u'\n');
        if (text.isEmpty())
            continue;
        Line line{Style::Note, text, citedCodes(text)};
        card.lines.push_back(std::move(line));
    }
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
            line += (line.isEmpty() ? QString() : QStringLiteral(" ; ")) +
                    QStringLiteral("avant : ") + before;
    }
    if (!line.isEmpty())
        card.lines.push_back({Style::Edition, line, {}});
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
        return text + QStringLiteral(" €");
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
    if (unit->heading) {
        addPlace(card, text, index, *unit);
        // The rows under a heading's own are read as an act's: its notes (Facturation, …).
        addNotes(card, ccam::readAct(text, unit->block, ccam::ReadMode::WithNotes));
        addEditions(card, index, nullptr, false);
        return card;
    }
    const ccam::Act act = ccam::readAct(text, unit->block, ccam::ReadMode::WithNotes);
    std::optional<ccam::Act> before;
    if (old && old->index) {
        if (const auto found = old->index->findAct(act.code))
            before = ccam::readAct(old->text, found->block);
    }
    card.lines.push_back(
        {Style::Title, decoded(act.code) + u' ' + decoded(act.label).simplified(), {}});
    addTariffs(card, act, before ? &*before : nullptr);
    addActivities(card, act);
    addNotes(card, act);
    addPlace(card, text, index, *unit);
    // The old edition is named when the card shows an old tariff.
    const bool oldShown = std::any_of(act.rows.begin(), act.rows.end(), [&](const auto& row) {
        return oldRowOf(before ? &*before : nullptr, row) != nullptr;
    });
    addEditions(card, index, old, oldShown);
    return card;
}

} // namespace actcard
