// The settings file's text rules: parse, write one entry with iniWrite, parse again. Checked
// against a reference that holds the text as a list of lines and reads each line by the rules
// of the store:
//  - the written entry reads back as the value written, without blanks at either end, and
//    through LireINI on a real file also capped at 2047 characters;
//  - every other entry reads as before;
//  - the new text is the old one with the entry's line rewritten in place, or with new lines
//    put in: every other line, understood or not, is unchanged byte for byte;
//  - iniRead and iniEntryValid agree with the reference.
//
// Input: [0] flags, then section 0xFF key 0xFF value 0xFF, then the file's text.

#include "FonctionsINI.h"
#include "initext.h"
#include "reference.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

constexpr char kSeparator = '\xFF';
const QByteArray kBom("\xEF\xBB\xBF");

struct Line {
    QByteArray texte; // without its line end
    QByteArray fin;   // "\r\n", "\r", "\n", or empty for a last line without one
    bool operator==(const Line&) const = default;
};

struct IniText {
    QByteArray marque; // a UTF-8 byte-order mark before the first line, kept as it was
    QList<Line> lignes;
};

IniText toLines(const QByteArray& c) {
    IniText t;
    qsizetype i = 0;
    if (c.startsWith(kBom)) {
        t.marque = kBom;
        i = kBom.size();
    }
    while (i < c.size()) {
        Line l;
        qsizetype fin = i;
        while (fin < c.size() && c[fin] != '\r' && c[fin] != '\n')
            ++fin;
        l.texte = c.mid(i, fin - i);
        i = fin;
        if (i < c.size()) {
            const bool crlf = c[i] == '\r' && i + 1 < c.size() && c[i + 1] == '\n';
            l.fin = c.mid(i, crlf ? 2 : 1);
            i += l.fin.size();
        }
        t.lignes.append(l);
    }
    return t;
}

QByteArray toBytes(const IniText& t) {
    QByteArray c = t.marque;
    for (const Line& l : t.lignes)
        c += l.texte + l.fin;
    return c;
}

QByteArray trimBlanks(const QByteArray& s) {
    qsizetype debut = 0;
    qsizetype fin = s.size();
    while (debut < fin && reference::isBlank(s[debut]))
        ++debut;
    while (fin > debut && reference::isBlank(s[fin - 1]))
        --fin;
    return s.mid(debut, fin - debut);
}

QByteArray asciiLower(QByteArray s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return s;
}

// UTF-8 to text, every character kept (a leading U+FEFF too: it is part of a name or value).
QString fromUtf8Bytes(const QByteArray& octets) {
    QStringDecoder decodeur(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                      QStringDecoder::Flag::ConvertInitialBom);
    return decodeur(octets);
}

// Names compare without regard to letter case: ASCII letters always, other letters when both
// names are well-formed UTF-8.
bool sameNames(const QByteArray& a, const QByteArray& b) {
    const QByteArray x = trimBlanks(a);
    const QByteArray y = trimBlanks(b);
    if (asciiLower(x) == asciiLower(y))
        return true;
    if (!reference::decodeUtf8(x) || !reference::decodeUtf8(y))
        return false;
    return fromUtf8Bytes(x).compare(fromUtf8Bytes(y), Qt::CaseInsensitive) == 0;
}

enum class Kind { Other, Section, Entry };

struct Meaning {
    Kind genre = Kind::Other;
    QByteArray nom;
    QByteArray valeur;
};

Meaning meaningOf(const QByteArray& ligne) {
    const QByteArray net = trimBlanks(ligne);
    if (net.isEmpty() || net[0] == ';')
        return {};
    if (net[0] == '[' && net.contains(']'))
        return {Kind::Section, trimBlanks(net.mid(1, net.lastIndexOf(']') - 1)), {}};
    const qsizetype egal = ligne.indexOf('=');
    if (egal < 0)
        return {};
    return {Kind::Entry, trimBlanks(ligne.left(egal)), trimBlanks(ligne.mid(egal + 1))};
}

// The first section of that name counts, and in it the first entry of that key.
std::optional<QByteArray> valueOf(const IniText& t, const QByteArray& section,
                                  const QByteArray& cle) {
    bool dedans = false;
    for (const Line& l : t.lignes) {
        const Meaning s = meaningOf(l.texte);
        if (s.genre == Kind::Section) {
            if (dedans)
                return std::nullopt;
            dedans = sameNames(s.nom, section);
        } else if (s.genre == Kind::Entry && dedans && sameNames(s.nom, cle)) {
            return s.valeur;
        }
    }
    return std::nullopt;
}

// One spelling for all the names sameNames takes as equal.
QByteArray canonicalName(const QByteArray& nom) {
    const QByteArray net = trimBlanks(nom);
    if (reference::decodeUtf8(net))
        return "U" + fromUtf8Bytes(net).toCaseFolded().toUtf8();
    return "B" + asciiLower(net);
}

// Every entry that a read finds, by section and key: the first section of a name, and in it
// the first entry of a key.
QHash<QByteArray, QByteArray> entriesOf(const IniText& t) {
    QHash<QByteArray, QByteArray> vues;
    QSet<QByteArray> sections;
    QByteArray courante;
    bool lisible = false;
    for (const Line& l : t.lignes) {
        const Meaning s = meaningOf(l.texte);
        if (s.genre == Kind::Section) {
            courante = canonicalName(s.nom);
            lisible = !sections.contains(courante);
            sections.insert(courante);
        } else if (s.genre == Kind::Entry && lisible) {
            const QByteArray cle = courante + '\0' + canonicalName(s.nom);
            if (!vues.contains(cle))
                vues.insert(cle, s.valeur);
        }
    }
    return vues;
}

bool noLineBreak(const QByteArray& s) {
    return !s.contains('\r') && !s.contains('\n');
}

// An entry that the store can write and find again.
bool entryValid(const QByteArray& section, const QByteArray& cle, const QByteArray& valeur) {
    const QByteArray net = trimBlanks(cle);
    return noLineBreak(section) && noLineBreak(cle) && noLineBreak(valeur) && !net.isEmpty() &&
           !net.contains('=') && net[0] != '[' && net[0] != ';';
}

// The value LireINI gives for the value bytes: decoded, then at most 2047 characters.
QString valueRead(const QByteArray& octets) {
    // Not QString::fromUcs4: it takes a leading U+FEFF for a byte-order mark and drops it.
    const QList<uint> points = fromUtf8Bytes(octets).toUcs4();
    QString texte;
    for (qsizetype i = 0; i < points.size() && i < 2047; ++i)
        texte += QChar::fromUcs4(char32_t(points[i]));
    return texte;
}

QList<QByteArray> fieldsOf(const QByteArray& entree) {
    QList<QByteArray> c;
    qsizetype debut = 0;
    for (int i = 0; i < 3; ++i) {
        const qsizetype fin = entree.indexOf(kSeparator, debut);
        if (fin < 0) {
            c.append(entree.mid(debut));
            debut = entree.size();
            continue;
        }
        c.append(entree.mid(debut, fin - debut));
        debut = fin + 1;
    }
    c.append(entree.mid(debut));
    return c;
}

} // namespace

namespace {

// Reading agrees with the reference, for the key to write and for the entries present.
void checkReads(const QByteArray& contenu, const IniText& avant, const QByteArray& section,
                const QByteArray& cle, const QByteArray& detail) {
    CHECK_DETAIL(iniRead(contenu, section, cle) ==
                     (entryValid(section, cle, {}) ? valueOf(avant, section, cle) : std::nullopt),
                 detail);
    QByteArray sectionCourante;
    int vues = 0;
    for (const Line& l : avant.lignes) {
        const Meaning s = meaningOf(l.texte);
        if (s.genre == Kind::Section)
            sectionCourante = s.nom;
        else if (s.genre == Kind::Entry && entryValid(sectionCourante, s.nom, {}) && ++vues <= 16)
            CHECK_DETAIL(iniRead(contenu, sectionCourante, s.nom) ==
                             valueOf(avant, sectionCourante, s.nom),
                         detail);
    }
}

// Line by line: the same lines, but for the entry rewritten or the lines put in.
void checkLineChanges(const IniText& avant, const IniText& apres, const QByteArray& section,
                      const QByteArray& cle, const QByteArray& valeur,
                      const QByteArray& detailApres) {
    CHECK_DETAIL(apres.marque == avant.marque, detailApres);
    const QList<Line>& a = avant.lignes;
    const QList<Line>& b = apres.lignes;
    qsizetype prefixe = 0;
    while (prefixe < a.size() && prefixe < b.size() && a[prefixe] == b[prefixe])
        ++prefixe;
    qsizetype suffixe = 0;
    while (suffixe < a.size() - prefixe && suffixe < b.size() - prefixe &&
           a[a.size() - 1 - suffixe] == b[b.size() - 1 - suffixe])
        ++suffixe;
    const QList<Line> retires = a.mid(prefixe, a.size() - prefixe - suffixe);
    const QList<Line> mis = b.mid(prefixe, b.size() - prefixe - suffixe);
    if (retires.isEmpty() && mis.isEmpty()) {
        // Nothing changed: the entry already held exactly that text.
        CHECK_DETAIL(valueOf(avant, section, cle) == trimBlanks(valeur), detailApres);
    } else if (retires.size() == 1 && mis.size() == 1) {
        // Rewritten in place: the line was the entry, and what stands before '=' stays.
        const Line& ancienne = retires.front();
        const Meaning s = meaningOf(ancienne.texte);
        CHECK_DETAIL(s.genre == Kind::Entry && sameNames(s.nom, cle), detailApres);
        const qsizetype egal = ancienne.texte.indexOf('=');
        CHECK_DETAIL(mis[0].texte.startsWith(ancienne.texte.left(egal + 1)), detailApres);
        CHECK_DETAIL(mis[0].fin == ancienne.fin || mis[0].fin == "\r\n", detailApres);
    } else {
        // Put in: the entry, after a new section line when the section was missing. A last
        // line that had no line end gets one first.
        CHECK_DETAIL(retires.size() <= 1, detailApres);
        qsizetype premiere = 0;
        if (retires.size() == 1) {
            const Line& derniere = retires.front();
            CHECK_DETAIL(derniere.fin.isEmpty() && prefixe + 1 == a.size(), detailApres);
            CHECK_DETAIL(!mis.isEmpty() && mis[0] == (Line{derniere.texte, "\r\n"}), detailApres);
            premiere = 1;
        }
        bool sectionPresente = false;
        for (const Line& l : a) {
            const Meaning s = meaningOf(l.texte);
            sectionPresente |= s.genre == Kind::Section && sameNames(s.nom, section);
        }
        const QList<Line> ajoutees = mis.mid(premiere);
        CHECK_DETAIL(ajoutees.size() == (sectionPresente ? 1 : 2), detailApres);
        if (!sectionPresente) {
            const Meaning s = meaningOf(ajoutees[0].texte);
            CHECK_DETAIL(s.genre == Kind::Section && sameNames(s.nom, section), detailApres);
        }
        const Meaning e = meaningOf(ajoutees.back().texte);
        CHECK_DETAIL(e.genre == Kind::Entry && sameNames(e.nom, cle) &&
                         e.valeur == trimBlanks(valeur),
                     detailApres);
        for (const Line& l : ajoutees)
            CHECK_DETAIL(l.fin == "\r\n", detailApres);
    }
}

// Through a real file, LireINI caps the value; names are texts, so only UTF-8 ones.
void checkThroughFile(const QByteArray& ecrit, const QByteArray& section, const QByteArray& cle,
                      const QByteArray& valeur, const QByteArray& detailApres) {
    if (reference::decodeUtf8(section) && reference::decodeUtf8(cle)) {
        const QString chemin = reference::workFile(QStringLiteral("reglages.INI"));
        QFile f(chemin);
        CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        CHECK(f.write(ecrit) == ecrit.size());
        f.close();
        const QString lu = FonctionsINI::LireINI(fromUtf8Bytes(section), fromUtf8Bytes(cle),
                                                 QStringLiteral("\x01"), chemin);
        CHECK_DETAIL(lu == valueRead(trimBlanks(valeur)), detailApres);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const unsigned drapeaux = data[0];
    const QList<QByteArray> c =
        fieldsOf(QByteArray(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)));
    const QByteArray &section = c[0], &cle = c[1], &valeur = c[2], &contenu = c[3];
    const QByteArray detail = "section " + section.toHex() + " cle " + cle.toHex() + " valeur " +
                              valeur.toHex() + " contenu " + contenu.toHex();

    const IniText avant = toLines(contenu);
    CHECK(toBytes(avant) == contenu);

    checkReads(contenu, avant, section, cle, detail);

    const bool valide = entryValid(section, cle, valeur);
    CHECK_DETAIL(iniEntryValid(section, cle, valeur) == valide, detail);
    const std::optional<QByteArray> ecrit = iniWrite(contenu, section, cle, valeur);
    CHECK_DETAIL(ecrit.has_value() == valide, detail);
    if (!ecrit)
        return 0;
    const IniText apres = toLines(*ecrit);
    const QByteArray detailApres = detail + "\n  apres " + ecrit->toHex();

    // The entry reads back, by the reference and by iniRead.
    CHECK_DETAIL(valueOf(apres, section, cle) == trimBlanks(valeur), detailApres);
    CHECK_DETAIL(iniRead(*ecrit, section, cle) == trimBlanks(valeur), detailApres);

    // Every other entry reads as before.
    QHash<QByteArray, QByteArray> attendues = entriesOf(avant);
    attendues.insert(canonicalName(section) + '\0' + canonicalName(cle), trimBlanks(valeur));
    CHECK_DETAIL(entriesOf(apres) == attendues, detailApres);

    checkLineChanges(avant, apres, section, cle, valeur, detailApres);

    if (drapeaux & 1)
        checkThroughFile(*ecrit, section, cle, valeur, detailApres);
    return 0;
}
