/*
 * Reads and changes settings text held in memory, working on byte offsets into the caller's text
 * instead of building a model of it. parcourirLignes cuts the text into lines, analyser classifies
 * each one, and trouver combines the two to locate a section and an entry. iniLire and iniEcrire
 * both check the request with iniEntreeValide and then rely on trouver, so a write lands on the
 * same entry that a read would return. A write copies the untouched text around the one place it
 * changes.
 */
#include "initexte.h"

#include <QString>
#include <QStringDecoder>

namespace {

// Ends the lines iniEcrire writes, whatever line ends the text already uses.
constexpr QByteArrayView finDeLigne = "\r\n";
constexpr QByteArrayView marqueUtf8 = "\xEF\xBB\xBF";

char minusculeAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool estAscii(QByteArrayView texte) {
    for (char c : texte) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Invalid UTF-8 would decode to U+FFFD and make different names look equal.
std::optional<QString> decoderStrict(QByteArrayView texte) {
    // Stateless because each name is decoded whole, with nothing carried over. ConvertInitialBom
    // keeps a leading byte-order mark as a character, so a name that starts with one differs from
    // the same name without it.
    QStringDecoder decodeur(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                      QStringDecoder::Flag::ConvertInitialBom);
    // The decoder works lazily: the conversion to QString runs it, so hasError() means something
    // only after this line.
    QString resultat = decodeur(texte);
    if (decodeur.hasError())
        return std::nullopt;
    return resultat;
}

// One line of the text: its content is [debut, fin), its line end [fin, suivante).
struct Ligne {
    qsizetype debut;
    qsizetype fin;
    qsizetype suivante;
};

enum class Genre { Autre, Section, Entree };

// The views point into the analysed line and are valid only as long as its bytes.
struct Analyse {
    Genre genre = Genre::Autre;
    QByteArrayView nom;    // section name or key, trimmed
    QByteArrayView valeur; // trimmed
    qsizetype egal = -1;   // offset of the first '=' in the line
};

Analyse analyser(QByteArrayView ligne) {
    Analyse analyse;
    const QByteArrayView net = ligne.trimmed();
    if (net.isEmpty() || net.front() == ';')
        return analyse;
    if (net.front() == '[') {
        const qsizetype fermante = net.lastIndexOf(']');
        // Without a ']' the index is -1 and the line may still be an entry: "[a=b" has the key
        // "[a". "[]" is a section with an empty name.
        if (fermante > 0) {
            analyse.genre = Genre::Section;
            analyse.nom = net.sliced(1, fermante - 1).trimmed();
            return analyse;
        }
    }
    // Searched in the untrimmed line, so that the offset counts the indentation and can be added
    // to the line's start.
    const qsizetype egal = ligne.indexOf('=');
    if (egal < 0)
        return analyse;
    analyse.genre = Genre::Entree;
    analyse.egal = egal;
    analyse.nom = ligne.first(egal).trimmed();
    analyse.valeur = ligne.sliced(egal + 1).trimmed();
    return analyse;
}

// Calls `f(ligne)` for each line in order until it returns false.
template <typename F> void parcourirLignes(QByteArrayView contenu, F&& f) {
    // Offsets count from the start of the text, mark included, so callers can slice the text with
    // them directly.
    qsizetype debut = contenu.startsWith(marqueUtf8) ? marqueUtf8.size() : 0;
    const qsizetype taille = contenu.size();
    while (debut < taille) {
        qsizetype fin = debut;
        while (fin < taille && contenu[fin] != '\r' && contenu[fin] != '\n')
            ++fin;
        qsizetype suivante = fin;
        if (suivante < taille) {
            // For "a=1\r\nb" the first line has fin 3 and suivante 5. Taking CR LF as one end
            // avoids an empty line between the two.
            if (contenu[suivante] == '\r' && suivante + 1 < taille && contenu[suivante + 1] == '\n')
                suivante += 2;
            else
                suivante += 1;
        }
        if (!f(Ligne{debut, fin, suivante}))
            return;
        debut = suivante;
    }
}

// Where the entry stands, or where its section does.
struct Emplacement {
    std::optional<Ligne> section;
    std::optional<Ligne> entree;
    qsizetype egal = -1;
    // New entries go after this line, ahead of blank lines or comments that close the section. In
    // "[a]\r\nx=1\r\n\r\n[b]" the insertion offset is 10, right after x=1.
    Ligne derniere{}; // the section's last entry, or its section line when it has none
};

Emplacement trouver(QByteArrayView contenu, QByteArrayView section, QByteArrayView cle) {
    Emplacement emplacement;
    const QByteArrayView cleNette = cle.trimmed();
    parcourirLignes(contenu, [&](const Ligne& ligne) {
        const Analyse analyse = analyser(contenu.sliced(ligne.debut, ligne.fin - ligne.debut));
        if (analyse.genre == Genre::Section) {
            // Stops at any next section line, even one repeating the name, so sections of the same
            // name are never merged.
            if (emplacement.section)
                return false; // the section ends here
            if (iniNomsEgaux(analyse.nom, section)) {
                emplacement.section = ligne;
                emplacement.derniere = ligne;
            }
        } else if (analyse.genre == Genre::Entree && emplacement.section) {
            emplacement.derniere = ligne;
            if (iniNomsEgaux(analyse.nom, cleNette)) {
                emplacement.entree = ligne;
                emplacement.egal = analyse.egal;
                return false;
            }
        }
        return true;
    });
    return emplacement;
}

bool sansFinDeLigne(QByteArrayView texte) {
    return !texte.contains('\r') && !texte.contains('\n');
}

} // namespace

// The byte comparison settles ASCII names and identical bytes, even invalid UTF-8. Otherwise a
// non-ASCII name needs Unicode: "É" and "é" differ in bytes but match once decoded. Unequal sizes
// alone prove nothing there, since case variants can differ in encoded length.
bool iniNomsEgaux(QByteArrayView a, QByteArrayView b) {
    a = a.trimmed();
    b = b.trimmed();
    if (a.size() == b.size()) {
        bool egaux = true;
        for (qsizetype i = 0; i < a.size() && egaux; ++i)
            egaux = minusculeAscii(a[i]) == minusculeAscii(b[i]);
        if (egaux)
            return true;
    }
    if (estAscii(a) && estAscii(b))
        return false;
    const std::optional<QString> ua = decoderStrict(a);
    const std::optional<QString> ub = decoderStrict(b);
    return ua && ub && ua->compare(*ub, Qt::CaseInsensitive) == 0;
}

// A line end in any part would split the entry over several lines. An empty section name or value
// is accepted, an empty key is not.
bool iniEntreeValide(QByteArrayView section, QByteArrayView cle, QByteArrayView valeur) {
    if (!sansFinDeLigne(section) || !sansFinDeLigne(cle) || !sansFinDeLigne(valeur))
        return false;
    // A key that reads as a comment, a section line or another key would never be found again.
    const QByteArrayView cleNette = cle.trimmed();
    // A leading '[' is refused even without ']', because the value may supply it: key "[a" with
    // value "b]" would be written as the section line "[a=b]".
    return !cleNette.isEmpty() && !cleNette.contains('=') && cleNette.front() != '[' &&
           cleNette.front() != ';';
}

std::optional<QByteArray> iniLire(const QByteArray& contenu, const QByteArray& section,
                                  const QByteArray& cle) {
    if (!iniEntreeValide(section, cle, {}))
        return std::nullopt;
    const Emplacement emplacement = trouver(contenu, section, cle);
    if (!emplacement.entree)
        return std::nullopt;
    const Ligne& ligne = *emplacement.entree;
    // toByteArray copies the value, so the result does not depend on the caller's text. An entry
    // with nothing after '=' gives an empty array, distinct from nullopt.
    return analyser(QByteArrayView(contenu).sliced(ligne.debut, ligne.fin - ligne.debut))
        .valeur.toByteArray();
}

std::optional<QByteArray> iniEcrire(const QByteArray& contenu, const QByteArray& section,
                                    const QByteArray& cle, const QByteArray& valeur) {
    if (!iniEntreeValide(section, cle, valeur))
        return std::nullopt;
    const QByteArrayView texte(contenu);
    const Emplacement emplacement = trouver(texte, section, cle);
    QByteArray resultat;
    resultat.reserve(contenu.size() + section.size() + cle.size() + valeur.size() + 8);

    if (emplacement.entree) {
        // Everything up to the '=' stays, key spelling and indentation included.
        const Ligne& ligne = *emplacement.entree;
        // With "  Key = 1" starting at offset 10, egal is 6 and the first 17 bytes are kept, up to
        // and including '='. Blanks after the '=' go with the old value.
        resultat.append(texte.first(ligne.debut + emplacement.egal + 1));
        resultat.append(valeur);
        resultat.append(finDeLigne);
        resultat.append(texte.sliced(ligne.suivante));
        return resultat;
    }

    if (emplacement.section) {
        const Ligne& apres = emplacement.derniere;
        resultat.append(texte.first(apres.suivante));
        // Without this the new key would be glued to the end of that last line.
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
    // An empty text, or one holding just the mark, gets its section line at once, with no blank
    // line before it.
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
