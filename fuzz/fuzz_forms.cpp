// The value forms of the settings store against direct readings of their rules: the integer
// text (parseInteger), the boolean read and write through a real file (LireBoolINI,
// EcrireBoolINI), and the splitter Decouper.
//
// Input: [0] flags, then the text, 0xFF, then the separator. Bit 0 of the flags takes the
// bytes as UTF-16 (little-endian pairs) instead of Latin-1; bit 1 also reads the text as a
// boolean from a file, bit 3 then writes a boolean (bit 2) over it.

#include "reference.h"
#include "settings/FonctionsINI.h"
#include "text/usererror.h"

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
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        negative = t[i++] == u'-';
    int base = 10;
    if (t.mid(i, 2) == QLatin1String("0x") || t.mid(i, 2) == QLatin1String("0X")) {
        base = 16;
        i += 2;
    } else if (t.mid(i, 1) == QLatin1String("$") || t.mid(i, 1) == QLatin1String("x") ||
               t.mid(i, 1) == QLatin1String("X")) {
        base = 16;
        i += 1;
    }
    QString digits = t.mid(i);
    if (digits.isEmpty())
        return std::nullopt;
    const QString allowed =
        base == 16 ? QStringLiteral("0123456789abcdefABCDEF") : QStringLiteral("0123456789");
    for (QChar c : digits)
        if (!allowed.contains(c))
            return std::nullopt;
    while (digits.size() > 1 && digits.front() == u'0')
        digits.remove(0, 1);
    if (digits.size() > (base == 16 ? 8 : 10))
        return std::nullopt;
    const quint64 v = digits.toULongLong(nullptr, base);
    if (base == 10 && v > (negative ? 2147483648ull : 2147483647ull))
        return std::nullopt;
    const quint32 pattern = quint32(v & 0xFFFFFFFFu);
    return qint32(negative ? quint32(0) - pattern : pattern);
}

// Cut at each leftmost occurrence of the separator, scanning position by position.
QStringList fieldsOf(const QString& text, const QString& sep) {
    QStringList l;
    qsizetype start = 0;
    qsizetype i = 0;
    while (!sep.isEmpty() && i + sep.size() <= text.size()) {
        if (QStringView(text).mid(i, sep.size()) == sep) {
            l.append(text.mid(start, i - start));
            i += sep.size();
            start = i;
        } else {
            ++i;
        }
    }
    if (start < text.size())
        l.append(text.mid(start));
    return l;
}

QString textOf(const char* bytes, qsizetype n, bool utf16) {
    if (!utf16)
        return QString::fromLatin1(bytes, n);
    QString s;
    for (qsizetype i = 0; i + 1 < n; i += 2)
        s += QChar(char16_t(std::uint8_t(bytes[i]) | std::uint8_t(bytes[i + 1]) << 8));
    return s;
}

} // namespace

namespace {

// Booleans through a file: the value as stored, read without blanks at either end; then, for
// one input in two, the write (a lock file, a temporary file, a rename) and its read-back.
void checkBooleans(const QString& text, unsigned flags, const QByteArray& detail) {
    QByteArray value = text.toUtf8();
    if (value.contains('\r') || value.contains('\n'))
        return;
    const QString path = reference::workFile(QStringLiteral("formes.INI"));
    {
        QFile f(path);
        CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray content = "[OPTIONS]\r\nWORD=" + value + "\r\n";
        CHECK(f.write(content) == content.size());
    }
    while (!value.isEmpty() && reference::isBlank(value.front()))
        value.remove(0, 1);
    while (!value.isEmpty() && reference::isBlank(value.back()))
        value.chop(1);
    // At most 2047 characters are read back, every character kept.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    const QList<uint> points = QString(decoder(value)).toUcs4();
    QString read;
    for (qsizetype i = 0; i < points.size() && i < 2047; ++i)
        read += QChar::fromUcs4(char32_t(points[i]));
    const std::optional<qint32> n = integerOf(read);
    for (bool fallback : {false, true}) {
        const bool read = FonctionsINI::LireBoolINI(QStringLiteral("OPTIONS"),
                                                    QStringLiteral("word"), fallback, path);
        CHECK_DETAIL(read == (n ? *n != 0 : fallback), detail);
    }
    // The write (a lock file, a temporary file, a rename) only for one input in two.
    if (!(flags & 8))
        return;
    const bool written = flags & 4;
    try {
        FonctionsINI::EcrireBoolINI(QStringLiteral("Options"), QStringLiteral("WORD"), written,
                                    path);
    } catch (const UserError&) {
        CHECK(!"writing a boolean into a writable file failed");
    }
    QFile f(path);
    CHECK(f.open(QIODevice::ReadOnly));
    CHECK_DETAIL(f.readAll() == QByteArray("[OPTIONS]\r\nWORD=") + (written ? "1" : "0") + "\r\n",
                 detail);
    for (bool fallback : {false, true})
        CHECK(FonctionsINI::LireBoolINI(QStringLiteral("OPTIONS"), QStringLiteral("WORD"), fallback,
                                        path) == written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const unsigned flags = data[0];
    const QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const qsizetype cut = rest.indexOf('\xFF');
    const QByteArray textPart = cut < 0 ? rest : rest.left(cut);
    const QByteArray separatorPart = cut < 0 ? QByteArray() : rest.mid(cut + 1);
    const bool utf16 = flags & 1;
    const QString text = textOf(textPart.constData(), textPart.size(), utf16);
    const QString sep = textOf(separatorPart.constData(), separatorPart.size(), utf16);
    const QByteArray detail = "texte " + text.toUtf8().toHex() + " sep " + sep.toUtf8().toHex();

    CHECK_DETAIL(FonctionsINI::parseInteger(text) == integerOf(text), detail);

    // Decouper appends after what the list holds, and copes with a text taken from that list.
    TarrayOfString list{QStringLiteral("avant")};
    FonctionsINI::Decouper(text, sep, list);
    CHECK_DETAIL(list == QStringList{QStringLiteral("avant")} + fieldsOf(text, sep), detail);
    TarrayOfString same{text};
    FonctionsINI::Decouper(same[0], sep, same);
    CHECK_DETAIL(same == QStringList{text} + fieldsOf(text, sep), detail);

    if (!(flags & 2))
        return 0;
    checkBooleans(text, flags, detail);
    return 0;
}
