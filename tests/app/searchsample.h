#pragma once

// What the window's search tests share: a small nomenclature (acts, notes citing codes, case and
// word variants, a line far wider than the pane, filler past the view), an old list, and the
// ways a search is started.

#include "windowbench.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

using namespace windowtest;

namespace searchtest {

// A small nomenclature: acts, notes that cite codes (twice on one line), the case and word
// variants of "colpo", a line far wider than the pane with a code at its end, and enough
// filler for the end of the text to lie out of view.
inline QStringList nomenclatureLines() {
    QStringList l = {
        QStringLiteral("CNAM - CCAM version 78 applicable au 01/02/2025\t\t\t"),
        QStringLiteral("Code\t\tTexte\tActivité\tPhase\tTarif"),
        QStringLiteral("JKHD001\t\tPrélèvement cervicovaginal\t1\t0\t12,46"),
        QStringLiteral("JLQE002\t\tColposcopie avec biopsie\t1\t0\t45,00"),
        QStringLiteral("\t\tComprend : colposcopie et test à l’acide acétique (JKHD001, JKHD001)"),
        QStringLiteral("JLQE003\t\tExamen dit colpo simple\t1\t0\t12,46"),
        QStringLiteral("JKQE002\t\tHystéroscopie\t1\t0\t69,20"),
        QStringLiteral("\t\tCode aaaa de remplissage"),
        QStringLiteral("\t\tCumul") + QStringLiteral(" avec un acte de remplissage").repeated(20) +
            QStringLiteral(" (JKHA077)"),
    };
    for (int i = 0; i < 150; ++i)
        l << QStringLiteral("\t\tLigne de remplissage %1\t\t\t").arg(i);
    l << QStringLiteral("\t\tNote\u00A0: l’acte JKHD001 n’est pas cumulable");
    l << QStringLiteral("JKQE001\t\tHystéroscopie avec curetage\t1\t0\t85,81");
    return l;
}

// The file ends with a line break unless `finalBreak` is false.
inline QByteArray nomenclature(bool finalBreak = true) {
    QByteArray fileBytes = crLfFile(nomenclatureLines());
    if (!finalBreak)
        fileBytes.chop(2);
    return fileBytes;
}

inline QByteArray oldList() {
    return crLfFile({QStringLiteral("JKHD001\t\tPrélèvement cervicovaginal"),
                     QStringLiteral("JKQE002\t\tHystéroscopie")});
}

enum class Trigger {
    EnterInBox,
    EnterInList,
    EnterInCheckBox,
    CtrlFInBox,
    CtrlFInList,
    CtrlFInPane,
    Button,
    Menu
};

} // namespace searchtest
