// The line loop's two ways of treating a rewritten line must give the same
// text: the fast path, which goes on from where a rewrite happened, and the
// full rescan, which reads every rewritten line back and scans it from its
// start. Random programs built to meet every form, and macro-dense texts,
// run through both in both output modes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "prepro/preprocessor.h"
#include "unit_support.h"

namespace {

struct Output {
  std::string out, err;
  bool operator==(const Output &o) const { return out == o.out && err == o.err; }
};

Output runPath(const std::string &text, PreproMode mode, bool fullRescan) {
  std::string spec = "imm<g.c>:" + text;
  Buf out = Buf_empty;
  PreproSettings settings = *Unit_prepro();
  settings.fullRescan = fullRescan;
  testing::internal::CaptureStderr();
  Preprocessor_run(&settings, spec.data(), (int32_t)spec.size(), mode, &out);
  Output r{std::string(out, (size_t)Buf_len(out)), testing::internal::GetCapturedStderr()};
  Buf_free(&out);
  return r;
}

// Runs text both ways in both modes; returns false (with a report) when
// the paths disagree.
bool samePaths(const std::string &text, const std::string &label) {
  for (PreproMode mode : {PREPRO_MARKED, PREPRO_PLAIN}) {
    Output fast = runPath(text, mode, false), full = runPath(text, mode, true);
    EXPECT_EQ(full.out, fast.out) << label << ", mode " << mode << ", text:\n" << text;
    EXPECT_EQ(full.err, fast.err) << label << ", mode " << mode << ", text:\n" << text;
    if (!(fast == full)) return false;
  }
  return true;
}

// A small deterministic generator (xorshift), so that a failing seed can be
// run again alone.
struct Rng {
  uint64_t s;
  explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return (uint32_t)(s >> 11);
  }
  int below(int n) { return (int)(next() % (uint32_t)n); }
  bool chance(int percent) { return below(100) < percent; }
  template <class T, size_t N> const T &pick(const T (&a)[N]) { return a[below((int)N)]; }
};

const char *const macroNames[] = {"A", "B", "F", "G", "T", "ifdef", "defined", "E"};
const char *const plainWords[] = {"x", "y", "zz", "1", "0x1F", "010", "1.5e", "e", "9$",
                                  "Int", "CInt:", "Int:7", "Txt:L", "\"s,t\"", "'c'", "_a"};
const char *const ops[] = {"+", "-", "=", "<", "<<", ">", ".", "#", "##", ":", "!", "*",
                           "/", "|", "&&", "-=", "..", "%", "^", "~", "<<="};
const char *const puncts[] = {"(", ")", ",", ",", "[", "]", "{", "}", ";"};
const char *const forms[] = {"defRight(a.b.c, .)", "defRight(x, y)", "defEnum(0)",
                             "defEnum(1, 5)",      "defEnum(1)",     "__LINE__",
                             "__FILE__",           "defined A",      "defined(B)",
                             "definedx(F(1))",     "definedx(G)",    "o.(",
                             ".()",                "(,",             ",)",
                             ",,",                 "{,}",            "defRight(",
                             "defEnum(",           "x ## y",         "# ## #"};
const char *const patterns[] = {"Int:", "CInt:", "[Int:,CInt:]", "(x)", "Txt:", "()", "{y,z}"};

// One token of a generated line or body. At most one macro name goes into a
// body (callsLeft), so that no text can double on every rewrite.
std::string token(Rng &r, int &callsLeft, const std::vector<std::string> &params) {
  int k = r.below(100);
  if (k < 12 && !params.empty()) return params[(size_t)r.below((int)params.size())];
  if (k < 30 && callsLeft > 0) {
    callsLeft--;
    std::string name = r.pick(macroNames);
    if (r.chance(55)) {
      name += "(";
      int n = r.below(4);
      for (int i = 0; i < n; i++) {
        if (i) name += r.chance(80) ? ", " : ",";
        name += r.chance(30) ? std::string(r.pick(plainWords)) + r.pick(plainWords)
                             : std::string(r.pick(plainWords));
      }
      if (r.chance(90)) name += ")";
    }
    return name;
  }
  if (k < 50) return r.pick(plainWords);
  if (k < 65) return r.pick(ops);
  if (k < 80) return r.pick(puncts);
  if (k < 94) return r.pick(forms);
  if (k < 96) return "?";
  if (k < 98) return "// note";
  return "\\";
}

std::string tokens(Rng &r, int count, int calls) {
  std::string s;
  for (int i = 0; i < count; i++) {
    if (i && r.chance(70)) s += r.chance(85) ? " " : "  ";
    s += token(r, calls, {});
  }
  return s;
}

std::string definition(Rng &r) {
  std::string name = r.pick(macroNames);
  int kind = r.below(10);
  std::vector<std::string> params;
  std::string head;
  if (kind < 3) {
    head = "#define " + name;
  } else if (kind < 7) {
    int n = r.below(4);
    head = "#define " + name + "(";
    for (int i = 0; i < n; i++) {
      params.push_back("p" + std::to_string(i));
      head += (i ? "," : "") + params.back();
    }
    head += ")";
  } else {
    int n = 1 + r.below(3);
    head = std::string(r.chance(80) ? "#typedDef " : "#typedDefX ") + name + "(";
    for (int i = 0; i < n; i++) {
      params.push_back("p" + std::to_string(i));
      head += std::string(i ? ", " : "") + r.pick(patterns) + ", " + params.back();
    }
    head += ")";
  }
  // Each parameter appears at most once in the body: a body that repeats
  // its argument could double the line on every rewrite.
  std::string body;
  int calls = 1;
  std::vector<std::string> unused = params;
  int count = 1 + r.below(6);
  for (int i = 0; i < count; i++) {
    if (i && r.chance(70)) body += " ";
    if (!unused.empty() && r.chance(35)) {
      size_t at = (size_t)r.below((int)unused.size());
      body += unused[at];
      unused.erase(unused.begin() + (long)at);
    } else {
      body += token(r, calls, {});
    }
  }
  if (r.chance(12)) return head + " [^" + body + "\n" + tokens(r, 2, 0) + " ^]\n";
  if (r.chance(8)) return head + " [^" + body + "^] tail\n";
  return head + " " + body + "\n";
}

std::string program(uint64_t seed) {
  Rng r(seed);
  std::string s;
  int lines = 4 + r.below(14);
  int open = 0;
  for (int i = 0; i < lines; i++) {
    int k = r.below(100);
    if (k < 30) s += definition(r);
    else if (k < 34) s += std::string("#undef ") + r.pick(macroNames) + "\n";
    else if (k < 37) s += std::string("#undefx ") + r.pick(macroNames) + "(1)\n";
    else if (k < 42) {
      s += std::string(r.chance(50) ? "#if " : "#ifdef ") + r.pick(macroNames) + "\n";
      open++;
    } else if (k < 45 && open) s += "#else\n";
    else if (k < 50 && open) {
      s += "#endif\n";
      open--;
    } else if (k < 53) s += "#elif " + tokens(r, 2, 1) + "\n";
    else s += tokens(r, 1 + r.below(10), 3) + "\n";
  }
  if (r.chance(20)) s += tokens(r, 3, 2);  // a last line without a newline
  return s;
}

// Programs of well-formed definitions and lines of nested calls that
// select them, with typed overloads, the forms mixed in, and no byte left
// to chance: most lines are rewritten many times.
std::string callArgs(Rng &r, int depth, int count);

std::string callText(Rng &r, int depth) {
  // The names with the argument counts their definitions take.
  static const struct { const char *name; int counts[3]; } names[] = {
      {"A", {1, 2, 3}}, {"B", {1, 1, 0}}, {"C", {0, 2, 2}},
      {"D", {1, 2, 1}}, {"T", {1, 2, 1}}, {"U", {1, 2, 2}}};
  const auto &n = r.pick(names);
  std::string s = n.name;
  if (r.chance(10)) return s;
  int count = r.chance(85) ? n.counts[r.below(3)] : r.below(4);
  return s + "(" + callArgs(r, depth, count) + (r.chance(97) ? ")" : "");
}

std::string callArgs(Rng &r, int depth, int count) {
  static const char *const atoms[] = {"x", "1", "Int:3", "CInt:4", "Txt:L", "y z", "(a, b)",
                                      "\"s\"", "defEnum(2)", "__LINE__", ".(q)", ",", "p##q"};
  std::string s;
  for (int i = 0; i < count; i++) {
    if (i) s += r.chance(80) ? ", " : ",";
    s += depth > 0 && r.chance(45) ? callText(r, depth - 1) : r.pick(atoms);
  }
  return s;
}

std::string denseProgram(uint64_t seed) {
  Rng r(seed);
  static const char *const heads[] = {
      "#define A(a) [a]",        "#define A(a, b) (a + b)", "#define A(a, b, c) a b c",
      "#define B(x) A(x, x)",    "#define B B0",            "#define C() empty",
      "#define C(u, v) C2(v)",   "#define D(d) defRight(d, :)", "#define D(d, e) d##e",
      "#typedDef T(Int:, r) R(r)", "#typedDef T(CInt:, k) K(defRight(k, CInt:))",
      "#typedDef T([Txt:,Int:], a, Int:, b) two(a, b)", "#define U(a, b) a, b,",
      "#define U(w) .(w)",       "#define R(r) defRight(r, Int:)", "#define K(k) k,}"};
  std::string s;
  for (const char *h : heads)
    if (r.chance(75)) s += std::string(h) + "\n";
  int lines = 3 + r.below(8);
  for (int i = 0; i < lines; i++) {
    if (r.chance(10)) s += std::string("#undefx ") + r.pick(heads)[8] + "\n";
    int calls = 1 + r.below(4);
    for (int c = 0; c < calls; c++) s += (c ? r.chance(70) ? " " : "" : "") + callText(r, 3);
    s += "\n";
  }
  return s;
}

TEST(PreproPaths, DenseCallsGiveTheSameText) {
  int failures = 0;
  for (uint64_t seed = 1; seed <= 2000 && failures < 3; seed++)
    if (!samePaths(denseProgram(seed), "dense seed " + std::to_string(seed))) failures++;
}

// Lines met again take what their rewrites gave the first time, unless
// something those rewrites depend on has changed: the macros, the counters
// and the source position (for lines that used them), or the budget left.
TEST(PreproPaths, RepeatedLinesFollowWhatChanged) {
  std::string chain;  // X1 to X40 rewrite into each other, 40 rewrites in all
  for (int i = 1; i < 40; i++)
    chain += "#define X" + std::to_string(i) + " X" + std::to_string(i + 1) + "\n";
  chain += "#define X40 done\n";
  struct { const char *name; std::string text, out; } cases[] = {
      {"a definition between", "#define F(x) [x]\nF(1)\n#define F(x) <x>\nF(1)\n#undef F\nF(1)\n",
       "[1]\n<1>\nF(1)\n"},
      {"a removed newest definition", "#define G 1\n#define G 2\nG\n#undefx G\nG\n", "2\n1\n"},
      {"counters", "#define N(x) x defEnum(0)\nN(a)\nN(a)\nN(a)\n", "a 0\na 1\na 2\n"},
      {"line numbers", "#define L(x) x __LINE__\nL(a)\nL(a)\n", "a 2\na 3\n"},
      {"file names", "#define W(x) x __FILE__\nW(a)\n#line 9 \"b.c\"\nW(a)\n",
       "a \"g.c\"\na \"b.c\"\n"},
      // The second X1 comes from the pending text of the first line's
      // rewrite, with 41 rewrites of the budget spent: it stops after 23.
      {"the budget", chain + "#define TWO [^X1\nX1^]\nX1\nTWO\nX1\n", "done\ndone\nX24\ndone\n"},
  };
  for (auto &c : cases) {
    EXPECT_EQ(c.out, runPath(c.text, PREPRO_PLAIN, false).out) << c.name;
    samePaths(c.text, c.name);
  }
}

TEST(PreproPaths, RandomProgramsGiveTheSameText) {
  int failures = 0;
  for (uint64_t seed = 1; seed <= 3000 && failures < 3; seed++)
    if (!samePaths(program(seed), "seed " + std::to_string(seed))) failures++;
}

// Texts where most words are calls, nested in each other's arguments, with
// overloads by count and by typed prefix, as the clang mode's instruction
// text is.
TEST(PreproPaths, MacroDenseTextsGiveTheSameText) {
  std::string head =
      "#define ONE 1\n#define TWO (ONE + ONE)\n#define ADD(a, b) ((a) + (b))\n"
      "#define MUL(a, b) ((a) * (b))\n#define SQ(x) MUL(x, x)\n#define FLAG 1\n"
      "#define r0 Int:0\n#define r1 Int:1\n#define k(n) CInt:n\n"
      "#typedDef Op(Int:, d, Int:, x) 1, defRight(d, Int:), defRight(x, Int:)\n"
      "#typedDef Op(Int:, d, CInt:, x) 2, defRight(d, Int:), defRight(x, CInt:)\n"
      "#define L(x) defEnum(3) x,\n";
  std::string text = head;
  for (int n = 0; n < 400; n++) {
    std::string i = std::to_string(n % 97);
    text += "v" + i + " = ADD(ONE, SQ(ADD(" + i + ", TWO))) + MUL(TWO, " + i + ");\n";
    text += "Op(r0, r1); Op(r1, k(" + i + ")); Op(k(1), r0) L(ADD(r0,)) .(x)\n";
    if (n % 4 == 0)
      text += "#if FLAG && " + i + " > 50\nw = SQ(" + i + ");\n#else\nw = ADD(" + i +
              ", ONE);\n#endif\n";
  }
  samePaths(text, "macro-dense text");
}

}  // namespace
