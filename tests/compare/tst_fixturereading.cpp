#include "compare/comparison.h"
#include "testsupport.h"
#include "text/cp1252.h"
#include "text/textload.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <map>

using namespace Qt::StringLiterals;

// The states of the real exports read a second way: the whole text cut into records the way a
// spreadsheet reads tab-separated text (quotes, doubled quotes, line breaks inside quotes), the
// acts and their rows found with regular expressions, every rule written again from its
// statement. Nothing here calls the export reader.
namespace {

using Record = QStringList;

QList<Record> records(const QString& text) {
    QList<Record> out;
    Record record;
    QString cell;
    bool inQuotes = false;
    bool cellStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"')
                cell += c, ++i;
            else if (c == u'"')
                inQuotes = false;
            else
                cell += c;
        } else if (c == u'"' && cellStart) {
            inQuotes = true;
        } else if (c == u'\t') {
            record << cell;
            cell.clear();
            cellStart = true;
            continue;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out << (record << cell);
            record.clear();
            cell.clear();
            cellStart = true;
            continue;
        } else {
            cell += c;
        }
        cellStart = false;
    }
    if (!cell.isEmpty() || !record.isEmpty())
        out << (record << cell);
    return out;
}

struct Row {
    QString key; // "activity/phase"
    QString sectors[2];
    QString conditions;
    QSet<QString> modifiers;
};

struct PlainAct {
    QString label;
    QList<Row> rows;
    QSet<QString> modifiers;
    QStringList notes; // each line of the notes without blanks or quotes, sorted at the end
};

// A note's lines as compared: every blank (no-break spaces too) and quote taken out.
QStringList noteKeys(const QString& note) {
    static const QRegularExpression noise(u"[\\s\u00a0\"]"_s);
    QStringList keys;
    for (QString line : note.split(u'\n'))
        if (!(line = line.remove(noise)).isEmpty())
            keys << line;
    return keys;
}

QString cellOf(const Record& r, int i) {
    return i < r.size() ? r[i].trimmed() : QString();
}

QSet<QString> modifierItems(const QString& list) {
    QSet<QString> items;
    QString inner = list.trimmed().mid(1);
    inner.remove(u']');
    for (QString item : inner.split(u','))
        if (!(item = item.replace(QChar(0xA0), u' ').trimmed()).isEmpty())
            items << item;
    return items;
}

// The acts in their file's order, each code once.
std::vector<std::pair<QString, PlainAct>> plainActs(const QString& text) {
    static const QRegularExpression code(u"^[A-Z]{4}[0-9]{3}$"_s);
    static const QRegularExpression heading(u"^[0-9]+(\\.[0-9]+)*$"_s);
    static const QRegularExpression digit(u"^[0-9]$"_s);
    static const QRegularExpression mark(u"^[^\\p{L}\\p{N}\\[]{1,3}$"_s);
    std::vector<std::pair<QString, PlainAct>> acts;
    QSet<QString> seen;
    PlainAct* act = nullptr;
    for (const Record& r : records(text)) {
        const QString first = cellOf(r, 0);
        const bool tariffRow = digit.match(cellOf(r, 3)).hasMatch() && cellOf(r, 1).isEmpty();
        Row row{cellOf(r, 3) + u'/' + cellOf(r, 4),
                {cellOf(r, 5), cellOf(r, 6)},
                QStringList(r.mid(7, 4)).join(u'|').trimmed(),
                {}};
        if (code.match(first).hasMatch()) {
            act = nullptr;
            if (seen.contains(first))
                continue;
            seen << first;
            acts.push_back({first, PlainAct{cellOf(r, 2), {}, {}, {}}});
            act = &acts.back().second;
            if (digit.match(cellOf(r, 3)).hasMatch())
                act->rows << row;
            continue;
        }
        if (!act || heading.match(first).hasMatch()) {
            act = nullptr;
            continue;
        }
        if (first.startsWith(u'[')) {
            QSet<QString>& owner =
                act->rows.isEmpty() ? act->modifiers : act->rows.last().modifiers;
            if (owner.isEmpty())
                owner = modifierItems(first);
        } else if (!first.isEmpty() && !mark.match(first).hasMatch()) {
            continue;
        }
        bool repeat = false;
        for (const Row& earlier : act->rows)
            repeat |= earlier.key == row.key;
        if (tariffRow && !(repeat && row.sectors[0].isEmpty() && row.sectors[1].isEmpty()))
            act->rows << row;
        else
            act->notes << noteKeys(cellOf(r, 2));
    }
    for (auto& [code, act] : acts)
        act.notes.sort();
    return acts;
}

QString amount(QString s) {
    s.remove(u' ').remove(QChar(0xA0));
    if (s.isEmpty())
        return u"0"_s;
    static const QRegularExpression number(u"^([0-9]+)(?:[,.]([0-9]{1,2}))?$"_s);
    const QRegularExpressionMatch m = number.match(s);
    if (!m.hasMatch())
        return s;
    return QString::number(m.captured(1).toLongLong() * 100 +
                           (m.captured(2) + u"00"_s).left(2).toLongLong());
}

// State names per code, as the report writes them.
std::map<QString, QString> plainStates(const QString& oldText, const QString& newText) {
    std::map<QString, PlainAct> fresh;
    for (auto& [code, act] : plainActs(newText))
        fresh.emplace(code, act);
    std::map<QString, QString> states;
    for (const auto& [code, old] : plainActs(oldText)) {
        const auto it = fresh.find(code);
        if (it == fresh.end()) {
            states[code] = u"Supprimé"_s;
            continue;
        }
        bool tariff = false;
        bool conditions = old.modifiers != it->second.modifiers;
        QList<Row> rows = it->second.rows;
        for (const Row& row : old.rows) {
            qsizetype match = -1;
            for (qsizetype i = 0; i < rows.size() && match < 0; ++i)
                if (rows[i].key == row.key)
                    match = i;
            if (match < 0) {
                tariff = true;
                continue;
            }
            const Row other = rows.takeAt(match);
            for (int s = 0; s < 2; ++s)
                tariff |= amount(row.sectors[s]) != amount(other.sectors[s]);
            conditions |= row.conditions != other.conditions || row.modifiers != other.modifiers;
        }
        tariff |= !rows.isEmpty();
        QStringList names;
        if (tariff)
            names << u"Tarif modifié"_s;
        if (conditions)
            names << u"Conditions modifiées"_s;
        if (old.label != it->second.label)
            names << u"Libellé modifié"_s;
        if (old.notes != it->second.notes)
            names << u"Notes modifiées"_s;
        states[code] = names.isEmpty() ? u"Inchangé"_s : names.join(u", "_s);
    }
    return states;
}

std::map<QString, QString> reportStates(const QByteArray& oldText, const QByteArray& newText) {
    const compare::Report report =
        compare::compareLists({oldText.constData(), size_t(oldText.size())},
                              {oldText.constData(), size_t(oldText.size())},
                              {newText.constData(), size_t(newText.size())});
    std::map<QString, QString> states;
    for (const compare::ActComparison& act : report.acts)
        if (!(act.state & compare::NewAct))
            states[cp1252::decode(act.code.data(), qsizetype(act.code.size()))] =
                compare::stateText(act.state);
    return states;
}

QMap<QString, int> countStates(const std::map<QString, QString>& states) {
    QMap<QString, int> counts;
    for (const auto& [code, state] : states)
        for (const QString& name : state.split(u", "_s))
            ++counts[name];
    return counts;
}

QString decoded(const QByteArray& bytes) {
    return cp1252::decode(bytes.constData(), bytes.size());
}

} // namespace

class TestFixtureReading : public QObject {
    Q_OBJECT

private slots:
    void oldListAgainstEdition78();
    void edition78AgainstItselfWithOneActChanged();
};

void TestFixtureReading::oldListAgainstEdition78() {
    const QByteArray old = textload::normalizeText(testsupport::readExample("GYNECO.TXT"));
    const QByteArray fresh = textload::normalizeText(testsupport::readExample("CCAM.TXT"));
    const std::map<QString, QString> plain = plainStates(decoded(old), decoded(fresh));
    QCOMPARE(plain.size(), size_t(206));
    const QMap<QString, int> counts = countStates(plain);
    QCOMPARE(counts.value(u"Tarif modifié"_s), 144);
    QCOMPARE(counts.value(u"Conditions modifiées"_s), 109);
    QCOMPARE(counts.value(u"Inchangé"_s), 53);
    QCOMPARE(counts.value(u"Notes modifiées"_s), 1);
    QCOMPARE(counts.value(u"Supprimé"_s) + counts.value(u"Libellé modifié"_s), 0);
    // Act by act, the report says the same.
    QVERIFY(reportStates(old, fresh) == plain);
}

void TestFixtureReading::edition78AgainstItselfWithOneActChanged() {
    // The whole edition 78 as the old list, with modifier 3 taken off JKQE001's list by hand:
    // one act changed, every other of its 8242 acts (14 with a quoted code cell) unchanged.
    const QByteArray fresh = textload::normalizeText(testsupport::readExample("CCAM.TXT"));
    QByteArray old = fresh;
    const QByteArray before = "\r\n[A, F, P, S, U, 7, 3]\t\tanesth\xE9sie\t4\t0\t56,94";
    QVERIFY(old.count(before) == 1);
    old.replace(before, "\r\n[A, F, P, S, U, 7]\t\tanesth\xE9sie\t4\t0\t56,94");
    const std::map<QString, QString> plain = plainStates(decoded(old), decoded(fresh));
    QCOMPARE(plain.size(), size_t(8242));
    const QMap<QString, int> counts = countStates(plain);
    QCOMPARE(counts.value(u"Inchangé"_s), 8241);
    QCOMPARE(plain.at(u"JKQE001"_s), u"Conditions modifiées"_s);
    QVERIFY(reportStates(old, fresh) == plain);
}

QTEST_GUILESS_MAIN(TestFixtureReading)
#include "tst_fixturereading.moc"
