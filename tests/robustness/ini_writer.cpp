// A separate process that writes settings through FonctionsINI::EcrireINI with an explicit
// file path ("-": the default file, as the program's own writes), for the fault tests: one that
// loops until it is killed, one of several copies writing at once, and one that meets a settings
// file it cannot write.

#include "settings/FonctionsINI.h"
#include "testsupport.h"
#include "text/usererror.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The file named on the command line; "-" names the default file, chosen as for the program.
QString fileArgument(char** argv, int i) {
    const QString name = testsupport::argumentAt(argv, i);
    return name == QLatin1String("-") ? QString() : name;
}

#ifndef _WIN32
// The refused writes (a read-only mount, a full file system) are played on Linux only.
QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "illisible";
    return f.readAll().toHex();
}

// The symbolic name of the errors a refused write meets.
QByteArray errorName(int e) {
    switch (e) {
    case EROFS:
        return "EROFS";
    case EACCES:
        return "EACCES";
    case EPERM:
        return "EPERM";
    case ENOSPC:
        return "ENOSPC";
    case EISDIR:
        return "EISDIR";
    case EDQUOT:
        return "EDQUOT";
    default:
        return "errno" + QByteArray::number(e);
    }
}

// "ok", or the name of the failure, for a file made next to the settings file and for the
// settings file opened for writing (without changing it).
QByteArray probe(const QString& path) {
    QByteArray r;
    const QByteArray neighbour = QFile::encodeName(path + QStringLiteral(".sonde"));
    const int fd = ::open(neighbour.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
        const bool written = ::write(fd, "x", 1) == 1 && ::fsync(fd) == 0;
        const int e = errno;
        ::close(fd);
        ::unlink(neighbour.constData());
        r += written ? QByteArray("creation=ok") : "creation=" + errorName(e);
    } else {
        r += "creation=" + errorName(errno);
    }
    const int fe = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND);
    if (fe >= 0) {
        ::close(fe);
        r += " ouverture=ok";
    } else {
        r += " ouverture=" + errorName(errno);
    }
    return r;
}

// Fills the file system that holds `folder` and then frees `free` bytes of it again.
bool fill(const QString& folder, long free) {
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/remplissage"));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    static char block[4096];
    std::memset(block, 'r', sizeof block);
    long total = 0;
    for (;;) {
        const ssize_t n = ::write(fd, block, sizeof block);
        if (n <= 0)
            break;
        total += n;
    }
    const bool full = errno == ENOSPC;
    const bool ok = full && ::ftruncate(fd, total > free ? total - free : 0) == 0;
    ::close(fd);
    return ok;
}

#endif

int usage() {
    std::cerr << "usage: ini_writer boucle FICHIER GENERATION\n"
                 "       ini_writer serie FICHIER PREFIXE N\n"
                 "       ini_writer refus FICHIER LONGUEUR [ANCIEN_HEX LIBRE]\n";
    return 64;
}

} // namespace

/// The settings the looping writer rewrites: its sections and keys.
static const QStringList kSections = {QStringLiteral("OPTIONS"), QStringLiteral("FICHIER"),
                                      QStringLiteral("LISTE"), QStringLiteral("VANTORI")};
static constexpr int kKeysPerSection = 8;

// Over 60 lines on purpose: the dispatch of the writer's three commands, each a few lines.
int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    try {
        if (mode == "boucle" && argc == 4) {
            // Rewrites every key in turn with a value of this generation, reporting each write
            // once it has returned, until it is killed.
            const QString file = fileArgument(argv, 2);
            const QString generation = testsupport::argumentAt(argv, 3);
            for (long n = 0;; ++n) {
                const int k = int(n % (kSections.size() * kKeysPerSection));
                const QString section = kSections[k / kKeysPerSection];
                const QString key = QStringLiteral("CLE%1").arg(k % kKeysPerSection);
                // A long value makes each write take a while, so kills land inside writes.
                const QString value =
                    QStringLiteral("g%1-n%2-").arg(generation).arg(n) + QString(300, QChar(u'é'));
                FonctionsINI::EcrireINI(section, key, value, file);
                testsupport::printLine(QByteArray::number(n));
            }
        }
        if (mode == "serie" && argc == 5) {
            // Writes PREFIXE0..PREFIXE(N-1) once the test says go, so that copies start together.
            const QString file = fileArgument(argv, 2);
            const QString prefixe = testsupport::argumentAt(argv, 3);
            const int n = std::atoi(argv[4]);
            std::string go;
            std::getline(std::cin, go);
            for (int i = 0; i < n; ++i) {
                const QString key = prefixe + QString::number(i);
                FonctionsINI::EcrireINI(QStringLiteral("PARTAGE"), key, key, file);
            }
            testsupport::printLine("fini");
            return 0;
        }
#ifndef _WIN32
        if (mode == "refus" && (argc == 4 || argc == 6)) {
            // Reports whether the folder and the file really refuse writes, then tries one.
            const QString written = fileArgument(argv, 2);
            const QString file = written.isEmpty() ? FonctionsINI::FichierINI() : written;
            const int length = std::atoi(argv[3]);
            if (argc == 6) {
                // On a file system of its own: put the old file there, then fill it up to LIBRE
                // bytes (a negative LIBRE leaves it as it is).
                QFile f(file);
                if (!f.open(QIODevice::WriteOnly) ||
                    f.write(QByteArray::fromHex(argv[4])) != qsizetype(std::strlen(argv[4]) / 2) ||
                    !f.flush())
                    return 5;
                f.close();
                const long free = std::atol(argv[5]);
                if (free >= 0 && !fill(QFileInfo(file).absolutePath(), free))
                    return 6;
            }
            testsupport::printLine("sonde " + probe(file));
            testsupport::printLine("avant " + readFile(file));
            try {
                FonctionsINI::EcrireINI(QStringLiteral("FICHIER"), QStringLiteral("OUVRIR"),
                                        QString(length, QChar(u'v')), written);
                testsupport::printLine("reussite");
            } catch (const UserError& error) {
                testsupport::printLine("echec " + error.message().toUtf8());
            }
            testsupport::printLine("apres " + readFile(file));
            const QStringList names = QDir(QFileInfo(file).absolutePath())
                                          .entryList(QDir::AllEntries | QDir::Hidden |
                                                         QDir::System | QDir::NoDotAndDotDot,
                                                     QDir::Name);
            testsupport::printLine("dossier " + names.join(u'/').toUtf8());
            return 0;
        }
#endif
    } catch (const UserError& error) {
        testsupport::printLine("erreur " + error.message().toUtf8());
        return 3;
    }
    return usage();
}
