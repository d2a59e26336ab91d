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

constexpr char kSeparateur = '\xFF';
const QByteArray kMarque("\xEF\xBB\xBF");

struct Ligne {
    QByteArray texte; // without its line end
    QByteArray fin;   // "\r\n", "\r", "\n", or empty for a last line without one
    bool operator==(const Ligne&) const = default;
};

struct Texte {
    QByteArray marque; // a UTF-8 byte-order mark before the first line, kept as it was
    QList<Ligne> lignes;
};

Texte enLignes(const QByteArray& c) {
    Texte t;
    qsizetype i = 0;
    if (c.startsWith(kMarque)) {
        t.marque = kMarque;
        i = kMarque.size();
    }
    while (i < c.size()) {
        Ligne l;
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

QByteArray enTexte(const Texte& t) {
    QByteArray c = t.marque;
    for (const Ligne& l : t.lignes)
        c += l.texte + l.fin;
    return c;
}

bool blanc(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n';
}

QByteArray sansBlancs(const QByteArray& s) {
    qsizetype debut = 0;
    qsizetype fin = s.size();
    while (debut < fin && blanc(s[debut]))
        ++debut;
    while (fin > debut && blanc(s[fin - 1]))
        --fin;
    return s.mid(debut, fin - debut);
}

QByteArray minusculesAscii(QByteArray s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return s;
}

// UTF-8 to text, every character kept (a leading U+FEFF too: it is part of a name or value).
QString depuisUtf8(const QByteArray& octets) {
    QStringDecoder decodeur(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                      QStringDecoder::Flag::ConvertInitialBom);
    return decodeur(octets);
}

// Names compare without regard to letter case: ASCII letters always, other letters when both
// names are well-formed UTF-8.
bool memesNoms(const QByteArray& a, const QByteArray& b) {
    const QByteArray x = sansBlancs(a);
    const QByteArray y = sansBlancs(b);
    if (minusculesAscii(x) == minusculesAscii(y))
        return true;
    if (!reference::decoderUtf8(x) || !reference::decoderUtf8(y))
        return false;
    return depuisUtf8(x).compare(depuisUtf8(y), Qt::CaseInsensitive) == 0;
}

enum class Genre { Autre, Section, Entree };

struct Sens {
    Genre genre = Genre::Autre;
    QByteArray nom;
    QByteArray valeur;
};

Sens lire(const QByteArray& ligne) {
    const QByteArray net = sansBlancs(ligne);
    if (net.isEmpty() || net[0] == ';')
        return {};
    if (net[0] == '[' && net.contains(']'))
        return {Genre::Section, sansBlancs(net.mid(1, net.lastIndexOf(']') - 1)), {}};
    const qsizetype egal = ligne.indexOf('=');
    if (egal < 0)
        return {};
    return {Genre::Entree, sansBlancs(ligne.left(egal)), sansBlancs(ligne.mid(egal + 1))};
}

// The first section of that name counts, and in it the first entry of that key.
std::optional<QByteArray> valeurDe(const Texte& t, const QByteArray& section,
                                   const QByteArray& cle) {
    bool dedans = false;
    for (const Ligne& l : t.lignes) {
        const Sens s = lire(l.texte);
        if (s.genre == Genre::Section) {
            if (dedans)
                return std::nullopt;
            dedans = memesNoms(s.nom, section);
        } else if (s.genre == Genre::Entree && dedans && memesNoms(s.nom, cle)) {
            return s.valeur;
        }
    }
    return std::nullopt;
}

// One spelling for all the names memesNoms takes as equal.
QByteArray nomCanonique(const QByteArray& nom) {
    const QByteArray net = sansBlancs(nom);
    if (reference::decoderUtf8(net))
        return "U" + depuisUtf8(net).toCaseFolded().toUtf8();
    return "B" + minusculesAscii(net);
}

// Every entry that a read finds, by section and key: the first section of a name, and in it
// the first entry of a key.
QHash<QByteArray, QByteArray> entrees(const Texte& t) {
    QHash<QByteArray, QByteArray> vues;
    QSet<QByteArray> sections;
    QByteArray courante;
    bool lisible = false;
    for (const Ligne& l : t.lignes) {
        const Sens s = lire(l.texte);
        if (s.genre == Genre::Section) {
            courante = nomCanonique(s.nom);
            lisible = !sections.contains(courante);
            sections.insert(courante);
        } else if (s.genre == Genre::Entree && lisible) {
            const QByteArray cle = courante + '\0' + nomCanonique(s.nom);
            if (!vues.contains(cle))
                vues.insert(cle, s.valeur);
        }
    }
    return vues;
}

bool sansSaut(const QByteArray& s) {
    return !s.contains('\r') && !s.contains('\n');
}

// An entry that the store can write and find again.
bool entreeValide(const QByteArray& section, const QByteArray& cle, const QByteArray& valeur) {
    const QByteArray net = sansBlancs(cle);
    return sansSaut(section) && sansSaut(cle) && sansSaut(valeur) && !net.isEmpty() &&
           !net.contains('=') && net[0] != '[' && net[0] != ';';
}

// The value LireINI gives for the value bytes: decoded, then at most 2047 characters.
QString valeurLue(const QByteArray& octets) {
    // Not QString::fromUcs4: it takes a leading U+FEFF for a byte-order mark and drops it.
    const QList<uint> points = depuisUtf8(octets).toUcs4();
    QString texte;
    for (qsizetype i = 0; i < points.size() && i < 2047; ++i)
        texte += QChar::fromUcs4(char32_t(points[i]));
    return texte;
}

QString fichierDeTravail() {
    static QTemporaryDir dossier;
    return dossier.filePath(QStringLiteral("reglages.INI"));
}

QList<QByteArray> champs(const QByteArray& entree) {
    QList<QByteArray> c;
    qsizetype debut = 0;
    for (int i = 0; i < 3; ++i) {
        const qsizetype fin = entree.indexOf(kSeparateur, debut);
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const unsigned drapeaux = data[0];
    const QList<QByteArray> c =
        champs(QByteArray(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1)));
    const QByteArray &section = c[0], &cle = c[1], &valeur = c[2], &contenu = c[3];
    const QByteArray detail = "section " + section.toHex() + " cle " + cle.toHex() + " valeur " +
                              valeur.toHex() + " contenu " + contenu.toHex();

    const Texte avant = enLignes(contenu);
    VERIFIER(enTexte(avant) == contenu);

    // Reading agrees with the reference, for the key to write and for the entries present.
    VERIFIER_DETAIL(
        iniRead(contenu, section, cle) ==
            (entreeValide(section, cle, {}) ? valeurDe(avant, section, cle) : std::nullopt),
        detail);
    QByteArray sectionCourante;
    int vues = 0;
    for (const Ligne& l : avant.lignes) {
        const Sens s = lire(l.texte);
        if (s.genre == Genre::Section)
            sectionCourante = s.nom;
        else if (s.genre == Genre::Entree && entreeValide(sectionCourante, s.nom, {}) &&
                 ++vues <= 16)
            VERIFIER_DETAIL(iniRead(contenu, sectionCourante, s.nom) ==
                                valeurDe(avant, sectionCourante, s.nom),
                            detail);
    }

    const bool valide = entreeValide(section, cle, valeur);
    VERIFIER_DETAIL(iniEntryValid(section, cle, valeur) == valide, detail);
    const std::optional<QByteArray> ecrit = iniWrite(contenu, section, cle, valeur);
    VERIFIER_DETAIL(ecrit.has_value() == valide, detail);
    if (!ecrit)
        return 0;
    const Texte apres = enLignes(*ecrit);
    const QByteArray detailApres = detail + "\n  apres " + ecrit->toHex();

    // The entry reads back, by the reference and by iniRead.
    VERIFIER_DETAIL(valeurDe(apres, section, cle) == sansBlancs(valeur), detailApres);
    VERIFIER_DETAIL(iniRead(*ecrit, section, cle) == sansBlancs(valeur), detailApres);

    // Every other entry reads as before.
    QHash<QByteArray, QByteArray> attendues = entrees(avant);
    attendues.insert(nomCanonique(section) + '\0' + nomCanonique(cle), sansBlancs(valeur));
    VERIFIER_DETAIL(entrees(apres) == attendues, detailApres);

    // Line by line: the same lines, but for the entry rewritten or the lines put in.
    VERIFIER_DETAIL(apres.marque == avant.marque, detailApres);
    const QList<Ligne>& a = avant.lignes;
    const QList<Ligne>& b = apres.lignes;
    qsizetype prefixe = 0;
    while (prefixe < a.size() && prefixe < b.size() && a[prefixe] == b[prefixe])
        ++prefixe;
    qsizetype suffixe = 0;
    while (suffixe < a.size() - prefixe && suffixe < b.size() - prefixe &&
           a[a.size() - 1 - suffixe] == b[b.size() - 1 - suffixe])
        ++suffixe;
    const QList<Ligne> retires = a.mid(prefixe, a.size() - prefixe - suffixe);
    const QList<Ligne> mis = b.mid(prefixe, b.size() - prefixe - suffixe);
    if (retires.isEmpty() && mis.isEmpty()) {
        // Nothing changed: the entry already held exactly that text.
        VERIFIER_DETAIL(valeurDe(avant, section, cle) == sansBlancs(valeur), detailApres);
    } else if (retires.size() == 1 && mis.size() == 1) {
        // Rewritten in place: the line was the entry, and what stands before '=' stays.
        const Ligne& ancienne = retires.front();
        const Sens s = lire(ancienne.texte);
        VERIFIER_DETAIL(s.genre == Genre::Entree && memesNoms(s.nom, cle), detailApres);
        const qsizetype egal = ancienne.texte.indexOf('=');
        VERIFIER_DETAIL(mis[0].texte.startsWith(ancienne.texte.left(egal + 1)), detailApres);
        VERIFIER_DETAIL(mis[0].fin == ancienne.fin || mis[0].fin == "\r\n", detailApres);
    } else {
        // Put in: the entry, after a new section line when the section was missing. A last
        // line that had no line end gets one first.
        VERIFIER_DETAIL(retires.size() <= 1, detailApres);
        qsizetype premiere = 0;
        if (retires.size() == 1) {
            const Ligne& derniere = retires.front();
            VERIFIER_DETAIL(derniere.fin.isEmpty() && prefixe + 1 == a.size(), detailApres);
            VERIFIER_DETAIL(!mis.isEmpty() && mis[0] == (Ligne{derniere.texte, "\r\n"}),
                            detailApres);
            premiere = 1;
        }
        bool sectionPresente = false;
        for (const Ligne& l : a) {
            const Sens s = lire(l.texte);
            sectionPresente |= s.genre == Genre::Section && memesNoms(s.nom, section);
        }
        const QList<Ligne> ajoutees = mis.mid(premiere);
        VERIFIER_DETAIL(ajoutees.size() == (sectionPresente ? 1 : 2), detailApres);
        if (!sectionPresente) {
            const Sens s = lire(ajoutees[0].texte);
            VERIFIER_DETAIL(s.genre == Genre::Section && memesNoms(s.nom, section), detailApres);
        }
        const Sens e = lire(ajoutees.back().texte);
        VERIFIER_DETAIL(e.genre == Genre::Entree && memesNoms(e.nom, cle) &&
                            e.valeur == sansBlancs(valeur),
                        detailApres);
        for (const Ligne& l : ajoutees)
            VERIFIER_DETAIL(l.fin == "\r\n", detailApres);
    }

    // Through a real file, LireINI caps the value; names are texts, so only UTF-8 ones.
    if ((drapeaux & 1) && reference::decoderUtf8(section) && reference::decoderUtf8(cle)) {
        const QString chemin = fichierDeTravail();
        QFile f(chemin);
        VERIFIER(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        VERIFIER(f.write(*ecrit) == ecrit->size());
        f.close();
        const QString lu = FonctionsINI::LireINI(depuisUtf8(section), depuisUtf8(cle),
                                                 QStringLiteral("\x01"), chemin);
        VERIFIER_DETAIL(lu == valeurLue(sansBlancs(valeur)), detailApres);
    }
    return 0;
}
