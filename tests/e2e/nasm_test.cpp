// Byte-for-byte comparison with nasm: every entry of tests/x86/corpus.txt is
// assembled by orka through x86asm.h and by nasm in bits 32, one entry at a
// time so that a mismatch names its instruction; the annotated example
// program is compared the same way. Skipped when nasm is not installed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runner.h"

namespace fs = std::filesystem;

namespace {

struct Entry {
  int line;
  std::string orka, nasm;
};

// Lines that are neither comments ("# " first), blank, nor "orka => nasm"
// entries.
std::vector<int> malformedLines;

// Both sides of an entry write "\n" between their lines.
std::string unescapeLines(std::string s) {
  for (size_t p; (p = s.find("\\n")) != std::string::npos;) s.replace(p, 2, "\n");
  return s;
}

std::vector<Entry> loadCorpus() {
  std::vector<Entry> entries;
  std::ifstream in(ORKA_SOURCE_DIR "/tests/x86/corpus.txt", std::ios::binary);
  std::string line;
  for (int n = 1; std::getline(in, line); n++) {
    size_t sep = line.find(" => ");
    if (line.empty() || line.rfind("# ", 0) == 0) continue;
    if (sep == std::string::npos) {
      malformedLines.push_back(n);
      continue;
    }
    entries.push_back({n, unescapeLines(line.substr(0, sep)), unescapeLines(line.substr(sep + 4))});
  }
  return entries;
}

bool haveNasm() {
  static int have = -1;
  if (have < 0) have = std::system("nasm -v >/dev/null 2>&1") == 0;
  return have == 1;
}

std::string hexLine(const std::string &bytes) {
  std::string s = "[";
  char b[4];
  for (unsigned char c : bytes) {
    std::snprintf(b, sizeof b, "%02X ", c);
    s += b;
  }
  return s + "]\n";
}

std::string readFile(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// nasm's bytes for a bits-32 source, printed as orka prints them; a nasm
// failure is reported as a test failure with its message.
std::string nasmBytes(const std::string &source) {
  char tmpl[] = "/tmp/orka-nasm-XXXXXX";
  if (!mkdtemp(tmpl)) return "mkdtemp failed";
  fs::path dir = tmpl;
  std::ofstream(dir / "in.asm", std::ios::binary) << "bits 32\n" << source << "\n";
  std::string cmd = "nasm -f bin -o '" + (dir / "out.bin").string() + "' '" +
                    (dir / "in.asm").string() + "' 2>'" + (dir / "err.txt").string() + "'";
  std::string r = std::system(cmd.c_str()) == 0 ? hexLine(readFile(dir / "out.bin"))
                                                 : "nasm: " + readFile(dir / "err.txt");
  fs::remove_all(dir);
  return r;
}

class Nasm : public testing::TestWithParam<Entry> {};

TEST_P(Nasm, SameBytes) {
  if (!haveNasm()) GTEST_SKIP() << "nasm is not installed";
  const Entry &e = GetParam();
  SCOPED_TRACE("corpus.txt:" + std::to_string(e.line) + ": " + e.orka);
  RunResult r = Orka_run({"x86asm:1", "src:in.asm"}, {{"in.asm", e.orka + "\n"}});
  EXPECT_EQ(nasmBytes(e.nasm), r.out);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(0, r.status);
}

std::string entryName(const testing::TestParamInfo<Entry> &info) {
  return "line" + std::to_string(info.param.line);
}

INSTANTIATE_TEST_SUITE_P(Corpus, Nasm, testing::ValuesIn(loadCorpus()), entryName);

TEST(NasmCorpus, EveryLineIsAnEntryOrAComment) {
  EXPECT_TRUE(malformedLines.empty()) << "first malformed line: " << malformedLines[0];
}

TEST(NasmExample, SameBytesAsItsNasmTwin) {
  if (!haveNasm()) GTEST_SKIP() << "nasm is not installed";
  std::string src = readFile(ORKA_SOURCE_DIR "/examples/sum.asm");
  ASSERT_FALSE(src.empty());
  RunResult r = Orka_run({"x86asm:1", "src:sum.asm"}, {{"sum.asm", src}});
  EXPECT_EQ(nasmBytes(readFile(ORKA_SOURCE_DIR "/examples/sum.nasm")), r.out);
  EXPECT_EQ("", r.err);
  EXPECT_EQ(0, r.status);
}

}  // namespace
