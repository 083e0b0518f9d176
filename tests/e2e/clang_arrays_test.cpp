// Arrays of orka C's inner blocks in programs too large for a case table:
// a loop that reaches an array's declaration more often than the machine
// holds arrays, and the registers such arrays take above a function's
// variables.
#include <gtest/gtest.h>

#include <string>

#include "runner.h"

namespace {

// Each round of the loop has an array of its own; were it made anew each
// time, the 4,194,304 arrays the machine holds at once would run out.
TEST(ClangArrays, InnerArrayOfALoopIsMadeOnce) {
  std::string src =
      "#include <stdio.h>\n"
      "int main(void) {\n"
      "  int sum = 0;\n"
      "  for (int i = 0; i < 4200000; i++) {\n"
      "    int a[2];\n"
      "    sum += a[1];\n"
      "    a[1] = i;\n"
      "  }\n"
      "  printf(\"%d\\n\", sum);\n"
      "  return 0;\n"
      "}\n";
  RunResult r = Orka_run({"clang:1", "src:p.c"}, {{"p.c", src}});
  EXPECT_EQ(r.out, "0\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// A function of vars variables and arrays arrays in inner blocks, each
// array holding its number; it prints the sum of the variables and of the
// arrays' elements.
std::string manyRegisters(int vars, int arrays) {
  std::string src = "#include <stdio.h>\nint f(void) {\n  int s = 0;\n";
  for (int i = 0; i < vars; i++) src += "  int v" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
  for (int i = 0; i < vars; i++) src += "  s += v" + std::to_string(i) + ";\n";
  for (int i = 0; i < arrays; i++)
    src += "  {\n    int a" + std::to_string(i) + "[2] = {" + std::to_string(i) + "};\n    s += a" +
           std::to_string(i) + "[0];\n  }\n";
  src += "  return s;\n}\nint main(void) {\n  printf(\"%d\\n\", f());\n  return 0;\n}\n";
  return src;
}

TEST(ClangArrays, InnerArraysTakeRegistersAboveTheVariables) {
  RunResult r = Orka_run({"clang:1", "src:p.c"}, {{"p.c", manyRegisters(200, 40)}});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, std::to_string(199 * 200 / 2 + 39 * 40 / 2) + "\n");
  EXPECT_EQ(r.status, 0);
  r = Orka_run({"clang:1", "src:p.c"}, {{"p.c", manyRegisters(230, 40)}});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "p.c:465:9: error: out of registers: the variables, temporaries and arrays of inner "
            "blocks here need more than 255\n"
            "    int a0[2] = {0};\n"
            "        ^\n");
  EXPECT_EQ(r.status, 1);
}

}  // namespace
