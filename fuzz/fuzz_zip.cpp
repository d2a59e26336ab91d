// The ZIP archive read from memory (minizip): whatever the bytes, reading the directory and
// every entry ends (a damage, a bound passed, or the entry's bytes), never reads past the
// bound it is given, and gives the same bytes twice; a prefix is the start of the whole.

#include "reference.h"
#include "sheets/sheeterror.h"
#include "sheets/ziparchive.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const sheets::ZipArchive archive(bytes);
        const qint64 limit = 100 * qint64(size) + 4096;
        for (const sheets::ZipArchive::Entry& entry : archive.entries()) {
            try {
                const QByteArray whole = archive.read(entry, limit);
                CHECK(qint64(whole.size()) <= limit);
                CHECK(archive.read(entry, limit) == whole);
                CHECK(whole.startsWith(archive.read(entry, limit, 8)));
            } catch (const sheets::FormatError&) {
            } catch (const sheets::OutOfBudget&) {
            }
        }
    } catch (const sheets::FormatError&) {
    }
    return 0;
}
