#include "system/prefetch.h"

#include <cstdint>

#include <sys/mman.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace prefetch {

void populateForWrite(char* p, std::size_t n) {
    constexpr std::uintptr_t kPage = 4096;
    const auto begin = (reinterpret_cast<std::uintptr_t>(p) + kPage - 1) & ~(kPage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(p) + std::uintptr_t(n)) & ~(kPage - 1);
    // A kernel older than 5.14 refuses the advice: the pages then come by faults.
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

} // namespace prefetch
