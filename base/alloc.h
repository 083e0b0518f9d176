// Allocation that never returns an absent block, and the one way to stop.
#pragma once
#include <cstddef>
#include <cstdint>

void *malloc_(int64_t sz);
void *realloc_(void *block, int64_t sz0, int64_t sz1);
[[noreturn]] void fatal(const char *format, ...)
    __attribute__((format(printf, 1, 2)));
