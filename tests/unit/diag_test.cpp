// Diagnostics: the message line, the source line and the caret.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/diag.h"

namespace {

std::string report(DiagKind kind, DiagPos pos, const char *what) {
  // Diag writes to a FILE, so a temporary one captures the exact bytes. It must be rewound before
  // reading, as writing leaves the position at the end.
  FILE *f = std::tmpfile();
  Diag d;
  Diag_init(&d, f);
  Diag_report(&d, kind, &pos, "%s", what);
  EXPECT_EQ(kind == DIAG_ERROR ? 1 : 0, d.errors);
  std::rewind(f);
  char buf[512];
  size_t n = std::fread(buf, 1, sizeof buf, f);
  std::fclose(f);
  return std::string(buf, n);
}

TEST(Diag, Formats) {
  const char *src = "\tb = a*2;\n";
  struct {
    DiagKind kind;
    DiagPos pos;
    const char *want;
  } cases[] = {
      {DIAG_ERROR, {"p.c", 3, 3, 2, src, (int32_t)std::strlen(src)},
       "p.c:3:2: error: boom\n\tb = a*2;\n\t^\n"},
      {DIAG_ERROR, {"p.c", 3, 3, 6, src, (int32_t)std::strlen(src)},
       "p.c:3:6: error: boom\n\tb = a*2;\n\t    ^\n"},
      {DIAG_WARNING, {"p.c", 3, 7, 0, src, 9}, "p.c:7: warning: boom\n\tb = a*2;\n"},
      {DIAG_ERROR, {"p.c", 3, 0, 0, nullptr, 0}, "p.c: error: boom\n"},
      {DIAG_NOTE, {nullptr, 0, 0, 0, nullptr, 0}, "note: boom\n"},
  };
  for (auto &c : cases) EXPECT_EQ(c.want, report(c.kind, c.pos, "boom"));
}

TEST(Diag, SourceColumnFollowsTheToken) {
  const char *src = "  x = FOO + y;";
  const char *out = "  x = 1 + 2 + y;";
  EXPECT_EQ(3, Diag_sourceColumn(src, 14, src, 14, 3));
  // The y at column 15 of the expanded text is looked up as a word in the source, where it stands
  // at column 13.
  EXPECT_EQ(13, Diag_sourceColumn(src, 14, out, 16, 15));  // "y"
  EXPECT_EQ(3, Diag_sourceColumn(src, 14, out, 16, 7));    // "1" is nowhere: first non-blank
  EXPECT_EQ(6, Diag_sourceColumn("  ab a", 6, "  a", 3, 3));  // whole words only
}

TEST(Diag, Distance) {
  EXPECT_EQ(0, Diag_distance("src", 3, "src", 3, 2));
  EXPECT_EQ(2, Diag_distance("scr", 3, "src", 3, 2));
  EXPECT_EQ(2, Diag_distance("prnitf", 6, "printf", 6, 2));
  // The true distance is 4, but the result stops at one more than the limit of 2.
  EXPECT_EQ(3, Diag_distance("abc", 3, "xyzw", 4, 2));
}

}  // namespace
