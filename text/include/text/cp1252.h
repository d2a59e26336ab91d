#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringView>

#include <optional>
#include <string_view>

/// Windows-1252, the nomenclature text's single-byte character set. The five bytes the code
/// page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 controls U+0081...
namespace cp1252 {

/// The character of one byte.
QChar toUnicode(unsigned char byte);
/// The byte of one character, or nothing when Windows-1252 lacks it.
std::optional<unsigned char> fromUnicode(QChar ch);

/// Decodes bytes as they are (CR LF stays CR LF).
QString decode(const char* data, qsizetype size);
inline QString decode(const QByteArray& bytes) {
    return decode(bytes.constData(), bytes.size());
}
inline QString decode(std::string_view bytes) {
    return decode(bytes.data(), qsizetype(bytes.size()));
}
/// Encodes a text, or nothing when one of its characters is missing from Windows-1252.
std::optional<QByteArray> encode(const QString& text);
/// Encodes a text, each character Windows-1252 lacks replaced by `?`.
QByteArray encodeLossy(const QString& text);
/// Appends `text` encoded as encodeLossy() does.
void appendLossy(QByteArray& out, QStringView text);
/// Appends UTF-8 text encoded as encodeLossy() encodes the same characters: a character
/// beyond U+FFFF, two UTF-16 units, gives `??`; a byte that starts no valid sequence, and a
/// sequence of no character (a surrogate, an overlong form), `?`.
void appendLossyUtf8(QByteArray& out, const char* utf8, qsizetype size);

} // namespace cp1252
