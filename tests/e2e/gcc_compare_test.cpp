// C programs run by orka (clang mode) and built by gcc (-std=c99 -fwrapv
// -ffp-contract=off -lm, with headers/orka.h for the natives), whose printed
// output and exit status must be the same. The programs are the table in
// tests/gcc/programs.table (each begins with a line "=== name", and the
// lines up to the next such line, or the end, are its source; lines before
// the first program are comments) and the examples that have a main.
// Without gcc the test is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runner.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

struct Program {
  std::string name, source;
  int line = 0;
};

std::vector<Program> loadPrograms() {
  std::vector<Program> programs;
  std::ifstream in(std::string(ORKA_SOURCE_DIR) + "/tests/gcc/programs.table", std::ios::binary);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    lineNo++;
    if (line.rfind("=== ", 0) == 0) {
      programs.push_back({line.substr(4), "", lineNo});
      continue;
    }
    if (!programs.empty()) programs.back().source += line + "\n";
  }
  std::vector<fs::path> examples;
  for (auto &e : fs::directory_iterator(std::string(ORKA_SOURCE_DIR) + "/examples"))
    if (e.path().extension() == ".c") examples.push_back(e.path());
  std::sort(examples.begin(), examples.end());
  for (auto &path : examples) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    if (s.str().find("int main(") != std::string::npos)
      programs.push_back({"examples/" + path.filename().string(), s.str(), 0});
  }
  return programs;
}

std::string readFile(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

#ifndef _WIN32
// Runs a shell command; returns its exit status, or -1.
int shell(const std::string &command) {
  int r = std::system(command.c_str());
  return r != -1 && WIFEXITED(r) ? WEXITSTATUS(r) : -1;
}

bool haveGcc() {
  static int found = shell("gcc --version >/dev/null 2>&1") == 0 ? 1 : 0;
  return found == 1;
}
#endif

class GccCompare : public ::testing::TestWithParam<Program> {};

TEST_P(GccCompare, SameOutput) {
#ifdef _WIN32
  GTEST_SKIP() << "runs on the build host only";
#else
  if (!haveGcc()) GTEST_SKIP() << "gcc is not installed";
  const Program &p = GetParam();
  SCOPED_TRACE(p.line ? "tests/gcc/programs.table:" + std::to_string(p.line) + " " + p.name : p.name);
  char tmpl[] = "/tmp/orka-gcc-XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  fs::path dir = tmpl;
  std::ofstream(dir / "prog.c", std::ios::binary) << p.source;
  std::string d = dir.string();
  std::string headers = std::string(ORKA_SOURCE_DIR) + "/headers";
  // orka.h comes from headers/ through -iquote, which leaves <stdio.h> and
  // the other system headers to gcc.
  // Doubles round once per operation, as orka's do: no fused multiply-add.
  int built = shell("cd '" + d + "' && gcc -std=c99 -fwrapv -ffp-contract=off -w -iquote '" + headers +
                    "' prog.c -o prog -lm > gcc.log 2>&1");
  ASSERT_EQ(built, 0) << readFile(dir / "gcc.log");
  int gccStatus = shell("cd '" + d + "' && ./prog > gcc.out 2> gcc.err");
  // A program that waits for its window writes its picture instead.
  std::vector<std::string> args = {"clang:1", "src:prog.c"};
  if (p.source.find("waitInf(") != std::string::npos) args.push_back("png:prog.png");
  RunResult r = Orka_run(args, {{"prog.c", p.source}});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, readFile(dir / "gcc.out"));
  EXPECT_EQ(r.status, gccStatus);
  fs::remove_all(dir);
#endif
}

INSTANTIATE_TEST_SUITE_P(Programs, GccCompare, ::testing::ValuesIn(loadPrograms()),
                         [](const ::testing::TestParamInfo<Program> &info) {
                           if (info.param.line) return "line" + std::to_string(info.param.line);
                           std::string n = info.param.name.substr(9);  // after "examples/"
                           return "example_" + n.substr(0, n.find('.'));
                         });

}  // namespace
