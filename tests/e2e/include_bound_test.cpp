// A file that includes itself twice doubles the open sources at every
// level; the run must still end, refusing includes past the bound.
#include <gtest/gtest.h>

#include "runner.h"

TEST(IncludeBound, FileIncludingItselfTwiceEnds) {
  RunResult r = Orka_run({"prepro:1", "mod:2", "src:a.h"},
                         {{"a.h", "#include \"a.h\"\n#include \"a.h\"\nx\n"}}, 120);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(0, r.status);
  EXPECT_NE(std::string::npos, r.err.find("include nesting too deep: path=\"a.h\""));
  EXPECT_NE(std::string::npos,
            r.err.find("Preprocessor_SourceFiles_addFile: too many includes in one run: "
                       "path=\"a.h\"\n"));
  // Every file that was opened printed its line.
  EXPECT_EQ(10000u, (size_t)std::count(r.out.begin(), r.out.end(), 'x'));
}
