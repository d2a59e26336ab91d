#include "system/findbytes.h"

#include <algorithm>
#include <functional>

// Boyer-Moore with the good-suffix rule: the first occurrence (or none) costs at most about
// 3 (n + m) comparisons, whatever the bytes, and each call's tables cost the alphabet and m.
const char* findBytes(const char* hay, std::size_t n, const char* needle, std::size_t m) {
    if (m > n)
        return nullptr;
    const std::boyer_moore_searcher searcher(needle, needle + m);
    const char* const end = hay + n;
    const char* const hit = std::search(hay, end, searcher);
    return hit == end ? nullptr : hit;
}
