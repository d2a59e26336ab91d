#pragma once

#include <cstddef>

/// Memory the program is about to fill, asked of the system ahead: prefetch_linux.cpp or
/// prefetch_none.cpp, which the build picks.
namespace prefetch {

/// Has the system provide the pages of [p, p + n) for writing in one call, instead of one page
/// fault for each 4 KiB page as the caller first writes it. Nothing happens where the system
/// cannot (the pages then come by faults as usual).
void populateForWrite(char* p, std::size_t n);

} // namespace prefetch
