#pragma once

// What the search tests share: a search step's outcome and its printing, Windows-1252 bytes of
// a test text, and the word rule written from its definition (not from the code).

#include "search/search.h"
#include "testsupport.h"
#include "text/cp1252.h"
#include "text/textbuffer.h"

#include <QTest>

#include <optional>

/// Where a search step leaves the selection, or nothing.
using Step = std::optional<Selection>;

/// QCOMPARE shows the selections it compares.
inline char* toString(const Step& step) {
    if (!step)
        return qstrdup("nothing found");
    return qstrdup(QByteArray("{" + QByteArray::number(step->start) + ", " +
                              QByteArray::number(step->length) + "}")
                       .constData());
}

namespace searchtest {

inline constexpr Step kNothing = std::nullopt;

inline Step sel(qsizetype start, qsizetype length) {
    return Selection{start, length};
}

/// The Windows-1252 bytes of a test text; the test stops on a character the code page lacks.
inline QByteArray bytesOf(const QString& text) {
    const std::optional<QByteArray> bytes = cp1252::encode(text);
    if (!bytes)
        qFatal("test text outside Windows-1252");
    return *bytes;
}

/// Letters and digits make words; the spacing circumflex ˆ (0x88) is a modifier letter to
/// Unicode but a lone accent in text.
inline bool referenceWordChar(unsigned char byte) {
    return (cp1252::toUnicode(byte).isLetter() && byte != 0x88) || (byte >= '0' && byte <= '9');
}

} // namespace searchtest
