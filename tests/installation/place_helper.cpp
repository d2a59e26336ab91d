// A separate process for the settings-location tests, run where the test cannot be itself:
// under a read-only mount of a private mount namespace, or as an unprivileged user.

#include "settings/FonctionsINI.h"
#include "testsupport.h"
#include "text/usererror.h"

#include <QString>

#include <iostream>
#include <string>

namespace {} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "choisir" && argc == 4) {
        // The settings path chosen for an executable at argv[2] with argv[3] as the user's folder.
        testsupport::printLine(FonctionsINI::chooseIniFile(QString::fromLocal8Bit(argv[2]),
                                                           QString::fromLocal8Bit(argv[3])));
        return 0;
    }
    if (mode == "ecrire" && argc == 2) {
        // What this very executable uses, then one write through the default path, as the
        // program's own writes; no application object, as in the store's own callers' tests.
        testsupport::printLine(FonctionsINI::FichierINI());
        testsupport::printLine(FonctionsINI::NomProgramme());
        try {
            FonctionsINI::EcrireBoolINI(QStringLiteral("OPTIONS"), QStringLiteral("WORD"), true);
            FonctionsINI::EcrireINI(FonctionsINI::NomProgramme(), QStringLiteral("POSITION"),
                                    QStringLiteral("1:2:3:4"));
        } catch (const UserError& error) {
            testsupport::printLine(error.message());
            return 2;
        }
        testsupport::printLine(QStringLiteral("écrit"));
        return 0;
    }
    std::cerr << "usage: place_helper choisir EXECUTABLE DOSSIER_CONFIG\n"
                 "       place_helper ecrire\n";
    return 64;
}
