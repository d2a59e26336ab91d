#pragma once

#include "sheets/sheeterror.h"
#include "sheets/workbook.h"
#include "sheets/ziparchive.h"

#include <QByteArrayView>

#include <cstring>

/// What the readers of `.xlsx` and `.ods` share: their parts read by Expat as they are
/// inflated, within the read's bounds, refusing any document type declaration.
namespace sheets::xmlparts {

/// What a reader does with a part's XML as Expat reads it. Names are as written, prefix
/// included (no namespace is resolved); `attributes` holds name, value, name, value… and a
/// null; texts come in UTF-8 pieces, a text possibly in several, each piece whole characters.
/// A handler may raise FormatError or OutOfBudget: the read ends there with it.
class Handler {
public:
    virtual void startElement(const char* name, const char** attributes) = 0;
    virtual void endElement(const char* name) = 0;
    virtual void characters(const char* text, int size) = 0;
    /// Set when the handler needs no more of the part: the rest is neither inflated nor read.
    bool done = false;

protected:
    ~Handler() = default;
};

/// Reads the part `name` into `handler`, a piece at a time as it is inflated: neither the
/// part nor its text is ever held whole. A missing part is FormatError unless `optional`
/// (then false, nothing read); an empty part reads as an empty document. Malformed XML and a
/// document type declaration, whose entities could make a few bytes into gigabytes, are
/// FormatError.
bool readPart(const ZipArchive& archive, const QString& name, const Limits& limits,
              Handler& handler, bool optional = false);

/// The name without its prefix.
inline const char* localName(const char* name) {
    const char* colon = std::strrchr(name, ':');
    return colon ? colon + 1 : name;
}

inline bool is(const char* name, const char* wanted) {
    return std::strcmp(name, wanted) == 0;
}

/// The value of the attribute `name`, or an empty text when there is none.
inline QByteArrayView attribute(const char** attributes, const char* name) {
    for (const char** a = attributes; *a; a += 2)
        if (is(a[0], name))
            return QByteArrayView(a[1]);
    return {};
}

} // namespace sheets::xmlparts
