// Number format codes as workbooks carry them: whatever the code and the number, the text
// shown is made without reading outside the code, and the same by a formatter reused.

#include "reference.h"
#include "sheets/numberformat.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 9)
        return 0;
    double value = 0;
    std::memcpy(&value, data, 8);
    const bool date1904 = (data[8] & 1) != 0;
    const QString code =
        QString::fromUtf8(reinterpret_cast<const char*>(data) + 9, qsizetype(size - 9));
    numberformat::Formatter formatter;
    const QString once = formatter.format(value, code, date1904);
    formatter.format(-value, code, date1904);
    CHECK(formatter.format(value, code, date1904) == once);
    return 0;
}
