// Byte-range helpers: prefixes, whole words, searches and digit values.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/text.h"

namespace {

// The text is the first n bytes of s: what lies after them is never read.
TEST(Text, StartsWithLooksOnlyInsideTheRange) {
  struct { const char *s; int n; const char *prefix; bool yes; } cases[] = {
      {"inline:x", 8, "inline:", true}, {"inline:", 7, "inline:", true},
      {"inline:", 6, "inline:", false}, {"inlinE:x", 8, "inline:", false},
      {"abc", 3, "", true},             {"", 0, "", true},
      {"", 0, "a", false},              {"ab", 1, "ab", false},
  };
  for (auto &c : cases) {
    EXPECT_EQ(c.yes, Text_startsWith(c.s, c.s + c.n, c.prefix)) << c.s << " " << c.n;
    int32_t len = (int32_t)std::strlen(c.prefix);
    EXPECT_EQ(c.yes, Text_startsWith(c.s, c.s + c.n, c.prefix, len)) << c.s << " " << c.n;
  }
  // A counted prefix may hold zero bytes.
  const char text[] = "a\0b c";
  EXPECT_TRUE(Text_startsWith(text, text + 5, "a\0b", 3));
  EXPECT_FALSE(Text_startsWith(text, text + 5, "a\0c", 3));
}

TEST(Text, WordIsTheWholeToken) {
  struct { const char *s; int32_t len; const char *word; bool yes; } cases[] = {
      {"define", 6, "define", true},    {"defineX", 6, "define", true},
      {"defineX", 7, "define", false},  {"defin", 5, "define", false},
      {"", 0, "", true},                {"x", -1, "", false},
      {"Define", 6, "define", false},
  };
  for (auto &c : cases) EXPECT_EQ(c.yes, Text_wordIs(c.s, c.len, c.word)) << c.s << " " << c.len;
}

TEST(Text, FindTheFirstOccurrenceInsideTheRange) {
  struct { const char *hay; int n; const char *needle; int at; } cases[] = {
      {"ab^]cd^]", 8, "^]", 2}, {"^]", 2, "^]", 0},   {"^", 1, "^]", -1},
      {"xx^]", 3, "^]", -1},    {"aaab", 4, "aab", 1}, {"abc", 3, "", -1},
      {"abc", 3, "abcd", -1},   {"", 0, "a", -1},
  };
  for (auto &c : cases) {
    const char *hit = Text_find(c.hay, c.hay + c.n, c.needle, (int32_t)std::strlen(c.needle));
    EXPECT_EQ(c.at, hit ? (int)(hit - c.hay) : -1) << c.hay << " " << c.needle;
  }
}

TEST(Text, DigitValueByBase) {
  struct { char c; int base, value; } cases[] = {
      {'0', 8, 0},   {'7', 8, 7},   {'8', 8, -1},  {'9', 10, 9},  {'a', 10, -1},
      {'a', 16, 10}, {'F', 16, 15}, {'g', 16, -1}, {'G', 16, -1}, {'1', 2, 1},
      {'2', 2, -1},  {' ', 16, -1}, {'\0', 16, -1}, {'/', 10, -1}, {':', 10, -1},
  };
  for (auto &c : cases) EXPECT_EQ(c.value, Text_digitValue(c.c, c.base)) << c.c << " " << c.base;
}

// The run stops at the first byte that is no digit of the base, or at the
// end of the range; a number past the limit reads as the limit.
TEST(Text, ReadDigits) {
  struct { const char *s; int n, base; int64_t limit, value; int used; } cases[] = {
      {"123x", 4, 10, 1000, 123, 3},        {"0x1F", 4, 16, 1000, 0, 1},
      {"1Fg", 3, 16, 1000, 31, 2},          {"778", 3, 8, 1000, 63, 2},
      {"99999", 5, 10, 1000, 1000, 5},      {"12345", 2, 10, 1000, 12, 2},
      {"x1", 2, 10, 1000, 0, 0},            {"", 0, 10, 1000, 0, 0},
      {"4294967296", 10, 10, INT32_MAX, INT32_MAX, 10},
  };
  for (auto &c : cases) {
    int64_t v = -1;
    const char *after = Text_readDigits(c.s, c.s + c.n, c.base, c.limit, &v);
    EXPECT_EQ(c.value, v) << c.s << " base " << c.base;
    EXPECT_EQ(c.used, after - c.s) << c.s << " base " << c.base;
  }
}

}  // namespace
