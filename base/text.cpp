// Byte-range helpers shared by every stage.
#include "base/text.h"

const char *Text_find(const char *p, const char *end, const char *needle, int32_t n) {
  if (n <= 0) return nullptr;
  for (; end - p >= n; p++) {
    p = (const char *)std::memchr(p, needle[0], (size_t)(end - p - n + 1));
    if (!p) return nullptr;
    if (std::memcmp(p, needle, (size_t)n) == 0) return p;
  }
  return nullptr;
}
