#include "system/prefetch.h"

// Systems without a call to provide pages ahead: the pages come by faults as the caller writes.
namespace prefetch {

void populateForWrite(char*, std::size_t) {}

} // namespace prefetch
