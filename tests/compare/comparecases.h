#pragma once

// What the comparison's tests share: hand-made texts compared as the report window compares
// them (the old list as loaded and as the pane holds it), and the report written out act by act.

#include "compare/comparison.h"
#include "compare/reporttable.h"
#include "testsupport.h"
#include "text/cp1252.h"
#include "text/textload.h"

#include <QStringList>

namespace comparecases {

using namespace Qt::StringLiterals;

inline QByteArray cp(const QString& text) {
    return cp1252::encodeLossy(text);
}

inline std::string_view view(const QByteArray& bytes) {
    return {bytes.constData(), size_t(bytes.size())};
}

inline QByteArray readExample(const char* name) {
    return textload::normalizeText(testsupport::readExample(name));
}

// The old list as the pane holds it once loaded: the same text as its file, with LF breaks.
inline QByteArray asPaneList(const QByteArray& loaded) {
    QByteArray current = loaded;
    current.replace("\r\n", "\n");
    return current;
}

inline compare::Report compareTexts(const QString& oldList, const QString& newText) {
    static QByteArray loaded, current, fresh; // the report's acts point into the texts
    loaded = cp(oldList);
    current = asPaneList(loaded);
    fresh = cp(newText);
    return compare::compareLists(view(loaded), view(current), view(fresh));
}

// One item per act: "CODE | state | other changes of its first row".
inline QStringList describe(const compare::Report& report) {
    QStringList out;
    for (const compare::ActComparison& act : report.acts) {
        const compare::RowComparison* first = act.rows.empty() ? nullptr : &act.rows.front();
        out << cp1252::decode(act.code.data(), qsizetype(act.code.size())) + u" | "_s +
                   compare::stateText(act.state) + u" | "_s +
                   testsupport::nbspShown(compare::otherChangesText(act, first));
    }
    return out;
}

// The display cells of one table line, from the old tariffs to the state.
inline QString displayCells(const compare::Report& report, const compare::TableLine& line) {
    QStringList cells;
    for (int c = compare::OldSector1Column; c <= compare::StateColumn; ++c)
        cells << compare::cellText(report, line, compare::Column(c), compare::CellStyle::Display);
    return testsupport::nbspShown(cells.join(u'|'));
}

inline const QString kJKQJ001 =
    u"JKQJ001\t\tHystérosonographie\t1\t0\t69,72\t69,72\t\t\t2\tADE\r\n"_s;
inline const QString kJKQE001 =
    u"JKQE001\t\tHystéroscopie avec curetage de la cavité de "
    u"l'utérus\t1\t0\t85,81\t76,11\t\t\t1\tATM\r\n"
    u"[A, F, P, S, U, 7]\t\tanesthésie\t4\t0\t56,08\t56,08\t\t\t1\tADA\r\n"
    u"\t\t(GELE001)\t\t\t\t\t\t\t\t\r\n"_s;
inline const QString kJKQE002 = u"JKQE002\t\tHystéroscopie\t1\t0\t69,20\t66,48\t\t\t2\tATM\r\n"
                                u"[F, P, S, U]\t\t(ZZLP025)\t\t\t\t\t\t\t\t\r\n"_s;

} // namespace comparecases
