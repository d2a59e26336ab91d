#include "settings/FonctionsINI.h"

#include "initext.h"
#include "system/os.h"
#include "text/usererror.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <iterator>

namespace {

// The store's user texts, in one place.
QString integerErrorMessage(const QString& field) {
    return QStringLiteral("'%1' n'est pas une valeur entière correcte").arg(field);
}

constexpr qsizetype kReadLength = 2047;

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
    const QString folder = userFolder();
    if (beside.isEmpty() || folder.isEmpty())
        return {beside, {}};
    return {beside, folder + u'/' + QFileInfo(beside).fileName()};
}

// The file a settings file of the configuration folder starts from while it does not exist:
// the copy beside an executable that is not installed, if there is one.
QString seedOf(const QString& path) {
    const QString executable = executablePath();
    const Places places = placesOf(executable);
    if (places.fallback.isEmpty() || QFileInfo(path).absoluteFilePath() != places.fallback ||
        FonctionsINI::isInstalledCopy(executable))
        return {};
    return QFileInfo(places.beside).isFile() ? places.beside : QString();
}

// The name a write refused for want of a configuration folder gives: the folder as the user
// knows it.
QString unplacedName() {
    return os::configFolderHint() + u'/' + os::productFolder() + u'/' +
           FonctionsINI::programNameOf(executablePath()) + QStringLiteral(".INI");
}

QString settingsPath(const QString& file) {
    return file.isEmpty() ? FonctionsINI::FichierINI() : file;
}

// Counted in characters, not UTF-16 units, so that no character is cut in two.
QString capValue(const QString& value) {
    qsizetype end = 0;
    for (qsizetype characters = 0; end < value.size() && characters < kReadLength; ++characters) {
        const bool pair = value[end].isHighSurrogate() && end + 1 < value.size() &&
                          value[end + 1].isLowSurrogate();
        end += pair ? 2 : 1;
    }
    return value.left(end);
}

QString positionText(const PlacedWindow& window) {
    return QStringLiteral("%1:%2:%3:%4")
        .arg(window.left())
        .arg(window.top())
        .arg(window.width())
        .arg(window.height());
}

int digitValue(QChar c, int base) {
    const char16_t u = c.unicode();
    int value = -1;
    if (u >= '0' && u <= '9')
        value = u - '0';
    else if (u >= 'a' && u <= 'f')
        value = u - 'a' + 10;
    else if (u >= 'A' && u <= 'F')
        value = u - 'A' + 10;
    return value < base ? value : -1;
}

} // namespace

namespace FonctionsINI {

QString writeErrorMessage(const QString& path) {
    return QStringLiteral("Impossible d'écrire dans %1").arg(QDir::toNativeSeparators(path));
}

QString programNameOf(const QString& executablePath) {
    const QString name = executablePath.mid(executablePath.lastIndexOf(u'/') + 1);
    const qsizetype point = name.lastIndexOf(u'.');
    return point < 0 ? name : name.left(point);
}

QString iniFileOf(const QString& executablePath) {
    const qsizetype slash = executablePath.lastIndexOf(u'/');
    if (executablePath.size() == slash + 1)
        return {};
    return executablePath.left(slash + 1) + programNameOf(executablePath) + QStringLiteral(".INI");
}

bool isInstalledCopy(const QString& executablePath) {
    const qsizetype slash = executablePath.lastIndexOf(u'/');
    return slash >= 0 && QFileInfo(executablePath.left(slash + 1) + kInstallMarker).isFile();
}

QString chooseIniFile(const QString& executablePath, const QString& configFolder) {
    const QString besidePath = iniFileOf(executablePath);
    if (besidePath.isEmpty())
        return besidePath;
    // Every write makes a temporary file and a lock beside the settings file: a folder that
    // refuses them cannot hold it, even when the file itself may be written. An installed copy
    // never writes beside itself, even where it may (root in /usr/bin): without a
    // configuration folder it has no settings file.
    const QFileInfo info(besidePath);
    if (!isInstalledCopy(executablePath) && os::canWrite(info.absolutePath()))
        return besidePath;
    return configFolder.isEmpty() ? QString() : configFolder + u'/' + info.fileName();
}

QString settingsPlaceNotice(const QString& executablePath, const QString& iniPath) {
    const QString beside = iniFileOf(executablePath);
    if (iniPath.isEmpty() || beside.isEmpty() || isInstalledCopy(executablePath) ||
        QFileInfo(iniPath).absoluteFilePath() == QFileInfo(beside).absoluteFilePath())
        return {};
    return QStringLiteral("Dossier du programme en lecture seule : réglages enregistrés dans %1")
        .arg(QDir::toNativeSeparators(iniPath));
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

QString LireINI(const QString& section, const QString& key, const QString& fallback,
                const QString& file) {
    QString path = settingsPath(file);
    if (!path.isEmpty() && !QFileInfo::exists(path)) {
        const QString seed = seedOf(path);
        if (!seed.isEmpty())
            path = seed;
    }
    // Only a regular file is read: opening a pipe or a device could block.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return fallback;
    QFile reader(path);
    if (!reader.open(QIODevice::ReadOnly))
        return fallback;
    const QByteArray content = reader.readAll();
    if (reader.error() != QFileDevice::NoError)
        return fallback;
    const std::optional<QByteArray> value =
        iniRead(content, QFile::encodeName(section), QFile::encodeName(key));
    if (!value)
        return fallback;
    // Not decodeName: it takes a leading U+FEFF of the value for a byte-order mark and drops it.
    QStringDecoder decoder(QStringDecoder::System, QStringDecoder::Flag::Stateless |
                                                       QStringDecoder::Flag::ConvertInitialBom);
    return capValue(decoder(*value));
}

void EcrireINI(const QString& section, const QString& key, const QString& value,
               const QString& file) {
    const QString path = settingsPath(file);
    if (path.isEmpty())
        throw UserError(writeErrorMessage(unplacedName()));
    const QString shownName = QFileInfo(path).absoluteFilePath();

    const QByteArray sectionBytes = QFile::encodeName(section);
    const QByteArray keyBytes = QFile::encodeName(key);
    const QByteArray valueBytes = QFile::encodeName(value);
    // A line break in a name or a value would add sections or keys of its own.
    if (!iniEntryValid(sectionBytes, keyBytes, valueBytes))
        throw UserError(writeErrorMessage(shownName));

    // The whole read-modify-write is done under the file's lock: copies of the program running
    // at once share the file, and two cycles that overlap would lose one of the two entries.
    // A file is never rewritten in place, which neither a kill nor a full disk would leave
    // whole. The user's settings folder is made on the first write, for its owner alone, with
    // each missing folder above it (~/.config); the folder beside the executable always exists
    // already.
    os::SettingsWrite write;
    write.path = shownName;
    write.seed = seedOf(shownName);
    write.makeFolders = QFileInfo(shownName).absolutePath() == userFolder();
    write.update = [&](const QByteArray& old) {
        return iniWrite(old, sectionBytes, keyBytes, valueBytes);
    };
    if (os::writeSettings(write) != os::ReplaceResult::Done)
        throw UserError(writeErrorMessage(shownName));
}

bool LireBoolINI(const QString& section, const QString& key, bool fallback, const QString& file) {
    const std::optional<qint32> number = parseInteger(LireINI(section, key, QString(), file));
    return number ? *number != 0 : fallback;
}

void EcrireBoolINI(const QString& section, const QString& key, bool value, const QString& file) {
    EcrireINI(section, key, value ? QStringLiteral("1") : QStringLiteral("0"), file);
}

void SauverPosition(const PlacedWindow& window, const QString& file) {
    EcrireINI(NomProgramme(), kPositionKey, positionText(window), file);
}

void LirePosition(PlacedWindow& window, const QString& file) {
    const QString value = LireINI(NomProgramme(), kPositionKey, positionText(window), file);
    TarrayOfString fields;
    Decouper(value, kPositionSeparator, fields);

    using Setter = void (PlacedWindow::*)(int);
    static constexpr Setter setters[] = {&PlacedWindow::setLeft, &PlacedWindow::setTop,
                                         &PlacedWindow::setWidth, &PlacedWindow::setHeight};
    for (qsizetype i = 0; i < qsizetype(std::size(setters)); ++i) {
        // A missing field is reported like an empty one.
        const QString field = i < fields.size() ? fields.at(i) : QString();
        const std::optional<qint32> number = parseInteger(field);
        if (!number)
            throw UserError(integerErrorMessage(field));
        (window.*setters[i])(*number);
    }
}

void Decouper(const QString& text, const QString& separator, TarrayOfString& list) {
    // Copies: the text may be an element of the list that grows below.
    const QString rest = text;
    const QString sep = separator;
    qsizetype start = 0;
    if (!sep.isEmpty()) {
        for (qsizetype found = rest.indexOf(sep, start); found >= 0;
             found = rest.indexOf(sep, start)) {
            list.append(rest.mid(start, found - start));
            start = found + sep.size();
        }
    }
    if (start < rest.size())
        list.append(rest.mid(start));
}

std::optional<qint32> parseInteger(const QString& text) {
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < size && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < size && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < size && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    if (i == size)
        return std::nullopt;

    // Hexadecimal is a 32-bit pattern (so $FFFFFFFF is -1); decimal must be in range.
    const quint64 limit = base == 16 ? 0xFFFFFFFFu : (negative ? 0x80000000u : 0x7FFFFFFFu);
    quint64 value = 0;
    for (; i < size; ++i) {
        const int digit = digitValue(text[i], base);
        if (digit < 0)
            return std::nullopt;
        value = value * base + digit;
        if (value > limit)
            return std::nullopt;
    }
    const quint32 pattern = negative ? 0u - quint32(value) : quint32(value);
    return qint32(pattern);
}

} // namespace FonctionsINI
