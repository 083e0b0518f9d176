// Table-driven end-to-end cases: every tests/e2e/*.cases file holds cases
// that run the real binary and compare stdout, stderr and the exit status.
//
// Format of a case:
//   === name
//   arg: <one argument, taken verbatim to the end of the line>
//   --- file NAME [escaped]      the lines that follow are the file's content
//   --- stdout [noeol] [escaped] expected standard output (default: empty)
//   --- stderr [noeol] [escaped] expected standard error (default: empty)
//   --- status                   a line with the expected exit status (default 0)
//   --- end                      closes the section; lines up to the next
//                                marker are comments
// A section runs to the next line starting with "--- " or "=== ". Its text
// is its lines, each with its newline, blank lines included (so a blank line
// before the next "=== " belongs to the section: close it with "--- end" to
// keep a separator); "noeol" drops the last newline and "escaped" decodes
// \n \t \\ \xNN in it. Lines outside sections that are not "arg:" lines are
// comments.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runner.h"

namespace fs = std::filesystem;

namespace {

struct Case {
  std::string file, name;
  int line = 0;
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> files;
  std::string out, err;
  int status = 0;
};

std::string decode(const std::string &s) {
  std::string r;
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] != '\\' || i + 1 >= s.size()) { r += s[i]; continue; }
    char c = s[++i];
    if (c == 'n') r += '\n';
    else if (c == 't') r += '\t';
    else if (c == 'r') r += '\r';
    else if (c == 'x' && i + 2 < s.size() + 0) {
      r += (char)std::stoi(s.substr(i + 1, 2), nullptr, 16);
      i += 2;
    } else r += c;
  }
  return r;
}

std::vector<Case> loadCases() {
  std::vector<Case> cases;
  std::vector<fs::path> paths;
  // ORKA_EXTRA_CASES names one more folder of tables, for cases that hold on
  // one platform only (tools/test-windows.sh sets it).
  std::vector<fs::path> dirs = {ORKA_E2E_DIR};
  if (const char *extra = std::getenv("ORKA_EXTRA_CASES"); extra && *extra) dirs.push_back(extra);
  for (auto &dir : dirs)
    for (auto &e : fs::directory_iterator(dir))
      if (e.path().extension() == ".cases") paths.push_back(e.path());
  std::sort(paths.begin(), paths.end());
  for (auto &p : paths) {
    std::ifstream in(p, std::ios::binary);
    std::string line;
    int lineNo = 0;
    Case *c = nullptr;
    std::string *section = nullptr;
    bool noeol = false, escaped = false;
    auto finish = [&] {
      if (!section) return;
      if (noeol && !section->empty() && section->back() == '\n') section->pop_back();
      if (escaped) *section = decode(*section);
      section = nullptr;
    };
    std::string statusText;
    while (std::getline(in, line)) {
      lineNo++;
      if (line.rfind("=== ", 0) == 0) {
        finish();
        cases.push_back(Case{p.filename().string(), line.substr(4), lineNo, {}, {}, {}, {}, 0});
        c = &cases.back();
        continue;
      }
      if (!c) continue;
      if (line.rfind("--- ", 0) == 0) {
        finish();
        std::istringstream words(line.substr(4));
        std::string kind, w;
        words >> kind;
        std::string fileName;
        if (kind == "file") words >> fileName;
        noeol = escaped = false;
        while (words >> w) {
          if (w == "noeol") noeol = true;
          if (w == "escaped") escaped = true;
        }
        if (kind == "file") {
          c->files.emplace_back(fileName, "");
          section = &c->files.back().second;
        } else if (kind == "stdout") section = &c->out;
        else if (kind == "stderr") section = &c->err;
        else if (kind == "status") { statusText.clear(); section = &statusText; }
        else section = nullptr;  // "end"
        continue;
      }
      if (section == &statusText) {
        if (!line.empty()) c->status = std::stoi(line);
        continue;
      }
      if (section) { *section += line; *section += '\n'; continue; }
      if (line.rfind("arg: ", 0) == 0) c->args.push_back(line.substr(5));
      else if (line == "arg:") c->args.push_back("");
    }
    finish();
  }
  return cases;
}

void PrintTo(const Case &c, std::ostream *os) { *os << c.file << ":" << c.line << " " << c.name; }

class E2E : public testing::TestWithParam<Case> {};

TEST_P(E2E, Run) {
  const Case &c = GetParam();
  SCOPED_TRACE(c.file + ":" + std::to_string(c.line) + " " + c.name);
  RunResult r = Orka_run(c.args, c.files);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(c.out, r.out);
  EXPECT_EQ(c.err, r.err);
  EXPECT_EQ(c.status, r.status);
  // A case that runs the machine runs again in its interpreter alone
  // (jit:0), which must give the same bytes and status.
  bool runsMachine = false, choosesJit = false;
  for (const std::string &a : c.args) {
    runsMachine |= a.rfind("clang:", 0) == 0;
    choosesJit |= a.rfind("jit:", 0) == 0;
  }
  if (!runsMachine || choosesJit) return;
  std::vector<std::string> args = c.args;
  args.push_back("jit:0");
  RunResult i = Orka_run(args, c.files);
  ASSERT_FALSE(i.timedOut);
  EXPECT_EQ(c.out, i.out) << "with jit:0";
  EXPECT_EQ(c.err, i.err) << "with jit:0";
  EXPECT_EQ(c.status, i.status) << "with jit:0";
}

std::string caseName(const testing::TestParamInfo<Case> &info) {
  std::string n = info.param.file.substr(0, info.param.file.find('.')) + "_" +
                  std::to_string(info.param.line);
  return n;
}

INSTANTIATE_TEST_SUITE_P(Cases, E2E, testing::ValuesIn(loadCases()), caseName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(E2E);

}  // namespace
