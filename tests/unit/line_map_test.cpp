// The line map of a plain preprocessing run: every output line knows its
// source, its reported line and the physical source text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "prepro/line_map.h"
#include "prepro/preprocessor.h"
#include "unit_support.h"

namespace {

// Copies a slice given by pointer and length, the form in which map entries hand out names and
// source texts, so that the tests can compare it as a string.
std::string str(const char *p, int32_t n) { return std::string(p, (size_t)n); }

// One plain run of a spec, with its output and the map filled alongside it. The map is initialised
// before the run, and both are freed when the test's scope ends.
struct MapRun {
  Buf out = Buf_empty;
  PreproLineMap map;
  explicit MapRun(const char *spec) {
    PreproLineMap_init(&map);
    Preprocessor_run(Unit_prepro(), spec, -1, PREPRO_PLAIN, &out, &map);
  }
  ~MapRun() {
    Buf_free(&out);
    PreproLineMap_free(&map);
  }
  // An unfinished last line counts as well: "a\nb" gives 2, "a\n" gives 1 and empty output 0.
  int32_t outLines() const {
    int32_t n = 0;
    for (const char *p = out; p < Buf_end(out); p++) n += *p == '\n';
    if (Buf_len(out) && Buf_end(out)[-1] != '\n') n++;
    return n;
  }
};

TEST(PreproLineMap, OneEntryPerOutputLineThroughMacrosAndBodies) {
  MapRun r("inline:#define TWO(x) x x\n\nTWO(a)\nlast = 1\n#line 40 \"other.c\"\nz");
  ASSERT_EQ(r.outLines(), PreproLineMap_count(&r.map));
  int32_t seen = 0;
  int32_t i = 0;
  for (const char *p = r.out; p < Buf_end(r.out); i++) {
    const char *nl = std::strchr(p, '\n');
    std::string line = str(p, (int32_t)((nl ? nl : Buf_end(r.out)) - p));
    PreproLinePos pos = PreproLineMap_at(&r.map, i);
    seen += line == "last = 1" || line == "z" || line == "a a";
    if (line == "last = 1") {
      EXPECT_EQ(4, pos.line);
      EXPECT_EQ("last = 1", str(pos.text, pos.textLen));
    }
    if (line == "z") {
      EXPECT_EQ(40, pos.line);
      EXPECT_EQ("other.c", str(pos.name, pos.nameLen));
      EXPECT_EQ("z", str(pos.text, pos.textLen));
    }
    if (line == "a a") {
      EXPECT_EQ(3, pos.line);
      EXPECT_EQ("TWO(a)", str(pos.text, pos.textLen));
    }
    p = nl ? nl + 1 : Buf_end(r.out);
  }
  // The checks above run only for lines that turn up; this count fails the test if one of the
  // three is missing.
  EXPECT_EQ(3, seen);
}

TEST(PreproLineMap, IncludedLinesNameTheirFile) {
  const char *path = "line_map_test_inc.h";
  FILE *f = std::fopen(path, "wb");
  ASSERT_TRUE(f);
  std::fputs("inner one\ninner two\n", f);
  std::fclose(f);
  MapRun r("inline:before\n#include \"line_map_test_inc.h\"\nafter\n");
  // The file is gone before the map is queried, so the entries must rest on what the run already
  // read.
  std::remove(path);
  ASSERT_EQ(4, PreproLineMap_count(&r.map));
  PreproLinePos p = PreproLineMap_at(&r.map, 2);
  EXPECT_EQ(path, str(p.name, p.nameLen));
  EXPECT_EQ(2, p.line);
  EXPECT_EQ("inner two", str(p.text, p.textLen));
  p = PreproLineMap_at(&r.map, 3);
  // An inline source is named by its whole spec.
  EXPECT_EQ("inline:before\n#include \"line_map_test_inc.h\"\nafter\n", str(p.name, p.nameLen));
  EXPECT_EQ(3, p.line);
  EXPECT_EQ("after", str(p.text, p.textLen));
}

TEST(PreproLineMap, LinesTheRewriteBudgetEndedAreMarkedCut) {
  // A rewrites forever; B is done after two rewrites; a line that takes
  // exactly the whole budget is marked too, though it is complete.
  std::string spec = "inline:#define A A\n#define B 1\n#define C0 x\n";
  // Each Cn becomes the one below it, so C63 needs 63 rewrites to reach C0 and one more to reach
  // x: 64, the whole budget.
  for (int i = 1; i <= 63; i++)
    spec += "#define C" + std::to_string(i) + " C" + std::to_string(i - 1) + "\n";
  spec += "A\nB B\nC63\n";
  MapRun r(spec.c_str());
  // Definitions leave no output lines, so entry 0 is the line of A.
  ASSERT_EQ(3, PreproLineMap_count(&r.map));
  EXPECT_EQ(1, PreproLineMap_at(&r.map, 0).cut);
  EXPECT_EQ(0, PreproLineMap_at(&r.map, 1).cut);
  EXPECT_EQ(1, PreproLineMap_at(&r.map, 2).cut);
  EXPECT_EQ("A\n1 1\nx\n", str(r.out, Buf_len(r.out)));
}

TEST(PreproLineMap, MarkedModeAndNoMapRecordNothing) {
  Buf out = Buf_empty;
  PreproLineMap map;
  PreproLineMap_init(&map);
  Preprocessor_run(Unit_prepro(), "inline:a\nb\n", -1, PREPRO_MARKED, &out, &map);
  EXPECT_EQ(0, PreproLineMap_count(&map));
  PreproLinePos p = PreproLineMap_at(&map, 0);
  EXPECT_EQ(0, p.line);
  Preprocessor_run(Unit_prepro(), "inline:a\nb\n", -1, PREPRO_PLAIN, &out);
  Buf_free(&out);
  PreproLineMap_free(&map);
}

}  // namespace
