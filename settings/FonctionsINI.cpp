#include "FonctionsINI.h"

#include "initext.h"
#include "os.h"
#include "usererror.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QThread>

#include <iterator>

namespace {

// The store's user texts, in one place.
QString integerErrorMessage(const QString& champ) {
    return QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(champ);
}

constexpr qsizetype longueurLue = 2047;
constexpr int attenteVerrou = 3000; // ms; past it the write fails rather than hang
// Longer than the wait, so that a live copy is never robbed of its lock; a lock left by a dead
// process on this machine is taken over at once whatever its age.
constexpr int verrouPerime = 5000;
constexpr qint64 verrouVide = 200; // ms; a live copy fills its lock file at once
constexpr int profondeurLiens = 40;

const QString kPositionKey = QStringLiteral("POSITION");
const QString kPositionSeparator = QStringLiteral(":");

QString executablePath() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return os::executablePath();
}

// The install rules write this file, relative to the installed executable's folder: a copy
// beside it is an installed copy.
const QString kInstallMarker = QStringLiteral(VANTORI_INSTALL_MARKER);

QString userFolder() {
    const QString base = os::configFolder();
    return base.isEmpty() ? QString() : base + u'/' + os::productFolder();
}

// Where this executable's settings may lie: the file beside it, and the same name in the
// user's configuration folder.
struct Places {
    QString beside;
    QString fallback;
};

Places placesOf(const QString& executable) {
    const QString beside = FonctionsINI::iniFileOf(executable);
    const QString dossier = userFolder();
    if (beside.isEmpty() || dossier.isEmpty())
        return {beside, {}};
    return {beside, dossier + u'/' + QFileInfo(beside).fileName()};
}

// The file a settings file of the configuration folder starts from while it does not exist:
// the copy beside an executable that is not installed, if there is one.
QString seedOf(const QString& chemin) {
    const QString executable = executablePath();
    const Places places = placesOf(executable);
    if (places.fallback.isEmpty() || QFileInfo(chemin).absoluteFilePath() != places.fallback ||
        FonctionsINI::isInstalledCopy(executable))
        return {};
    return QFileInfo(places.beside).isFile() ? places.beside : QString();
}

// The user's settings folder is made on the first write, for its owner alone, whatever name
// the caller gives the file in it, with each missing folder above it (~/.config): each is owned
// like the folder it is made in (os::makePrivateFolder). The folder beside the executable
// always exists already.
void prepareFolder(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (folder != userFolder())
        return;
    QStringList missing;
    for (QString f = folder; !QFileInfo::exists(f) && !QDir(f).isRoot();
         f = QFileInfo(f).absolutePath())
        missing.prepend(f);
    for (const QString& f : missing)
        if (!os::makePrivateFolder(f))
            return;
}

// The name a write refused for want of a configuration folder gives: the folder as the user
// knows it.
QString unplacedName() {
    return os::configFolderHint() + u'/' + os::productFolder() + u'/' +
           FonctionsINI::programNameOf(executablePath()) + QStringLiteral(".INI");
}

QString settingsPath(const QString& fichier) {
    return fichier.isEmpty() ? FonctionsINI::FichierINI() : fichier;
}

// Counted in characters, not UTF-16 units, so that no character is cut in two.
QString capValue(const QString& valeur) {
    qsizetype fin = 0;
    for (qsizetype caracteres = 0; fin < valeur.size() && caracteres < longueurLue; ++caracteres) {
        const bool paire = valeur[fin].isHighSurrogate() && fin + 1 < valeur.size() &&
                           valeur[fin + 1].isLowSurrogate();
        fin += paire ? 2 : 1;
    }
    return valeur.left(fin);
}

// The file a link chain ends at: writing there keeps the links, where a rename over the link
// would replace it by a plain file.
QString followLinks(QString chemin) {
    for (int i = 0; i < profondeurLiens; ++i) {
        const QFileInfo info(chemin);
        if (!info.isSymLink())
            break;
        chemin = info.symLinkTarget();
    }
    return chemin;
}

QString positionText(const PlacedWindow& fenetre) {
    return QStringLiteral("%1:%2:%3:%4")
        .arg(fenetre.left())
        .arg(fenetre.top())
        .arg(fenetre.width())
        .arg(fenetre.height());
}

int digitValue(QChar c, int base) {
    const char16_t u = c.unicode();
    int valeur = -1;
    if (u >= '0' && u <= '9')
        valeur = u - '0';
    else if (u >= 'a' && u <= 'f')
        valeur = u - 'a' + 10;
    else if (u >= 'A' && u <= 'F')
        valeur = u - 'A' + 10;
    return valeur < base ? valeur : -1;
}

// Takes the lock, waiting while other copies hold it in turn: the write gives up only when one
// holder keeps the lock for attenteVerrou. (QLockFile::tryLock(timeout) sleeps 100 ms, then
// 200, 400..., and against copies that write without pause it can miss every free moment and
// fail while the file keeps moving.) A lock file left empty by a copy killed between creating
// and filling it names no owner to check, and QLockFile would keep it until it is verrouPerime
// old: once it has stayed empty for verrouVide it is removed, as QLockFile removes stale ones
// (one remover at a time, and never while a live process holds its native lock).
// A copy killed while it removed an empty lock leaves that removal's own lock file behind,
// which no later write would look at: the holder of the lock takes a dead owner's over and
// releases it, which deletes it (a live remover keeps its own).
void removeDeadRemovalLock(const QString& lockName) {
    const QString name = lockName + QStringLiteral(".rmlock");
    if (!QFileInfo::exists(name))
        return;
    QLockFile removal(name);
    if (removal.tryLock(0))
        removal.unlock();
}

bool takeLock(QLockFile& verrou) {
    QDeadlineTimer limite(attenteVerrou);
    QString dernierDetenteur;
    const auto age = [&] {
        return QFileInfo(verrou.fileName()).lastModified().msecsTo(QDateTime::currentDateTime());
    };
    for (;;) {
        if (verrou.tryLock(0)) {
            removeDeadRemovalLock(verrou.fileName());
            return true;
        }
        if (verrou.error() != QLockFile::LockFailedError)
            return false;
        qint64 pid = 0;
        if (verrou.getLockInfo(&pid, nullptr, nullptr)) {
            const QString detenteur =
                QString::number(pid) + u'@' +
                QString::number(QFileInfo(verrou.fileName()).lastModified().toMSecsSinceEpoch());
            if (detenteur != dernierDetenteur) {
                dernierDetenteur = detenteur;
                limite.setRemainingTime(attenteVerrou);
            }
        } else if (QFileInfo::exists(verrou.fileName()) && age() > verrouVide) {
            QLockFile retrait(verrou.fileName() + QStringLiteral(".rmlock"));
            if (retrait.tryLock(0) && !verrou.getLockInfo(nullptr, nullptr, nullptr) &&
                age() > verrouVide && verrou.removeStaleLockFile())
                continue;
        }
        if (limite.hasExpired())
            return false;
        QThread::msleep(QRandomGenerator::global()->bounded(1u, 8u));
    }
}

QByteArray readWhole(const QString& chemin, const QString& nomAffiche) {
    const QFileInfo info(chemin);
    if (!info.exists())
        return {};
    if (!info.isFile())
        throw UserError(FonctionsINI::writeErrorMessage(nomAffiche));
    QFile lecture(chemin);
    if (!lecture.open(QIODevice::ReadOnly))
        throw UserError(FonctionsINI::writeErrorMessage(nomAffiche));
    QByteArray contenu = lecture.readAll();
    if (lecture.error() != QFileDevice::NoError)
        throw UserError(FonctionsINI::writeErrorMessage(nomAffiche));
    return contenu;
}

// Reads the old content and writes the new one whole; the caller holds the lock. A file that
// does not exist yet starts from its seed.
void replaceEntry(const QString& cible, const QByteArray& section, const QByteArray& cle,
                  const QByteArray& valeur, const QString& nomAffiche) {
    const QString seed = QFileInfo::exists(cible) ? QString() : seedOf(cible);
    const QByteArray ancien = readWhole(seed.isEmpty() ? cible : seed, nomAffiche);
    const std::optional<QByteArray> nouveau = iniWrite(ancien, section, cle, valeur);
    if (!nouveau || os::replaceWhole(cible, *nouveau) != os::ReplaceResult::Done)
        throw UserError(FonctionsINI::writeErrorMessage(nomAffiche));
}

} // namespace

namespace FonctionsINI {

QString writeErrorMessage(const QString& chemin) {
    return QStringLiteral("Impossible d'écrire dans %1").arg(QDir::toNativeSeparators(chemin));
}

QString programNameOf(const QString& executablePath) {
    const QString nom = executablePath.mid(executablePath.lastIndexOf(u'/') + 1);
    const qsizetype point = nom.lastIndexOf(u'.');
    return point < 0 ? nom : nom.left(point);
}

QString iniFileOf(const QString& executablePath) {
    const qsizetype barre = executablePath.lastIndexOf(u'/');
    if (executablePath.size() == barre + 1)
        return {};
    return executablePath.left(barre + 1) + programNameOf(executablePath) + QStringLiteral(".INI");
}

bool isInstalledCopy(const QString& executablePath) {
    const qsizetype barre = executablePath.lastIndexOf(u'/');
    return barre >= 0 && QFileInfo(executablePath.left(barre + 1) + kInstallMarker).isFile();
}

QString chooseIniFile(const QString& executablePath, const QString& dossierConfig) {
    const QString aCote = iniFileOf(executablePath);
    if (aCote.isEmpty())
        return aCote;
    // Every write makes a temporary file and a lock beside the settings file: a folder that
    // refuses them cannot hold it, even when the file itself may be written. An installed copy
    // never writes beside itself, even where it may (root in /usr/bin): without a
    // configuration folder it has no settings file.
    const QFileInfo info(aCote);
    if (!isInstalledCopy(executablePath) && os::canWrite(info.absolutePath()))
        return aCote;
    return dossierConfig.isEmpty() ? QString() : dossierConfig + u'/' + info.fileName();
}

QString NomProgramme() {
    return programNameOf(executablePath());
}

QString FichierINI() {
    try {
        return chooseIniFile(executablePath(), userFolder());
    } catch (...) {
        return {};
    }
}

QString LireINI(const QString& section, const QString& cle, const QString& defaut,
                const QString& fichier) {
    QString chemin = settingsPath(fichier);
    if (!chemin.isEmpty() && !QFileInfo::exists(chemin)) {
        const QString seed = seedOf(chemin);
        if (!seed.isEmpty())
            chemin = seed;
    }
    // Only a regular file is read: opening a pipe or a device could block.
    if (chemin.isEmpty() || !QFileInfo(chemin).isFile())
        return defaut;
    QFile lecture(chemin);
    if (!lecture.open(QIODevice::ReadOnly))
        return defaut;
    const QByteArray contenu = lecture.readAll();
    if (lecture.error() != QFileDevice::NoError)
        return defaut;
    const std::optional<QByteArray> valeur =
        iniRead(contenu, QFile::encodeName(section), QFile::encodeName(cle));
    if (!valeur)
        return defaut;
    // Not decodeName: it takes a leading U+FEFF of the value for a byte-order mark and drops it.
    QStringDecoder decodeur(QStringDecoder::System, QStringDecoder::Flag::Stateless |
                                                        QStringDecoder::Flag::ConvertInitialBom);
    return capValue(decodeur(*valeur));
}

void EcrireINI(const QString& section, const QString& cle, const QString& valeur,
               const QString& fichier) {
    const QString chemin = settingsPath(fichier);
    if (chemin.isEmpty())
        throw UserError(writeErrorMessage(unplacedName()));
    prepareFolder(chemin);
    const QString nomAffiche = QFileInfo(chemin).absoluteFilePath();

    const QByteArray sectionOctets = QFile::encodeName(section);
    const QByteArray cleOctets = QFile::encodeName(cle);
    const QByteArray valeurOctets = QFile::encodeName(valeur);
    // A line break in a name or a value would add sections or keys of its own.
    if (!iniEntryValid(sectionOctets, cleOctets, valeurOctets))
        throw UserError(writeErrorMessage(nomAffiche));

    const QString cible = followLinks(nomAffiche);
    // Copies of the program running at once share the file: without the lock, two
    // read-modify-write cycles that overlap would lose one of the two entries.
    QLockFile verrou(cible + QStringLiteral(".lock"));
    verrou.setStaleLockTime(verrouPerime);
    // A file is never rewritten in place, which neither a kill nor a full disk would leave
    // whole: a folder that refuses the lock refuses the write.
    if (!takeLock(verrou))
        throw UserError(writeErrorMessage(nomAffiche));
    os::removeDeadTemporaries(cible);
    replaceEntry(cible, sectionOctets, cleOctets, valeurOctets, nomAffiche);
}

bool LireBoolINI(const QString& section, const QString& cle, bool defaut, const QString& fichier) {
    const std::optional<qint32> nombre = parseInteger(LireINI(section, cle, QString(), fichier));
    return nombre ? *nombre != 0 : defaut;
}

void EcrireBoolINI(const QString& section, const QString& cle, bool valeur,
                   const QString& fichier) {
    EcrireINI(section, cle, valeur ? QStringLiteral("1") : QStringLiteral("0"), fichier);
}

void SauverPosition(const PlacedWindow& fenetre, const QString& fichier) {
    EcrireINI(NomProgramme(), kPositionKey, positionText(fenetre), fichier);
}

void LirePosition(PlacedWindow& fenetre, const QString& fichier) {
    const QString valeur = LireINI(NomProgramme(), kPositionKey, positionText(fenetre), fichier);
    TarrayOfString champs;
    Decouper(valeur, kPositionSeparator, champs);

    using Reglage = void (PlacedWindow::*)(int);
    static constexpr Reglage reglages[] = {&PlacedWindow::setLeft, &PlacedWindow::setTop,
                                           &PlacedWindow::setWidth, &PlacedWindow::setHeight};
    for (qsizetype i = 0; i < qsizetype(std::size(reglages)); ++i) {
        // A missing field is reported like an empty one.
        const QString champ = i < champs.size() ? champs.at(i) : QString();
        const std::optional<qint32> nombre = parseInteger(champ);
        if (!nombre)
            throw UserError(integerErrorMessage(champ));
        (fenetre.*reglages[i])(*nombre);
    }
}

void Decouper(const QString& texte, const QString& separateur, TarrayOfString& liste) {
    // Copies: the text may be an element of the list that grows below.
    const QString reste = texte;
    const QString sep = separateur;
    qsizetype debut = 0;
    if (!sep.isEmpty()) {
        for (qsizetype trouve = reste.indexOf(sep, debut); trouve >= 0;
             trouve = reste.indexOf(sep, debut)) {
            liste.append(reste.mid(debut, trouve - debut));
            debut = trouve + sep.size();
        }
    }
    if (debut < reste.size())
        liste.append(reste.mid(debut));
}

std::optional<qint32> parseInteger(const QString& texte) {
    const qsizetype taille = texte.size();
    qsizetype i = 0;
    while (i < taille && texte[i] == u' ')
        ++i;
    bool negatif = false;
    if (i < taille && (texte[i] == u'+' || texte[i] == u'-')) {
        negatif = texte[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < taille && (texte[i] == u'$' || texte[i] == u'x' || texte[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < taille && texte[i] == u'0' &&
               (texte[i + 1] == u'x' || texte[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i == taille)
        return std::nullopt;

    // Hexadecimal is a 32-bit pattern (so $FFFFFFFF is -1); decimal must be in range.
    const quint64 limite = base == 16 ? 0xFFFFFFFFu : (negatif ? 0x80000000u : 0x7FFFFFFFu);
    quint64 valeur = 0;
    for (; i < taille; ++i) {
        const int chiffre = digitValue(texte[i], base);
        if (chiffre < 0)
            return std::nullopt;
        valeur = valeur * base + chiffre;
        if (valeur > limite)
            return std::nullopt;
    }
    const quint32 motif = negatif ? 0u - quint32(valeur) : quint32(valeur);
    return qint32(motif);
}

} // namespace FonctionsINI
