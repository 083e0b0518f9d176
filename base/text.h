// Small facts about byte ranges that every stage shares: prefix and
// whole-word comparisons, the value of a digit, and the FNV-1a hash. Texts
// are ranges that need not be zero-terminated; the words and prefixes
// compared with them are zero-terminated literals.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// A literal spelling with its length, for the words and forms a stage
// looks for: Text_spelling("defRight(") has len sizeof "defRight(" - 1.
struct Text_Spelling {
  const char *text;
  int32_t len;
};
template <size_t N>
constexpr Text_Spelling Text_spelling(const char (&s)[N]) {
  return {s, (int32_t)(N - 1)};
}

// Whether the bytes from s up to end begin with the n bytes of prefix.
inline bool Text_startsWith(const char *s, const char *end, const char *prefix, int32_t n) {
  return n >= 0 && end - s >= (ptrdiff_t)n && std::memcmp(s, prefix, (size_t)n) == 0;
}

// The same with a zero-terminated prefix, or a spelling.
inline bool Text_startsWith(const char *s, const char *end, const char *prefix) {
  return Text_startsWith(s, end, prefix, (int32_t)std::strlen(prefix));
}
inline bool Text_startsWith(const char *s, const char *end, Text_Spelling prefix) {
  return Text_startsWith(s, end, prefix.text, prefix.len);
}

// Whether the len bytes at s are exactly word.
inline bool Text_wordIs(const char *s, int32_t len, const char *word) {
  size_t n = std::strlen(word);
  return len >= 0 && (size_t)len == n && std::memcmp(s, word, n) == 0;
}

// The first occurrence of the n bytes at needle in the bytes from p up to
// end, or none; an empty needle is found nowhere.
const char *Text_find(const char *p, const char *end, const char *needle, int32_t n);

// The value of c as a digit of base (2 to 16: 0-9, then a-f or A-F), or -1
// when it is none.
inline int Text_digitValue(char c, int base) {
  int v = c >= '0' && c <= '9'   ? c - '0'
          : c >= 'a' && c <= 'f' ? c - 'a' + 10
          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                 : base;
  return v < base ? v : -1;
}

// Reads the longest run of digits of base that starts at p and ends before
// end as a number, which stops growing once it passes limit (it then reads
// as limit). Stores the number in *value; returns the position after the
// run (p itself when no digit stands there).
const char *Text_readDigits(const char *p, const char *end, int base, int64_t limit,
                            int64_t *value);

// The 32-bit FNV-1a hash of len bytes: from the offset basis 0x811C9DC5,
// each byte (unsigned) is XORed in and the hash multiplied by the prime
// 0x01000193, modulo 2^32.
inline uint32_t hashFnv1a(const void *bytes, int32_t len) {
  const uint8_t *p = (const uint8_t *)bytes;
  uint32_t h = 0x811C9DC5u;
  for (int32_t i = 0; i < len; i++) h = (h ^ p[i]) * 0x01000193u;
  return h;
}
