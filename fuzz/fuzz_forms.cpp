// The value forms of the settings store against direct readings of their rules: the integer
// text (parseInteger), the boolean read and write through a real file (LireBoolINI,
// EcrireBoolINI), and the splitter Decouper.
//
// Input: [0] flags, then the text, 0xFF, then the separator. Bit 0 of the flags takes the
// bytes as UTF-16 (little-endian pairs) instead of Latin-1; bit 1 also reads the text as a
// boolean from a file, bit 3 then writes a boolean (bit 2) over it.

#include "FonctionsINI.h"
#include "reference.h"
#include "usererror.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace {

// Optional leading spaces, an optional sign, then decimal digits, or hexadecimal digits behind
// "$", "x", "X", "0x" or "0X", and nothing after. Decimal must lie in the 32-bit range;
// hexadecimal is a 32-bit pattern (up to eight significant digits), negated by a "-".
std::optional<qint32> integerOf(const QString& t) {
    qsizetype i = 0;
    while (i < t.size() && t[i] == u' ')
        ++i;
    bool negatif = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        negatif = t[i++] == u'-';
    int base = 10;
    if (t.mid(i, 2) == QLatin1String("0x") || t.mid(i, 2) == QLatin1String("0X")) {
        base = 16;
        i += 2;
    } else if (t.mid(i, 1) == QLatin1String("$") || t.mid(i, 1) == QLatin1String("x") ||
               t.mid(i, 1) == QLatin1String("X")) {
        base = 16;
        i += 1;
    }
    QString chiffres = t.mid(i);
    if (chiffres.isEmpty())
        return std::nullopt;
    const QString permis =
        base == 16 ? QStringLiteral("0123456789abcdefABCDEF") : QStringLiteral("0123456789");
    for (QChar c : chiffres)
        if (!permis.contains(c))
            return std::nullopt;
    while (chiffres.size() > 1 && chiffres.front() == u'0')
        chiffres.remove(0, 1);
    if (chiffres.size() > (base == 16 ? 8 : 10))
        return std::nullopt;
    const quint64 v = chiffres.toULongLong(nullptr, base);
    if (base == 10 && v > (negatif ? 2147483648ull : 2147483647ull))
        return std::nullopt;
    const quint32 motif = quint32(v & 0xFFFFFFFFu);
    return qint32(negatif ? quint32(0) - motif : motif);
}

// Cut at each leftmost occurrence of the separator, scanning position by position.
QStringList fieldsOf(const QString& texte, const QString& sep) {
    QStringList l;
    qsizetype debut = 0;
    qsizetype i = 0;
    while (!sep.isEmpty() && i + sep.size() <= texte.size()) {
        if (QStringView(texte).mid(i, sep.size()) == sep) {
            l.append(texte.mid(debut, i - debut));
            i += sep.size();
            debut = i;
        } else {
            ++i;
        }
    }
    if (debut < texte.size())
        l.append(texte.mid(debut));
    return l;
}

QString textOf(const char* octets, qsizetype n, bool utf16) {
    if (!utf16)
        return QString::fromLatin1(octets, n);
    QString s;
    for (qsizetype i = 0; i + 1 < n; i += 2)
        s += QChar(char16_t(std::uint8_t(octets[i]) | std::uint8_t(octets[i + 1]) << 8));
    return s;
}

} // namespace

namespace {

// Booleans through a file: the value as stored, read without blanks at either end; then, for
// one input in two, the write (a lock file, a temporary file, a rename) and its read-back.
void checkBooleans(const QString& texte, unsigned drapeaux, const QByteArray& detail) {
    QByteArray valeur = texte.toUtf8();
    if (valeur.contains('\r') || valeur.contains('\n'))
        return;
    const QString chemin = reference::workFile(QStringLiteral("formes.INI"));
    {
        QFile f(chemin);
        CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray contenu = "[OPTIONS]\r\nWORD=" + valeur + "\r\n";
        CHECK(f.write(contenu) == contenu.size());
    }
    while (!valeur.isEmpty() && reference::isBlank(valeur.front()))
        valeur.remove(0, 1);
    while (!valeur.isEmpty() && reference::isBlank(valeur.back()))
        valeur.chop(1);
    // At most 2047 characters are read back, every character kept.
    QStringDecoder decodeur(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                      QStringDecoder::Flag::ConvertInitialBom);
    const QList<uint> points = QString(decodeur(valeur)).toUcs4();
    QString lu;
    for (qsizetype i = 0; i < points.size() && i < 2047; ++i)
        lu += QChar::fromUcs4(char32_t(points[i]));
    const std::optional<qint32> n = integerOf(lu);
    for (bool defaut : {false, true}) {
        const bool lu = FonctionsINI::LireBoolINI(QStringLiteral("OPTIONS"), QStringLiteral("word"),
                                                  defaut, chemin);
        CHECK_DETAIL(lu == (n ? *n != 0 : defaut), detail);
    }
    // The write (a lock file, a temporary file, a rename) only for one input in two.
    if (!(drapeaux & 8))
        return;
    const bool ecrit = drapeaux & 4;
    try {
        FonctionsINI::EcrireBoolINI(QStringLiteral("Options"), QStringLiteral("WORD"), ecrit,
                                    chemin);
    } catch (const UserError&) {
        CHECK(!"writing a boolean into a writable file failed");
    }
    QFile f(chemin);
    CHECK(f.open(QIODevice::ReadOnly));
    CHECK_DETAIL(f.readAll() == QByteArray("[OPTIONS]\r\nWORD=") + (ecrit ? "1" : "0") + "\r\n",
                 detail);
    for (bool defaut : {false, true})
        CHECK(FonctionsINI::LireBoolINI(QStringLiteral("OPTIONS"), QStringLiteral("WORD"), defaut,
                                        chemin) == ecrit);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const unsigned drapeaux = data[0];
    const QByteArray reste(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const qsizetype coupure = reste.indexOf('\xFF');
    const QByteArray partieTexte = coupure < 0 ? reste : reste.left(coupure);
    const QByteArray partieSep = coupure < 0 ? QByteArray() : reste.mid(coupure + 1);
    const bool utf16 = drapeaux & 1;
    const QString texte = textOf(partieTexte.constData(), partieTexte.size(), utf16);
    const QString sep = textOf(partieSep.constData(), partieSep.size(), utf16);
    const QByteArray detail = "texte " + texte.toUtf8().toHex() + " sep " + sep.toUtf8().toHex();

    CHECK_DETAIL(FonctionsINI::parseInteger(texte) == integerOf(texte), detail);

    // Decouper appends after what the list holds, and copes with a text taken from that list.
    TarrayOfString liste{QStringLiteral("avant")};
    FonctionsINI::Decouper(texte, sep, liste);
    CHECK_DETAIL(liste == QStringList{QStringLiteral("avant")} + fieldsOf(texte, sep), detail);
    TarrayOfString meme{texte};
    FonctionsINI::Decouper(meme[0], sep, meme);
    CHECK_DETAIL(meme == QStringList{texte} + fieldsOf(texte, sep), detail);

    if (!(drapeaux & 2))
        return 0;
    checkBooleans(texte, drapeaux, detail);
    return 0;
}
