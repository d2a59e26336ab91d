#include "revue.h"

#include "inputrules.h"

#include <algorithm>

namespace revue {

QStringList lignesDe(const QString& texte) {
    QStringList lignes;
    lignes.reserve(texte.count(u'\n') + 1);
    qsizetype debut = 0;
    while (debut < texte.size()) {
        qsizetype fin = texte.indexOf(u'\n', debut);
        if (fin < 0)
            fin = texte.size();
        lignes.append(texte.mid(debut, fin - debut));
        debut = fin + 1;
    }
    return lignes;
}

ResultatRevue revoir(const QString& texte, qsizetype debutSelection, const QString& selection) {
    ResultatRevue r;
    r.recherche = trimControls(selection);
    r.instantane = lignesDe(texte);

    const qsizetype position = std::clamp<qsizetype>(debutSelection, 0, texte.size());
    // A line owns its line break: a position on the break belongs to the line it ends.
    const qsizetype debut = position == 0 ? 0 : texte.lastIndexOf(u'\n', position - 1) + 1;
    r.debutSuppression = debut;
    r.curseur = debut;
    if (debut == texte.size())
        return r; // the empty place after a final line break, or an empty list

    const qsizetype fin = texte.indexOf(u'\n', debut);
    if (fin < 0) {
        // The last line has no break of its own; the one before it stays and, being final,
        // opens no further line.
        r.titre = texte.mid(debut);
        r.longueurSuppression = texte.size() - debut;
    } else {
        r.titre = texte.mid(debut, fin - debut);
        r.longueurSuppression = fin + 1 - debut;
    }
    return r;
}

QString texteAnnulation(const QStringList& instantane) {
    qsizetype taille = 0;
    for (const QString& ligne : instantane)
        taille += ligne.size() + 1;
    QString texte;
    texte.reserve(taille);
    for (const QString& ligne : instantane) {
        texte += ligne;
        texte += u'\n';
    }
    return texte;
}

QStringList instantaneInitial() {
    return {QStringLiteral("Memo2")};
}

} // namespace revue
