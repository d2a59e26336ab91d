// The act index and the act's card on lines cut from the real exports (examples/CCAM.TXT is
// version 78, examples/GYNECO.TXT version 67), line breaks as the pane has them.

#include "ccam/actcard.h"
#include "ccam/actindex.h"
#include "testsupport.h"
#include "text/cp1252.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A row of the export is cells parted by tabs. An act's row has eleven: code, an empty cell,
// label, activity, phase, two tariffs, two empty cells, then the figure and the letters the card
// shows as "Exonération TM" and "Regroupement". The title fills the first cell alone.
const QString kTitle78 = u"CNAM - CCAM version 78 applicable 01/02/2025\t\t\t\t\t\t\t\t\t\t\r\n"_s;
// This edition writes "applicable au" where version 78 writes "applicable". The cards expect both
// without "au" and without the leading "CNAM - ".
const QString kTitle67 =
    u"CNAM - CCAM version 67 applicable au 26/04/2021\t\t\t\t\t\t\t\t\t\t\r\n"_s;
const QString kEmptyRow = u"\t\t\t\t\t\t\t\t\t\t\r\n"_s;
const QString kChapter8 = u"8\t\tAPPAREIL URINAIRE ET GÉNITAL\t\t\t\t\t\t\t\t\r\n"_s;
const QString kSection801 =
    u"8.01\t\tACTES DIAGNOSTIQUES SUR L'APPAREIL URINAIRE ET GÉNITAL\t\t\t\t\t\t\t\t\r\n"_s;
const QString kHeading080107 = u"08.01.07\t\tPonction, biopsie et prélèvements de l'appareil "
                               u"urinaire et génital\t\t\t\t\t\t\t\t\r\n"_s;
// The second row has an empty code cell, so it is a note of the heading above it and not a heading
// of its own.
const QString kHeading08010704 =
    u"08.01.07.04\t\tPonction, biopsie et prélèvement de l'appareil génital féminin\t\t\t\t\t\t\t\t"
    u"\r\n"
    u"\t\tFacturation : les actes du sous paragraphe 08.01.07.04 Ponction, biopsie et prélèvement "
    u"de l'appareil génital féminin ne peuvent pas être facturés ensemble\t\t\t\t\t\t\t\t\r\n"_s;
const QString kJMHA001 = u"JMHA001\t\tBiopsie de la vulve\t1\t0\t25,45\t18,79\t\t\t2\tADC\r\n"
                         u"\t\t(ZZLP025)\t\t\t\t\t\t\t\t\r\n"_s;
const QString kJKHD001 = u"JKHD001\t\tPrélèvement cervicovaginal\t1\t0\t12,73\t9,80\t\t\t2\tATM\r\n"
                         u"\t\tPrélèvement cervico-utérin\t\t\t\t\t\t\t\t\r\n"_s;
const QString kHeading080108 =
    u"08.01.08\t\tExploration chirurgicale de l'appareil urinaire et génital\t\t\t\t\t\t\t\t\r\n"_s;
// The act with the most kinds of row: a modifier list in the code cell of its second row, a quoted
// note with bare \n inside the cell, a second tariff row (activity 4) after the notes, and one
// more note after that.
const QString kJFQC001 =
    u"JFQC001\t\tExploration de l'espace rétropéritonéal et de son contenu, par "
    u"rétropéritonéoscopie [Rétropéritonéoscopie "
    u"exploratrice]\t1\t0\t339,56\t252,93\t\t\t1\tADC\r\n"
    u"[A, F, J, K, T, P, S, U, O, 7, 3]\t\t\"Avec ou sans : \n- biopsie et/ou prélèvement \n"
    u"- section d'adhérences péritonéales\"\t\t\t\t\t\t\t\t\r\n"
    u"\t\tÀ l'exclusion de : biopsie du rein, par cœlioscopie ou par rétropéritonéoscopie "
    u"(JAHC001)\t\t\t\t\t\t\t\t\r\n"
    u"\t\tanesthésie\t4\t0\t125,56\t125,56\t\t\t1\tADA\r\n"
    u"\t\t(GELE001)\t\t\t\t\t\t\t\t\r\n"_s;
const QString kChapter1 =
    u"1\t\tSYSTÈME NERVEUX CENTRAL, PÉRIPHÉRIQUE ET AUTONOME\t\t\t\t\t\t\t\t\r\n"_s;
// 1.06 has no exact double, and written with 17 significant digits it comes out as
// 1.0600000000000001. The card has to show 1.06 again.
const QString kSection106 = u"1.0600000000000001\t\tACTES THÉRAPEUTIQUES SUR LE SYSTÈME NERVEUX "
                            u"AUTONOME\t\t\t\t\t\t\t\t\r\n"_s;
const QString kHeading010601 =
    u"01.06.01\t\tInfiltration thérapeutique du système nerveux autonome\t\t\t\t\t\t\t\t\r\n"_s;
const QString kAJLH019 = u"AJLH019\t\tInfiltration thérapeutique du ganglion ptérygopalatin, avec "
                         u"guidage radiologique\t1\t0\t28,80\t28,80\t\t\t1\tATM\r\n"_s;
// A code cell quoted with line breaks inside (14 acts of edition 78).
const QString kDGKA268 =
    u"\"DGKA268\n\n\"\t\tRemplacement de l'aorte thoracique ascendante et de l'aorte horizontale, "
    u"avec montage en trompe d'éléphant renforcé, sans remplacement de la valve aortique, sans "
    u"réimplantation des artères coronaires, par thoracotomie avec CEC\t1\t0\t2451,00\t2451,00\t\t"
    u"\t1\tADC\r\n"
    u"[A, F, J, K, T, P, S, U, O]\t\tInclut la réimplantation en palette ou séparée des troncs "
    u"supra aortiques\t\t\t\t\t\t\t\t\r\n"
    u"\t\tanesthésie\t4\t0\t1019,00\t1019,00\t\t\t1\tADA\r\n"
    u"\t\tcirculation extracorporelle [CEC]\t5\t0\t313,50\t313,50\t\t\t1\tATM\r\n"_s;
// Version 67 of the sample old list: an extract, with no heading.
const QString kJKQJ001v67 = u"JKQJ001\t\tHystérosonographie\t1\t0\t69,72\t69,72\t\t\t2\tADE"_s;
const QString kJKHD001v67 =
    u"JKHD001\t\tPrélèvement cervicovaginal\t1\t0\t12,46\t9,64\t\t\t2\tATM\r\n"_s;

const QString kPlace080107 =
    u"8 APPAREIL URINAIRE ET GÉNITAL › 8.01 ACTES DIAGNOSTIQUES SUR L'APPAREIL URINAIRE ET GÉNITAL "
    u"› 08.01.07 Ponction, biopsie et prélèvements de l'appareil urinaire et génital"_s;
const QString kEdition78 = u"CCAM version 78 applicable 01/02/2025"_s;

// Windows-1252 takes one byte a character, so a position found in the QString is also the byte
// offset in the encoded text. cards() relies on this when it places the caret.
QByteArray cp(const QString& text) {
    return cp1252::encodeLossy(text);
}

// The view owns nothing: the QByteArray must outlive it and whatever is built on it. The tests
// therefore keep the bytes in a named variable declared before the index.
std::string_view view(const QByteArray& bytes) {
    return {bytes.constData(), std::size_t(bytes.size())};
}

// complete() reads what the constructor's first part left over, so the callers can ask about any
// position without calling advance() themselves.
ccam::ActIndex wholeIndex(std::string_view text) {
    ccam::ActIndex index(text);
    index.complete();
    return index;
}

} // namespace

// Qt Test runs each test function once per row of the table that its _data namesake fills. Most
// tests follow one path: encode a text to bytes, index it to the end, ask for the card at an
// offset and compare its plain text. Text and index are handed to cardAt separately and must
// belong together, since the index's offsets point into that text.
class TestActCard : public QObject {
    Q_OBJECT

private slots:
    // Over 60 lines: one table, a row per case, each card spelled out whole as the user reads it.
    void cards_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caret"); // the caret stands on this text's first character
        // The whole plain text expected, where "~" stands for a no-break space (U+00A0), as
        // testsupport::nbspShown writes it.
        QTest::addColumn<QString>("card");
        const QString urinary = kTitle78 + kChapter8 + kSection801 + kHeading080107 +
                                kHeading08010704 + kEmptyRow + kJMHA001 + kJKHD001 + kEmptyRow +
                                kHeading080108 + kEmptyRow + kJFQC001;
        // No tariff row of this act but its first exists, so the table has no "Ligne" column. That
        // column comes with a further tariff row that has a text of its own, such as "anesthésie".
        QTest::newRow("an act's tariff, conditions and note, under four headings")
            << urinary << u"JMHA001"_s
            << u"JMHA001 Biopsie de la vulve\n"
               u"Activité, phase\tSecteur 1\tHors secteur 1\n"
               u"Activité 1, phase 0\t25,45~€\t18,79~€\n"
               u"Activité 1 — Exonération TM~: 2~; Regroupement~: ADC\n"
               u"(ZZLP025)\n"_s +
                   kPlace080107 +
                   u" › 08.01.07.04 Ponction, biopsie et prélèvement de l'appareil génital "
                   u"féminin\n"_s +
                   kEdition78 + u'\n';
        // The caret stands at the very start of a row whose code cell is empty, so the act has to
        // be found from the rows above it.
        QTest::newRow("on a note of an act, and the empty row that ends it: the act")
            << urinary << u"\t\tPrélèvement cervico-utérin"_s
            << u"JKHD001 Prélèvement cervicovaginal\n"
               u"Activité, phase\tSecteur 1\tHors secteur 1\n"
               u"Activité 1, phase 0\t12,73~€\t9,80~€\n"
               u"Activité 1 — Exonération TM~: 2~; Regroupement~: ATM\n"
               u"Prélèvement cervico-utérin\n"_s +
                   kPlace080107 +
                   u" › 08.01.07.04 Ponction, biopsie et prélèvement de l'appareil génital "
                   u"féminin\n"_s +
                   kEdition78 + u'\n';
        // The caret is on the act's last row, yet the card is that of the whole act. Tariff rows
        // are gathered into one table although notes stand between them in the text, conditions
        // are grouped by activity, and the quoted note loses its quotes and the blanks before its
        // line breaks.
        QTest::newRow("a modifier list ahead of a note over three lines, the anaesthesia row")
            << urinary << u"(GELE001)"_s
            << u"JFQC001 Exploration de l'espace rétropéritonéal et de son contenu, par "
               u"rétropéritonéoscopie [Rétropéritonéoscopie exploratrice]\n"
               u"Activité, phase\tSecteur 1\tHors secteur 1\tLigne\n"
               u"Activité 1, phase 0\t339,56~€\t252,93~€\n"
               u"Activité 4, phase 0\t125,56~€\t125,56~€\tanesthésie\n"
               u"Activité 1 — Modificateurs~: A, F, J, K, T, P, S, U, O, 7, 3~; Exonération TM~: "
               u"1~; Regroupement~: ADC\n"
               u"Activité 4 — Exonération TM~: 1~; Regroupement~: ADA\n"
               u"Avec ou sans :\n- biopsie et/ou prélèvement\n- section d'adhérences "
               u"péritonéales\n"
               u"À l'exclusion de : biopsie du rein, par cœlioscopie ou par rétropéritonéoscopie "
               u"(JAHC001)\n"
               u"(GELE001)\n"
               u"8 APPAREIL URINAIRE ET GÉNITAL › 8.01 ACTES DIAGNOSTIQUES SUR L'APPAREIL "
               u"URINAIRE ET GÉNITAL › 08.01.08 Exploration chirurgicale de l'appareil urinaire "
               u"et génital\n"_s +
                   kEdition78 + u'\n';
        // The caret is in the heading's note row, past its two tabs. With no act there, the card
        // has neither a title line nor a table: it begins with the place.
        QTest::newRow("on a heading: the headings it is under, itself the last, its notes")
            << urinary << u"Facturation : les actes"_s
            << kPlace080107 +
                   u" › 08.01.07.04 Ponction, biopsie et prélèvement de l'appareil génital "
                   u"féminin\n"
                   u"Facturation : les actes du sous paragraphe 08.01.07.04 Ponction, biopsie et "
                   u"prélèvement de l'appareil génital féminin ne peuvent pas être facturés "
                   u"ensemble\n"_s +
                   kEdition78 + u'\n';
        // A numbered heading reads the same however a spreadsheet wrote it: as text, as a raw
        // number, as a number shown in French.
        for (const QString& number : {u"1.06"_s, u"1.0600000000000001"_s, u"1,06"_s}) {
            // A fresh copy for each spelling, since replace() changes the string in place. For the
            // raw number it swaps the text for itself.
            QString section = kSection106;
            section.replace(u"1.0600000000000001"_s, number);
            QTest::addRow("a heading written %s", qPrintable(number))
                << kTitle78 + kChapter1 + section + kEmptyRow + kHeading010601 + kEmptyRow +
                       kAJLH019
                << u"AJLH019"_s
                << u"AJLH019 Infiltration thérapeutique du ganglion ptérygopalatin, avec guidage "
                   u"radiologique\n"
                   u"Activité, phase\tSecteur 1\tHors secteur 1\n"
                   u"Activité 1, phase 0\t28,80~€\t28,80~€\n"
                   u"Activité 1 — Exonération TM~: 1~; Regroupement~: ATM\n"
                   u"1 SYSTÈME NERVEUX CENTRAL, PÉRIPHÉRIQUE ET AUTONOME › 1.06 ACTES "
                   u"THÉRAPEUTIQUES "
                   u"SUR LE SYSTÈME NERVEUX AUTONOME › 01.06.01 Infiltration thérapeutique du "
                   u"système "
                   u"nerveux autonome\n"_s +
                       kEdition78 + u'\n';
        }
        // The caret is on the \n that ends the cell's empty second line, so a line inside the
        // quotes must still count as part of the act. The text has no heading, hence no place line
        // between the note and the edition.
        QTest::newRow("a quoted code cell with line breaks inside, on its second line")
            << kTitle78 + kDGKA268 + kJMHA001 << u"\n\"\t\tRemplacement"_s
            << u"DGKA268 Remplacement de l'aorte thoracique ascendante et de l'aorte horizontale, "
               u"avec montage en trompe d'éléphant renforcé, sans remplacement de la valve "
               u"aortique, sans réimplantation des artères coronaires, par thoracotomie avec CEC\n"
               u"Activité, phase\tSecteur 1\tHors secteur 1\tLigne\n"
               u"Activité 1, phase 0\t2451,00~€\t2451,00~€\n"
               u"Activité 4, phase 0\t1019,00~€\t1019,00~€\tanesthésie\n"
               u"Activité 5, phase 0\t313,50~€\t313,50~€\tcirculation extracorporelle [CEC]\n"
               u"Activité 1 — Modificateurs~: A, F, J, K, T, P, S, U, O~; Exonération TM~: 1~; "
               u"Regroupement~: ADC\n"
               u"Activité 4 — Exonération TM~: 1~; Regroupement~: ADA\n"
               u"Activité 5 — Exonération TM~: 1~; Regroupement~: ATM\n"
               u"Inclut la réimplantation en palette ou séparée des troncs supra aortiques\n"_s +
                   kEdition78 + u'\n';
        // JKQJ001 ends at the end of the text instead of at a line break, and its last cell, ADE,
        // must still be read whole.
        QTest::newRow("an extract without headings, its last act without a final line break")
            << kTitle67 + kJKHD001v67 + kJKQJ001v67 << u"69,72\t69,72"_s
            << u"JKQJ001 Hystérosonographie\n"
               u"Activité, phase\tSecteur 1\tHors secteur 1\n"
               u"Activité 1, phase 0\t69,72~€\t69,72~€\n"
               u"Activité 1 — Exonération TM~: 2~; Regroupement~: ADE\n"
               u"CCAM version 67 applicable 26/04/2021\n"_s;
        // The first run of three tabs is in the title row's own empty cells, so the caret stands
        // there, ahead of any act.
        QTest::newRow("before the first act or heading: the edition alone")
            << kTitle78 + kEmptyRow + kJMHA001 << u"\t\t\t"_s << kEdition78 + u'\n';
        QTest::newRow("a text that is no CCAM export: nothing")
            << u"Liste de courses\r\nPain\tLait\r\n12,50\r\n"_s << u"Lait"_s << QString();
    }
    void cards() {
        QFETCH(QString, text);
        QFETCH(QString, caret);
        QFETCH(QString, card);
        const QByteArray bytes = cp(text);
        const ccam::ActIndex index = wholeIndex(view(bytes));
        // The caret's text must occur in the row's text: indexOf gives -1 otherwise, which would
        // turn into a huge offset. Where it occurs more than once, the first place counts.
        const auto pos = std::size_t(text.indexOf(caret));
        QCOMPARE(testsupport::nbspShown(actcard::cardAt(view(bytes), index, pos).plainText()),
                 card);
    }

    // A label or a note of megabytes (a broken file) is cut short, and so are a thousand notes.
    void longCellsCut() {
        // The label alone is 3,000,000 characters, of which the card may keep 2000 and an
        // ellipsis.
        QByteArray act = cp(kTitle78) + "JKHD001\t\t" + QByteArray(3'000'000, 'x') +
                         "\t1\t0\t12,73\t9,80\t\t\t2\tATM\r\n";
        // Together with the long one after the loop these make 1001 notes. The card shows 60, Note
        // 0 to Note 59, and reports the other 1001 - 60 = 941.
        for (int i = 0; i < 1000; ++i)
            act += "\t\tNote " + QByteArray::number(i) + "\t\t\t\t\t\t\t\t\r\n";
        act += "\t\t" + QByteArray(1'000'000, 'y') + "\r\n";
        const ccam::ActIndex index = wholeIndex(view(act));
        // The title row is under 100 bytes, so offset 200 falls inside the long label.
        const actcard::Card card = actcard::cardAt(view(act), index, 200);
        QCOMPARE(card.lines.front().text, u"JKHD001 "_s + QString(2000, u'x') + u'…');
        QVERIFY(card.plainText().size() < 10'000);
        QVERIFY(card.plainText().contains(u"\nNote 59\n… et 941 autres lignes\n"_s));
        QVERIFY(!card.plainText().contains(u"\nNote 60\n"_s));
    }

    // On the real export: each tariff row's own text, the modifiers' meanings from the appendix
    // at the export's end, and the appendix's rows as modifiers (not chapters, not each other's
    // notes).
    void cardsOfTheExport_data() {
        QTest::addColumn<QString>("caret");     // a text the caret is put on (its first line)
        QTest::addColumn<QStringList>("lines"); // lines the card holds, in order
        QTest::addColumn<QString>("absent");    // a text it must not hold
        // Two phases of one activity are told apart by each row's own text in the "Ligne" column.
        QTest::newRow("phases named (DEQA001)")
            << u"DEQA001\t"_s
            << QStringList{u"Activité, phase\tSecteur 1\tHors secteur 1\tLigne"_s,
                           u"Activité 1, phase 1\t56,53~€\t56,53~€\tPhase 1 : implantation sous "
                           u"cutanée du dispositif"_s,
                           u"Activité 1, phase 2\t28,27~€\t28,27~€\tPhase 2 : ablation du "
                           u"dispositif"_s}
            << u"Sens des modificateurs"_s;
        // Without tariffs the two cells stay empty but keep their tabs, so "anesthésie" still
        // stands in the fourth column. An empty third value means that nothing is checked for
        // absence.
        QTest::newRow("anaesthesia named among phases (HHQD900)")
            << u"HHQD900\t"_s << QStringList{u"Activité 4, phase 1\t\t\tanesthésie"_s} << QString();
        // The meanings follow the order in which the act names its modifiers (A, 7, 3), not that
        // of the alphabet, and the long ones are cut with an ellipsis.
        QTest::newRow("the meanings of the modifiers named (BHNL001)")
            << u"BHNL001\t"_s
            << QStringList{u"Modificateurs~: A, 7, 3"_s,
                           u"Sens des modificateurs~: A (Réalisation d'une anesthésie générale ou "
                           u"locorégionale chez un patient…), 7 (Majoration pour présence "
                           u"permanente du médecin anesthésiste durant…), 3 (Majoration pour les "
                           u"actes d'anesthésie réalisés par les anesthésistes…)"_s}
            << QString();
        // A lone number in the code cell looks like a chapter's. Here it must give a modifier's
        // card, with "Cas" heading the first column and the place under chapter 19.
        QTest::newRow("a modifier of the appendix, its note its own (7)")
            << u"7\t\tMajoration pour présence"_s
            << QStringList{u"Modificateur 7 Majoration pour présence permanente du médecin "
                           u"anesthésiste durant toute l'intervention"_s,
                           u"Cas\tSecteur 1\tHors secteur 1"_s, u"Modificateur 7\t+6%\t+6%"_s,
                           u"19 ADAPTATIONS POUR LA CCAM TRANSITOIRE › 19.03 MODIFICATEURS › "
                           u"19.03.04 Autres "
                           u"modificateurs"_s}
            << u"Par dérogation"_s;
        // The row for level 4 must not take in the text of level 3, which belongs to another
        // modifier.
        QTest::newRow("the appendix's last row (W)")
            << u"W\t\tModificateur numérique pour radiothérapie, niveau 4"_s
            << QStringList{u"Modificateur W Modificateur numérique pour radiothérapie, niveau 4"_s,
                           u"Modificateur W\t+400%\t+400%"_s}
            << u"niveau 3"_s;
        // The blank after the letter is part of the cell, and the row must still be read as a
        // modifier with a table of its own.
        QTest::newRow("a modifier written with a trailing blank (N)")
            << u"N \t\tMajoration"_s << QStringList{u"Cas\tSecteur 1\tHors secteur 1"_s}
            << u"Modificateur 9"_s;
    }
    void cardsOfTheExport() {
        QFETCH(QString, caret);
        QFETCH(QStringList, lines);
        QFETCH(QString, absent);
        // Static, so the export is read and indexed once and not for each row of the table. The
        // bytes come first because the index looks into them: statics of a function are destroyed
        // in reverse order, so the index goes before its text.
        static const QByteArray bytes = testsupport::readExample("CCAM.TXT");
        static const ccam::ActIndex index = wholeIndex(view(bytes));
        // The leading "\n" ties the match to the start of a line, so a code cited within a note is
        // not taken for the act. The + 1 below steps over that line break onto the caret's text.
        const qsizetype at = bytes.indexOf("\n" + cp(caret));
        QVERIFY(at > 0);
        const QString card = testsupport::nbspShown(
            actcard::cardAt(view(bytes), index, std::size_t(at + 1)).plainText());
        // Holds the position just after the line break before the last line found. The next search
        // begins at that break, so a line that stands earlier in the card is not found and the
        // order is checked too.
        qsizetype from = 0;
        for (const QString& line : lines) {
            const qsizetype found =
                card.indexOf(u'\n' + line + u'\n', std::max<qsizetype>(from - 1, 0));
            // The card's first line has no break before it, so the search above misses it and
            // startsWith must find it, as with "Modificateur 7 Majoration…". After that from is 1
            // and the next search starts at 0 again.
            QVERIFY2(found >= 0 || (from == 0 && card.startsWith(line + u'\n')),
                     qPrintable(line + u"\n---\n"_s + card));
            from = std::max(found, qsizetype(0)) + 1;
        }
        if (!absent.isEmpty())
            QVERIFY2(!card.contains(absent), qPrintable(card));
    }

    // An act of 100,000 tariff rows and notes (a hostile file): the card shows the first of each
    // and says how many it left out.
    void hostileActCapped() {
        // The accents are written as Windows-1252 bytes, E9 for é and E8 for è. A hex escape runs
        // on while hex digits follow, and the "l" and "v" after these end it.
        QByteArray act =
            cp(kTitle78) + "JKHD001\t\tPr\xE9l\xE8vement\t1\t0\t12,73\t9,80\t\t\t2\tATM\r\n";
        // Starts at 1 because the act's own row is phase 0. That makes 100,000 tariff rows in all,
        // each with its number as its phase and in its label.
        for (int i = 1; i < 100'000; ++i)
            act += "\t\tLigne " + QByteArray::number(i) + "\t1\t" + QByteArray::number(i) +
                   "\t1,00\t1,00\t\t\t2\tATM\r\n";
        for (int i = 0; i < 1000; ++i)
            act += "\t\tNote " + QByteArray::number(i) + "\r\n";
        const ccam::ActIndex index = wholeIndex(view(act));
        const actcard::Card card = actcard::cardAt(view(act), index, 200);
        const QString text = card.plainText();
        // 40 tariff rows and 60 notes are 100 lines, which leaves fewer than twenty for the title,
        // the conditions, the edition and the counts of what was left out.
        QVERIFY(card.lines.size() < 120);
        QVERIFY(text.contains(u"\nActivité 1, phase 39\t1,00\u00A0€\t1,00\u00A0€\tLigne 39\n"_s));
        QVERIFY(!text.contains(u"\tLigne 40\n"_s));
        // 100,000 - 40 = 99,960 rows are left out. On failure the message quotes the first 4000
        // characters at most.
        QVERIFY2(text.contains(u"\n… et 99960 autres lignes\n"_s), qPrintable(text.left(4000)));
        QVERIFY(text.contains(u"\nNote 59\n… et 940 autres lignes\n"_s));
    }

    // The old list's tariffs beside the new ones, the old edition named (or the list's name).
    void oldTariffs_data() {
        QTest::addColumn<QString>("oldList");
        QTest::addColumn<QString>("named");
        QTest::newRow("a list naming its edition")
            << kTitle67 + kJKHD001v67 + kJKQJ001v67 << u"CCAM version 67 applicable 26/04/2021"_s;
        // Without a title row the list's acts must still be found, since the old tariffs are
        // expected for this row too. Just the name shown changes.
        QTest::newRow("a list without its title row: its file") << kJKHD001v67 << u"GYNECO.TXT"_s;
    }
    void oldTariffs() {
        QFETCH(QString, oldList);
        QFETCH(QString, named);
        const QByteArray bytes = cp(kTitle78 + kJMHA001 + kJKHD001);
        const QByteArray oldBytes = cp(oldList);
        const ccam::ActIndex index = wholeIndex(view(bytes));
        const ccam::ActIndex oldIndex = wholeIndex(view(oldBytes));
        // It holds a view of the old bytes and a pointer to the old index, so both must live as
        // long as it is used. The name is the fallback for a list that gives no edition.
        const actcard::OldList old{view(oldBytes), &oldIndex, u"GYNECO.TXT"_s};
        // Puts the caret on the first place the code occurs, which is the act's own row: neither
        // of the two acts cites the other.
        const auto at = [&](const char* code) {
            return testsupport::nbspShown(
                actcard::cardAt(view(bytes), index, std::size_t(bytes.indexOf(code)), &old)
                    .plainText());
        };
        const QString jkhd = at("JKHD001");
        // Each tariff is paired with the old one of the same column: 12,73 with 12,46 and 9,80
        // with 9,64.
        QVERIFY2(jkhd.contains(u"Activité 1, phase 0\t12,73~€ (avant~: 12,46~€)\t9,80~€ (avant~: "
                               u"9,64~€)\n"_s),
                 qPrintable(jkhd));
        QVERIFY2(jkhd.endsWith(kEdition78 + u"~; avant~: "_s + named + u'\n'), qPrintable(jkhd));
        // An act the list does not hold: no old tariff, no old edition.
        const QString jmha = at("JMHA001");
        // One search for the word covers both tariffs and edition, as neither the label nor the
        // note of JMHA001 contains it.
        QVERIFY2(!jmha.contains(u"avant"_s), qPrintable(jmha));
    }

    // The codes a note cites, as whole words only.
    void citedCodes_data() {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QList<qsizetype>>("starts");
        // A code is seven characters and ", " two, so the starts are 1, 1 + 9 = 10 and 10 + 9 =
        // 19.
        QTest::newRow("a list in brackets")
            << u"(AALF002, AAQP004, YYYY062)"_s << QStringList{"AALF002", "AAQP004", "YYYY062"}
            << QList<qsizetype>{1, 10, 19};
        // Starts count characters of the QString, not bytes: "utérus (" is eight of them, with é
        // as one.
        QTest::newRow("after a label")
            << u"utérus (JKQX015)"_s << QStringList{"JKQX015"} << QList<qsizetype>{8};
        // In turn: a letter before the code, a digit after it, a digit too few, small letters, and
        // two letters with five digits instead of four with three.
        QTest::newRow("not inside a longer word or number")
            << u"XJKQX015 JKQX0150 JKQX01 jkqx015 AB12345"_s << QStringList{} << QList<qsizetype>{};
    }
    void citedCodes() {
        QFETCH(QString, note);
        QFETCH(QStringList, codes);
        QFETCH(QList<qsizetype>, starts);
        QStringList foundCodes;
        QList<qsizetype> foundStarts;
        for (const actcard::Link& link : actcard::citedCodes(note)) {
            foundCodes << link.code;
            foundStarts << link.start;
            // Start and length must cut exactly the code out of the note, with no bracket or comma
            // beside it.
            QCOMPARE(note.mid(link.start, link.length), link.code);
        }
        QCOMPARE(foundCodes, codes);
        QCOMPARE(foundStarts, starts);
    }

    // Made a part at a time, as the window makes it between its events, the index of the real
    // export is the reader's own index of the whole text, each act and heading in its place.
    void indexInParts_data() {
        QTest::addColumn<int>("part");
        // The smallest part possible puts a boundary between parts at as many places as it can, so
        // a unit that spans several parts must still come out whole.
        QTest::newRow("parts of 1 byte (two lines at a time at least)") << 1;
        QTest::newRow("parts of 10,000 bytes") << 10000;
    }
    void indexInParts() {
        QFETCH(int, part);
        const QByteArray bytes = testsupport::crLfLineEnds(testsupport::readExample("CCAM.TXT"));
        const std::string_view text = view(bytes);
        ccam::ActIndex index(text, std::size_t(part));
        // advance() gives true once the index is finished. While it gives false, some text must
        // still be unread, and this check ends the test if that does not hold.
        while (!index.advance(std::size_t(part)))
            QVERIFY(index.readUpTo() < text.size());
        const ccam::TextIndex whole = ccam::indexText(text);
        QCOMPARE(index.unitCount(),
                 whole.acts.size() + whole.headings.size() + whole.modifiers.size());
        // The appendix at the export's end: its rows are modifiers, not chapters.
        QCOMPARE(whole.modifiers.size(), std::size_t(30));
        for (const auto* list : {&whole.acts, &whole.headings, &whole.modifiers})
            for (const ccam::ActBlock& b : *list) {
                // A block's end is one past its last byte, so end - 1 is the last position that
                // still belongs to it. The next unit may start one byte further on, which makes
                // this the place where a wrong boundary would show.
                const std::optional<ccam::ActIndex::Unit> unit = index.unitAt(b.end - 1);
                QVERIFY(unit);
                QCOMPARE(unit->block.start, b.start);
                QCOMPARE(unit->block.end, b.end);
                QCOMPARE(unit->block.codeOffset, b.codeOffset);
                // The list a block comes from tells its kind, so comparing the pointers gives the
                // flags expected. For an act both are false.
                QCOMPARE(unit->heading, list == &whole.headings);
                QCOMPARE(unit->modifier, list == &whole.modifiers);
            }
        const std::optional<ccam::ActIndex::Unit> act = index.findAct("JKQX015");
        QVERIFY(act);
        QCOMPARE(ccam::blockCode(text, act->block), std::string_view("JKQX015"));
        QStringList above;
        // headingsAbove takes the act's place among the index's units, not an offset in the text,
        // and gives the outermost heading first.
        for (const ccam::ActIndex::Unit& h : index.headingsAbove(act->index))
            above << QString::fromStdString(
                ccam::headingNumberShown(ccam::readHeading(text, h.block).number));
        // The extra brackets keep the commas of the list from being taken as separate arguments of
        // the macro.
        QCOMPARE(above, (QStringList{"8", "8.01", "08.01.09", "08.01.09.01"}));
    }

    // A text that is no export is given up after its first part, however long it is.
    void noExportReadNoFurther() {
        // Four megabytes of rows that have tabs and prices like an export's but no title, act or
        // heading.
        QByteArray bytes;
        while (bytes.size() < 4 * 1024 * 1024)
            bytes += "Liste de courses\tPain\tLait 12,50\r\n";
        ccam::ActIndex index(view(bytes));
        // True here means that there is nothing more to do, not that the text was read to its end:
        // the next checks want it given up within 128 KB, with no units.
        QVERIFY(index.advance(1));
        QVERIFY(!index.isExport());
        QVERIFY(index.readUpTo() < 128 * 1024);
        QCOMPARE(index.unitCount(), std::size_t(0));
    }
};

// The guiless main starts no GUI application, which is enough because the cards are compared as
// plain text.
QTEST_GUILESS_MAIN(TestActCard)
#include "tst_actcard.moc"
