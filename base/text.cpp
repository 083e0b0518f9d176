// Byte-range helpers shared by every stage.
#include "base/text.h"

// Scans byte ranges in one forward pass: numbers are clamped to limit at each digit, and searches
// jump between occurrences of the needle's first byte.
const char *Text_readDigits(const char *p, const char *end, int base, int64_t limit,
                            int64_t *value) {
  int64_t v = 0;
  for (int d; p < end && (d = Text_digitValue(*p, base)) >= 0; p++)
    if ((v = v * base + d) > limit) v = limit;
  *value = v;
  return p;
}

const char *Text_find(const char *p, const char *end, const char *needle, int32_t n) {
  if (n <= 0) return nullptr;
  for (; end - p >= n; p++) {
    // Only starts that leave n bytes are tried, so memcmp stays within the range.
    p = (const char *)std::memchr(p, needle[0], (size_t)(end - p - n + 1));
    if (!p) return nullptr;
    if (std::memcmp(p, needle, (size_t)n) == 0) return p;
  }
  return nullptr;
}
