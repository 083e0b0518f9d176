// The word rescan:1 makes the preprocessor read every rewritten line back
// and scan it from its start. The program must print the same bytes either
// way: the preprocessor's fuzz corpus in both output modes, and the example
// programs through the clang and x86asm modes with their intermediate texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "runner.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void expectSame(std::vector<std::string> args,
                const std::vector<std::pair<std::string, std::string>> &files,
                const std::string &label) {
  RunResult fast = Orka_run(args, files, 120);
  args.push_back("rescan:1");
  RunResult full = Orka_run(args, files, 120);
  ASSERT_FALSE(fast.timedOut || full.timedOut) << label;
  EXPECT_EQ(full.out, fast.out) << label;
  EXPECT_EQ(full.err, fast.err) << label;
  EXPECT_EQ(full.status, fast.status) << label;
}

TEST(Rescan, FuzzCorpusGivesTheSameOutput) {
  fs::path dir = fs::path(ORKA_SOURCE_DIR) / "fuzz" / "corpus" / "prepro";
  int n = 0;
  for (auto &e : fs::directory_iterator(dir)) {
    std::string text = readFile(e.path());
    for (const char *mode : {"mod:1", "mod:2"})
      expectSame({"prepro:1", mode, "src:in.c"}, {{"in.c", text}},
                 e.path().filename().string() + " " + mode);
    n++;
  }
  EXPECT_GT(n, 0);
}

TEST(Rescan, ExamplesGiveTheSameOutput) {
  fs::path dir = fs::path(ORKA_SOURCE_DIR) / "examples";
  for (const char *name : {"hello.c", "loop.c", "fixed.c", "picture.c"})
    expectSame({"clang:1", "dbg:1", "png:p.png", "src:" + (dir / name).string()}, {}, name);
  expectSame({"x86asm:1", "dbg:1", "src:" + (dir / "sum.asm").string()}, {}, "sum.asm");
}

// A program of many statements that repeat with small changes, as real
// programs do: its instruction lines come again and again, with other
// constants, temporaries and labels in between.
TEST(Rescan, RepeatingStatementsGiveTheSameWords) {
  std::string src = "int a, b, c, i, s;\na = 1; b = 2; c = 3; s = 0;\n";
  for (int k = 0; k < 300; k++) {
    if (k % 30 == 29) src += "L" + std::to_string(k) + ": c = c + 1;\n";
    else if (k % 10 == 9) src += "for (i = 0; i < " + std::to_string(k % 4 + 1) + "; i++) s = s + i;\n";
    else if (k % 7 == 3) src += "if (a > " + std::to_string(k) + ") goto L" + std::to_string(k / 30 * 30 + 29) + ";\n";
    else src += "a = a + b * " + std::to_string(k % 5 + 1) + " - (c >> 1);\n";
  }
  src += "printf(\"%d %d\\n\", a, s);\n";
  expectSame({"clang:1", "dbg:1", "src:p.c"}, {{"p.c", src}}, "generated program");
}

}  // namespace
