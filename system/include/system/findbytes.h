#pragma once

#include <cstddef>

/// The first place of `needle` (m > 0 bytes) in `hay` (n bytes), or nullptr: in time linear in
/// n + m, as glibc's memmem. findbytes_memmem.cpp calls the C library's memmem where it has one;
/// findbytes_portable.cpp is the standard library's Boyer-Moore search for the others (mingw).
const char* findBytes(const char* hay, std::size_t n, const char* needle, std::size_t m);
