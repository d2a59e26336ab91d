#include "initext.h"

#include <QString>
#include <QStringDecoder>

namespace {

constexpr QByteArrayView finDeLigne = "\r\n";
constexpr QByteArrayView marqueUtf8 = "\xEF\xBB\xBF";

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool isAscii(QByteArrayView texte) {
    for (char c : texte) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Names are in the system's encoding, as the file's values: UTF-8 on Unix systems, the ANSI code
// page on Windows. Invalid UTF-8 would decode to U+FFFD and make different names look equal.
std::optional<QString> decodeStrict(QByteArrayView texte) {
    QStringDecoder decodeur(QStringDecoder::System, QStringDecoder::Flag::Stateless |
                                                        QStringDecoder::Flag::ConvertInitialBom);
    QString resultat = decodeur(texte);
    if (decodeur.hasError())
        return std::nullopt;
    return resultat;
}

// One line of the text: its content is [debut, fin), its line end [fin, suivante).
struct Line {
    qsizetype debut;
    qsizetype fin;
    qsizetype suivante;
};

enum class Kind { Other, Section, Entry };

struct Parsed {
    Kind genre = Kind::Other;
    QByteArrayView nom;    // section name or key, trimmed
    QByteArrayView valeur; // trimmed
    qsizetype egal = -1;   // offset of the first '=' in the line
};

Parsed parseLine(QByteArrayView ligne) {
    Parsed analyse;
    const QByteArrayView net = ligne.trimmed();
    if (net.isEmpty() || net.front() == ';')
        return analyse;
    if (net.front() == '[') {
        const qsizetype fermante = net.lastIndexOf(']');
        if (fermante > 0) {
            analyse.genre = Kind::Section;
            analyse.nom = net.sliced(1, fermante - 1).trimmed();
            return analyse;
        }
    }
    const qsizetype egal = ligne.indexOf('=');
    if (egal < 0)
        return analyse;
    analyse.genre = Kind::Entry;
    analyse.egal = egal;
    analyse.nom = ligne.first(egal).trimmed();
    analyse.valeur = ligne.sliced(egal + 1).trimmed();
    return analyse;
}

// Calls `f(ligne)` for each line in order until it returns false.
template <typename F> void forEachLine(QByteArrayView contenu, F&& f) {
    qsizetype debut = contenu.startsWith(marqueUtf8) ? marqueUtf8.size() : 0;
    const qsizetype taille = contenu.size();
    while (debut < taille) {
        qsizetype fin = debut;
        while (fin < taille && contenu[fin] != '\r' && contenu[fin] != '\n')
            ++fin;
        qsizetype suivante = fin;
        if (suivante < taille) {
            if (contenu[suivante] == '\r' && suivante + 1 < taille && contenu[suivante + 1] == '\n')
                suivante += 2;
            else
                suivante += 1;
        }
        if (!f(Line{debut, fin, suivante}))
            return;
        debut = suivante;
    }
}

// Where the entry stands, or where its section does.
struct Location {
    std::optional<Line> section;
    std::optional<Line> entree;
    qsizetype egal = -1;
    Line derniere{}; // the section's last entry, or its section line when it has none
};

Location locate(QByteArrayView contenu, QByteArrayView section, QByteArrayView cle) {
    Location emplacement;
    const QByteArrayView cleNette = cle.trimmed();
    forEachLine(contenu, [&](const Line& ligne) {
        const Parsed analyse = parseLine(contenu.sliced(ligne.debut, ligne.fin - ligne.debut));
        if (analyse.genre == Kind::Section) {
            if (emplacement.section)
                return false; // the section ends here
            if (iniNamesEqual(analyse.nom, section)) {
                emplacement.section = ligne;
                emplacement.derniere = ligne;
            }
        } else if (analyse.genre == Kind::Entry && emplacement.section) {
            emplacement.derniere = ligne;
            if (iniNamesEqual(analyse.nom, cleNette)) {
                emplacement.entree = ligne;
                emplacement.egal = analyse.egal;
                return false;
            }
        }
        return true;
    });
    return emplacement;
}

bool lacksLineEnd(QByteArrayView texte) {
    return !texte.contains('\r') && !texte.contains('\n');
}

} // namespace

bool iniNamesEqual(QByteArrayView a, QByteArrayView b) {
    a = a.trimmed();
    b = b.trimmed();
    if (a.size() == b.size()) {
        bool egaux = true;
        for (qsizetype i = 0; i < a.size() && egaux; ++i)
            egaux = asciiLower(a[i]) == asciiLower(b[i]);
        if (egaux)
            return true;
    }
    if (isAscii(a) && isAscii(b))
        return false;
    const std::optional<QString> ua = decodeStrict(a);
    const std::optional<QString> ub = decodeStrict(b);
    return ua && ub && ua->compare(*ub, Qt::CaseInsensitive) == 0;
}

bool iniEntryValid(QByteArrayView section, QByteArrayView cle, QByteArrayView valeur) {
    if (!lacksLineEnd(section) || !lacksLineEnd(cle) || !lacksLineEnd(valeur))
        return false;
    // A key that reads as a comment, a section line or another key would never be found again.
    const QByteArrayView cleNette = cle.trimmed();
    return !cleNette.isEmpty() && !cleNette.contains('=') && cleNette.front() != '[' &&
           cleNette.front() != ';';
}

std::optional<QByteArray> iniRead(const QByteArray& contenu, const QByteArray& section,
                                  const QByteArray& cle) {
    if (!iniEntryValid(section, cle, {}))
        return std::nullopt;
    const Location emplacement = locate(contenu, section, cle);
    if (!emplacement.entree)
        return std::nullopt;
    const Line& ligne = *emplacement.entree;
    return parseLine(QByteArrayView(contenu).sliced(ligne.debut, ligne.fin - ligne.debut))
        .valeur.toByteArray();
}

std::optional<QByteArray> iniWrite(const QByteArray& contenu, const QByteArray& section,
                                   const QByteArray& cle, const QByteArray& valeur) {
    if (!iniEntryValid(section, cle, valeur))
        return std::nullopt;
    const QByteArrayView texte(contenu);
    const Location emplacement = locate(texte, section, cle);
    QByteArray resultat;
    resultat.reserve(contenu.size() + section.size() + cle.size() + valeur.size() + 8);

    if (emplacement.entree) {
        // Everything up to the '=' stays, key spelling and indentation included.
        const Line& ligne = *emplacement.entree;
        resultat.append(texte.first(ligne.debut + emplacement.egal + 1));
        resultat.append(valeur);
        resultat.append(finDeLigne);
        resultat.append(texte.sliced(ligne.suivante));
        return resultat;
    }

    if (emplacement.section) {
        const Line& apres = emplacement.derniere;
        resultat.append(texte.first(apres.suivante));
        if (apres.suivante == apres.fin) // the last line of the text, without its end
            resultat.append(finDeLigne);
        resultat.append(cle);
        resultat.append('=');
        resultat.append(valeur);
        resultat.append(finDeLigne);
        resultat.append(texte.sliced(apres.suivante));
        return resultat;
    }

    resultat.append(contenu);
    const bool rienQueLaMarque = texte.isEmpty() || texte == marqueUtf8;
    if (!rienQueLaMarque && !resultat.endsWith('\n') && !resultat.endsWith('\r'))
        resultat.append(finDeLigne);
    resultat.append('[');
    resultat.append(section);
    resultat.append(']');
    resultat.append(finDeLigne);
    resultat.append(cle);
    resultat.append('=');
    resultat.append(valeur);
    resultat.append(finDeLigne);
    return resultat;
}
