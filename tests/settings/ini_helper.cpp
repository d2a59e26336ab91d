// A separate process for the settings tests: another copy of the program sharing the file,
// a lock holder that can be killed, a write under a file-size limit, and the paths seen by an
// executable that lives in a test folder.

#include "settings/FonctionsINI.h"
#include "system/os.h"
#include "testsupport.h"
#include "text/usererror.h"

#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace {

class RecordingWindow : public PlacedWindow {
public:
    int left() const override { return m_bounds[0]; }
    int top() const override { return m_bounds[1]; }
    int width() const override { return m_bounds[2]; }
    int height() const override { return m_bounds[3]; }
    void setLeft(int value) override { m_bounds[0] = value; }
    void setTop(int value) override { m_bounds[1] = value; }
    void setWidth(int value) override { m_bounds[2] = value; }
    void setHeight(int value) override { m_bounds[3] = value; }

private:
    int m_bounds[4] = {};
};

// Blocks until the test writes a line or closes our input.
void waitForTest() {
    std::string line;
    std::getline(std::cin, line);
}

int usage() {
    std::cerr << "usage: ini_helper ecrire FICHIER SECTION PREFIXE N\n"
                 "       ini_helper verrou FICHIER\n"
                 "       ini_helper tenir FICHIER\n"
                 "       ini_helper limite OCTETS FICHIER SECTION CLE VALEUR\n"
                 "       ini_helper chemins\n"
                 "       ini_helper position L T W H\n";
    return 64;
}

} // namespace

// Over 60 lines on purpose: the dispatch of the helper's six commands, each a few lines.
int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    try {
        if (mode == "ecrire" && argc == 6) {
            // Writes PREFIXE0..PREFIXE(N-1) and DERNIER once the test says go.
            const QString file = testsupport::argumentAt(argv, 2);
            const QString section = testsupport::argumentAt(argv, 3);
            const QString prefixe = testsupport::argumentAt(argv, 4);
            const int n = std::atoi(argv[5]);
            waitForTest();
            for (int i = 0; i < n; ++i) {
                const QString value = prefixe + QString::number(i);
                FonctionsINI::EcrireINI(section, prefixe + QString::number(i), value, file);
                FonctionsINI::EcrireINI(section, QStringLiteral("DERNIER"), value, file);
            }
            return 0;
        }
        if (mode == "tenir" && argc == 3) {
            // Holds the file open, as an editor or a spreadsheet does, until the test says go.
            QFile tenu(testsupport::argumentAt(argv, 2));
            if (!tenu.open(QIODevice::ReadWrite))
                return 1;
            testsupport::printLine(QStringLiteral("ouvert"));
            waitForTest();
            testsupport::printLine(tenu.readAll());
            return 0;
        }
        if (mode == "verrou" && argc == 3) {
            // Holds the file's lock as a write does, from its start to its end: the write's own
            // update waits for the test, then gives up, leaving the file as it was.
            os::SettingsWrite write;
            write.path = testsupport::argumentAt(argv, 2);
            write.update = [](const QByteArray&) -> std::optional<QByteArray> {
                testsupport::printLine(QStringLiteral("pris"));
                waitForTest();
                return std::nullopt;
            };
            return os::writeSettings(write) == os::ReplaceResult::Refused ? 0 : 1;
        }
#ifndef _WIN32
        if (mode == "limite" && argc == 7) {
            // Past the limit a write fails with EFBIG, as on a full disk, even for root.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlim_t fileBytes = std::strtoull(argv[2], nullptr, 10);
            const rlimit limit{fileBytes, fileBytes};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return 1;
            FonctionsINI::EcrireINI(
                testsupport::argumentAt(argv, 4), testsupport::argumentAt(argv, 5),
                testsupport::argumentAt(argv, 6), testsupport::argumentAt(argv, 3));
            return 0;
        }
#endif
        if (mode == "chemins" && argc == 2) {
            // First as the program sees itself before any application object, then after.
            testsupport::printLine(FonctionsINI::FichierINI());
            testsupport::printLine(FonctionsINI::NomProgramme());
            QCoreApplication application(argc, argv);
            testsupport::printLine(FonctionsINI::FichierINI());
            testsupport::printLine(FonctionsINI::NomProgramme());
            return 0;
        }
        if (mode == "position" && argc == 6) {
            // Saves to the default settings file, then reads it back into a zeroed window.
            RecordingWindow window;
            window.setLeft(std::atoi(argv[2]));
            window.setTop(std::atoi(argv[3]));
            window.setWidth(std::atoi(argv[4]));
            window.setHeight(std::atoi(argv[5]));
            FonctionsINI::SauverPosition(window);
            RecordingWindow reread;
            FonctionsINI::LirePosition(reread);
            testsupport::printLine(QStringLiteral("%1:%2:%3:%4")
                                       .arg(reread.left())
                                       .arg(reread.top())
                                       .arg(reread.width())
                                       .arg(reread.height()));
            return 0;
        }
    } catch (const UserError& error) {
        testsupport::printLine(error.message());
        return 2;
    }
    return usage();
}
