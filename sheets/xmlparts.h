#pragma once

#include "sheeterror.h"
#include "workbook.h"
#include "ziparchive.h"

#include <QXmlStreamReader>

/// What the readers of `.xlsx` and `.ods` share: their parts taken from the archive within the
/// read's bounds, and an XML reading that refuses entity declarations.
namespace sheets::xmlparts {

/// The part's bytes, or an empty text when `optional` and the part is missing.
inline QByteArray part(const ZipArchive& archive, const QString& name, const Limits& limits,
                       bool optional = false) {
    const ZipArchive::Entry* entry = archive.find(name);
    if (!entry) {
        if (optional)
            return {};
        throw FormatError(QStringLiteral("le classeur est incomplet (%1 manque)").arg(name));
    }
    return archive.read(*entry, limits.unpacked);
}

/// The next token; raises FormatError on malformed XML and on a document type declaration,
/// whose entities could make a few bytes into gigabytes.
inline QXmlStreamReader::TokenType next(QXmlStreamReader& xml) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
        throw FormatError(QStringLiteral("le classeur déclare des entités XML, refusées"));
    if (token == QXmlStreamReader::Invalid)
        throw FormatError(QStringLiteral("le classeur est endommagé ou tronqué (XML invalide)"));
    return token;
}

} // namespace sheets::xmlparts
