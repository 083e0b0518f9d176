// x86asm mode cases that need more than a table: the raw binary written by
// bin:FILE and the numbering of many labels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "runner.h"

namespace fs = std::filesystem;

namespace {

TEST(X86asmMode, BinWritesTheBytesRaw) {
  std::string dir;
  RunResult r = Orka_run({"x86asm:1", "src:inline:DB 0 DW 0x0A0D DB 0x1A DD -1", "bin:out.bin"},
                         {}, 60, &dir);
  EXPECT_EQ("[00 0D 0A 1A FF FF FF FF ]\n", r.out);
  EXPECT_EQ(0, r.status);
  std::ifstream in(fs::path(dir) / "out.bin", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  EXPECT_EQ(std::string("\x00\x0D\x0A\x1A\xFF\xFF\xFF\xFF", 8), s.str());
  fs::remove_all(dir);
}

TEST(X86asmMode, EmptyOutputGivesAnEmptyBinFile) {
  std::string dir;
  RunResult r = Orka_run({"x86asm:1", "src:inline:// none", "bin:out.bin"}, {}, 60, &dir);
  EXPECT_EQ("[]\n", r.out);
  EXPECT_TRUE(fs::exists(fs::path(dir) / "out.bin"));
  EXPECT_EQ(0u, fs::file_size(fs::path(dir) / "out.bin"));
  fs::remove_all(dir);
}

TEST(X86asmMode, The998thLabelGets999) {
  // Labels l2 to l999 in order: l998 is the last real label, l999 gets the
  // number 999, which can be neither marked nor referenced: its mark is
  // reported, and the bytes are still printed.
  std::string src;
  for (int i = 2; i <= 999; i++) src += "LBL(l" + std::to_string(i) + ") DB " + std::to_string(i % 7) + "\n";
  src += "DW_L(l998, 0, 0) DW_L(l999, 0, 0) DW_L(l2, 0, 0)\n";
  RunResult r = Orka_run({"x86asm:1", "src:many.asm"}, {{"many.asm", src}});
  EXPECT_EQ(1, r.status);
  // l998 marks position 996; l999 stays the plain value 999 (0x03E7).
  ASSERT_GE(r.out.size(), 20u);
  std::string tail = r.out.substr(r.out.size() - 20);
  EXPECT_EQ("E4 03 E7 03 00 00 ]\n", tail);
  EXPECT_EQ("many.asm:998:5: error: too many labels: 'l999' would be label number 999, and 998 "
            "is the last\nLBL(l999) DB 5\n    ^\n",
            r.err);
}

TEST(X86asmMode, OnlyTheFirstHundredProblemsAreShown) {
  std::string src;
  for (int i = 1; i <= 103; i++) src += "mvo(eax, " + std::to_string(i) + ")\n";
  RunResult r = Orka_run({"x86asm:1", "src:many.asm"}, {{"many.asm", src}});
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("[]\n", r.out);
  EXPECT_NE(std::string::npos, r.err.find("many.asm:100:1: error: unknown instruction 'mvo'"));
  EXPECT_EQ(std::string::npos, r.err.find("many.asm:101:"));
  std::string last = "note: 3 more problems are not shown\n";
  ASSERT_GE(r.err.size(), last.size());
  EXPECT_EQ(last, r.err.substr(r.err.size() - last.size()));
}

}  // namespace
