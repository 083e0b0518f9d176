// C comments blanked in place: every byte keeps its place, newlines stay,
// literals are left alone.
#include <gtest/gtest.h>

#include <string>

#include "lex/c_comments.h"

namespace {

std::string blank(std::string s) {
  CComments_blank(s.data(), (int32_t)s.size());
  return s;
}

TEST(CComments, BlankInPlace) {
  struct { const char *in, *out; } cases[] = {
      {"a /* b */ c", "a         c"},
      {"a // b\nc", "a     \nc"},
      {"a /* b\nc */ d", "a     \n     d"},
      {"\"/* no */\" // yes", "\"/* no */\"       "},
      {"'\"' /* x */ '/'", "'\"'         '/'"},
      {"\"a\\\"/*\" x", "\"a\\\"/*\" x"},
      {"a // b \\\nc\nd", "a       \n \nd"},
      {"a /* never ends\nb", "a              \n "},
      {"a / b /", "a / b /"},
      {"/**/x/*/ y */", "    x        "},
      {"\"runs to the line end\nx // y", "\"runs to the line end\nx     "},
  };
  for (auto &k : cases) EXPECT_EQ(blank(k.in), k.out) << k.in;
}

}  // namespace
