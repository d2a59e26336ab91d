#pragma once

#include "sheets/sheeterror.h"
#include "sheets/workbook.h"
#include "sheets/ziparchive.h"

#include <QXmlStreamReader>

#include <memory>

/// What the readers of `.xlsx` and `.ods` share: their parts read from the archive as they are
/// inflated, within the read's bounds, and an XML reading that refuses entity declarations.
namespace sheets::xmlparts {

/// A part's XML read as it is inflated, a piece at a time: neither the part nor its text in
/// UTF-16 is ever held whole (QXmlStreamReader handed a whole part converts it all at once).
class PartReader : public QXmlStreamReader {
public:
    /// The part `name`; a missing part reads as an empty document when `optional`, else raises
    /// FormatError.
    PartReader(const ZipArchive& archive, const QString& name, const Limits& limits,
               bool optional = false) {
        const ZipArchive::Entry* entry = archive.find(name);
        if (!entry && !optional)
            throw FormatError(QStringLiteral("le classeur est incomplet (%1 manque)").arg(name));
        if (entry)
            m_stream = std::make_unique<ZipArchive::Stream>(archive, *entry, limits.unpacked);
    }
    /// Whether the part is there.
    bool present() const { return m_stream != nullptr; }
    /// Hands the reader the next piece; false at the part's end.
    bool feed() {
        if (!m_stream)
            return false;
        const QByteArray piece = m_stream->next();
        if (piece.isEmpty()) {
            m_stream.reset();
            return false;
        }
        addData(piece);
        return true;
    }

private:
    std::unique_ptr<ZipArchive::Stream> m_stream;
};

/// The next token, fed as the part comes; raises FormatError on malformed XML and on a
/// document type declaration, whose entities could make a few bytes into gigabytes. An absent
/// optional part ends at once.
inline QXmlStreamReader::TokenType next(PartReader& xml) {
    for (;;) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            throw FormatError(QStringLiteral("le classeur déclare des entités XML, refusées"));
        if (token != QXmlStreamReader::Invalid)
            return token;
        if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && xml.feed())
            continue;
        if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && !xml.present() &&
            xml.characterOffset() == 0)
            return QXmlStreamReader::EndDocument; // an optional part that is not there
        throw FormatError(QStringLiteral("le classeur est endommagé ou tronqué (XML invalide)"));
    }
}

} // namespace sheets::xmlparts
