// Expat driven a piece at a time. Its callbacks are C: an exception must not cross them, so a
// handler's exception is kept, the parser stopped, and the exception raised again once Expat
// has returned.
#include "xmlparts.h"

#include <expat.h>

#include <exception>
#include <memory>

namespace sheets::xmlparts {

namespace {

struct Read {
    XML_Parser parser = nullptr;
    Handler* handler = nullptr;
    std::exception_ptr error;

    bool stopped() const { return error || handler->done; }
    // After a call into the handler: stops Expat at once when the handler failed or is done.
    void settle() {
        if (stopped())
            XML_StopParser(parser, XML_FALSE);
    }
};

[[noreturn]] void invalid() {
    throw FormatError(QStringLiteral("le classeur est endommagé ou tronqué (XML invalide)"));
}

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* read = static_cast<Read*>(data);
    if (read->stopped()) // Expat may still deliver what it had in hand when it was stopped
        return;
    try {
        read->handler->startElement(name, attributes);
    } catch (...) {
        read->error = std::current_exception();
    }
    read->settle();
}

void XMLCALL onEnd(void* data, const XML_Char* name) {
    auto* read = static_cast<Read*>(data);
    if (read->stopped())
        return;
    try {
        read->handler->endElement(name);
    } catch (...) {
        read->error = std::current_exception();
    }
    read->settle();
}

void XMLCALL onCharacters(void* data, const XML_Char* text, int size) {
    auto* read = static_cast<Read*>(data);
    if (read->stopped())
        return;
    try {
        read->handler->characters(text, size);
    } catch (...) {
        read->error = std::current_exception();
    }
    read->settle();
}

// Any document type declaration is refused as it starts, before one of its entities is read.
void XMLCALL onDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto* read = static_cast<Read*>(data);
    if (!read->error)
        read->error = std::make_exception_ptr(
            FormatError(QStringLiteral("le classeur déclare des entités XML, refusées")));
    XML_StopParser(read->parser, XML_FALSE);
}

struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

} // namespace

bool readPart(const ZipArchive& archive, const QString& name, const Limits& limits,
              Handler& handler, bool optional) {
    const ZipArchive::Entry* entry = archive.find(name);
    if (!entry) {
        if (!optional)
            throw FormatError(QStringLiteral("le classeur est incomplet (%1 manque)").arg(name));
        return false;
    }
    ZipArchive::Stream stream(archive, *entry, limits.unpacked);
    const std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate(nullptr));
    if (!parser)
        throw OutOfBudget();
    Read read;
    read.parser = parser.get();
    read.handler = &handler;
    XML_SetUserData(read.parser, &read);
    XML_SetElementHandler(read.parser, onStart, onEnd);
    XML_SetCharacterDataHandler(read.parser, onCharacters);
    XML_SetStartDoctypeDeclHandler(read.parser, onDoctype);
    // External entities are never read: no handler for them is set.
    bool any = false;
    for (;;) {
        const QByteArray piece = stream.next();
        // A part with no byte at all is an empty document, as an optional part not there.
        if (piece.isEmpty() && !any)
            return true;
        any = true;
        const XML_Status status =
            XML_Parse(read.parser, piece.constData(), int(piece.size()), piece.isEmpty());
        if (read.error)
            std::rethrow_exception(read.error);
        if (handler.done)
            return true;
        if (status != XML_STATUS_OK)
            invalid();
        if (piece.isEmpty())
            return true;
    }
}

} // namespace sheets::xmlparts
