// The examples written as for a C compiler (fizzbuzz.c, primes.c, sort.c,
// nbody.c, spectral.c) print what their comments promise; the expected
// text is made here the plain way. tests/e2e/gcc_compare_test.cpp also runs them against gcc.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "runner.h"

namespace {

RunResult runExample(const std::string &name) {
  std::ifstream in(std::string(ORKA_SOURCE_DIR) + "/examples/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_FALSE(s.str().empty()) << name;
  return Orka_run({"clang:1", "src:" + name}, {{name, s.str()}});
}

TEST(CExamples, FizzBuzz) {
  std::string want;
  for (int i = 1; i <= 100; i++)
    want += i % 15 == 0 ? "FizzBuzz\n" : i % 3 == 0 ? "Fizz\n" : i % 5 == 0 ? "Buzz\n"
                                                                               : std::to_string(i) + "\n";
  RunResult r = runExample("fizzbuzz.c");
  EXPECT_EQ(r.out, want);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST(CExamples, PrimesBelow1000) {
  std::string want;
  int count = 0;
  for (int n = 2; n < 1000; n++) {
    bool prime = true;
    for (int d = 2; d * d <= n; d++) prime = prime && n % d != 0;
    if (!prime) continue;
    char cell[16];
    std::snprintf(cell, sizeof cell, "%4d%c", n, ++count % 10 == 0 ? '\n' : ' ');
    want += cell;
  }
  want += "\n168 primes below 1000\n";
  RunResult r = runExample("primes.c");
  EXPECT_EQ(r.out, want);
  EXPECT_EQ(r.status, 0);
}

// The energies and the norm that the benchmarks' own programs print.
TEST(CExamples, NBody) {
  RunResult r = runExample("nbody.c");
  EXPECT_EQ(r.out, "-0.169075164\n-0.169087605\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST(CExamples, SpectralNorm) {
  RunResult r = runExample("spectral.c");
  EXPECT_EQ(r.out, "1.274219991\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST(CExamples, Sort) {
  RunResult r = runExample("sort.c");
  EXPECT_EQ(r.out, "before: 42 7 19 -3 25 11\nafter:  -3 7 11 19 25 42 (4 passes)\n");
  EXPECT_EQ(r.status, 0);
}

}  // namespace
