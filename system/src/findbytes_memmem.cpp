#include "system/findbytes.h"

#include <string.h>

const char* findBytes(const char* hay, std::size_t n, const char* needle, std::size_t m) {
    return static_cast<const char*>(memmem(hay, n, needle, m));
}
