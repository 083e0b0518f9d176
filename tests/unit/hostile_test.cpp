// Hostile inputs: texts built to exhaust the stack, the heap or the time of
// a stage. Each must get its ordinary behaviour or a clear refusal, never a
// crash or a run without end. Inputs found by fuzzing are kept here as
// regression cases next to the stage they broke.
#include <gtest/gtest.h>

#include <string>

#include "../e2e/runner.h"
#include "lex/arg_list.h"
#include "lex/calc.h"
#include "unit_support.h"

namespace {

std::string repeat(const std::string &s, int n) {
  std::string r;
  r.reserve(s.size() * (size_t)n);
  for (int i = 0; i < n; i++) r += s;
  return r;
}

struct Eval {
  int32_t value;
  bool error;
  size_t consumed;
};

Eval eval(const std::string &s) {
  Calc calc;
  Calc_init(&calc);
  Lexer lx = Unit_lexer();
  Lexer_set(&lx, s.data(), s.data() + s.size());
  int32_t v = Calc_eval(&calc, &lx, CALC_WHOLE);
  Eval r{v, calc.error != 0, (size_t)(lx.pos - s.data())};
  EXPECT_EQ(calc.depth, 0);
  Buf_free(&calc.scratch);
  return r;
}

// 100,000 levels of nesting: the evaluator recurses once per level, so it
// gives up with its error flag instead of overflowing the stack.
TEST(HostileCalc, DeepNestingSetsTheErrorFlag) {
  const int n = 100000;
  struct { std::string text; } cases[] = {
      {repeat("(", n) + "1" + repeat(")", n)},
      {repeat("(", n)},
      {repeat("- ", n) + "1"},
      {repeat("!~", n) + "1"},
      {repeat("1+(", n) + "1" + repeat(")", n)},
  };
  for (auto &c : cases) {
    Eval r = eval(c.text);
    EXPECT_TRUE(r.error) << c.text.substr(0, 20);
    EXPECT_LE(r.consumed, c.text.size());
  }
  // Long flat expressions need no depth and are evaluated in full; so is a
  // deeply nested call form, whose argument list is skipped by counting.
  Eval flat = eval(repeat("1+", n) + "1");
  EXPECT_FALSE(flat.error);
  EXPECT_EQ(flat.value, n + 1);
  std::string call = repeat("f(", n) + repeat(")", n);
  Eval calls = eval(call);
  EXPECT_FALSE(calls.error);
  EXPECT_EQ(calls.consumed, call.size());
  Eval moderate = eval(repeat("(", 200) + "7" + repeat(")", 200));
  EXPECT_FALSE(moderate.error);
  EXPECT_EQ(moderate.value, 7);
}

// The splitter counts brackets without recursing: any depth is one item.
TEST(HostileSplitArgs, DeepNestingIsOneItem) {
  const int n = 100000;
  std::string closed = repeat("(", n) + "x" + repeat(")", n) + ")";
  std::string open = repeat("(", n) + "x";
  for (const std::string *s : {&closed, &open}) {
    Lexer lx = Unit_lexer();
    Lexer_set(&lx, s->data(), s->data() + s->size());
    Buf args = Buf_empty;
    const char *stop = Lexer_splitArgs(&lx, &args);
    ASSERT_EQ(ArgList_count(args), 1);
    bool isClosed = s == &closed;
    EXPECT_EQ(ArgList_items(args)[0].len, (int32_t)(s->size() - (isClosed ? 1 : 0)));
    EXPECT_EQ(stop, s->data() + s->size() - (isClosed ? 1 : 0));
    EXPECT_EQ(lx.kind, isClosed ? ')' : 0);
    Buf_free(&args);
  }
}

// A line of 100 MB through the preprocessor and the calculator mode. The
// line has a million long words (or a few huge tokens), so that the test
// measures the handling of the length and not the speed of the tokenizer;
// each run takes a few seconds in the sanitizer build.
TEST(HostileBinary, HundredMegabyteLine) {
  std::string words = repeat(std::string(99, 'x') + " ", 1000000);
  RunResult r = Orka_run({"prepro:1", "mod:2", "src:big.c"},
                         {{"big.c", "#define X tail\nX\n" + words + "\n"}}, 120);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out == "tail\n" + words + "\n\n") << "output of " << r.out.size() << " bytes";

  // A rewrite of a line that long meets the preprocessor's bound on the
  // length of a rewritten line (64 MiB): the run stops with a message.
  r = Orka_run({"prepro:1", "mod:2", "src:big.c"},
               {{"big.c", "#define X tail\n" + words + "X\n"}}, 120);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Preprocessor: line too long after expansion (limit 64 MiB)\n");

  // calc: a number of 50 MB saturates, a string literal of 49 MB becomes a
  // text word; the items around them still print.
  std::string text = repeat("1+", 1000) + std::string(50000000, '9') + ", \"" +
                     std::string(49000000, 'y') + "\", 2\n";
  r = Orka_run({"calc:1", "src:big.c"}, {{"big.c", text}}, 120);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.substr(0, 13), "-2147482649, ");
  EXPECT_EQ(r.out.substr(r.out.size() < 4 ? 0 : r.out.size() - 4), ", 2\n");
}

// 100,000 nested parentheses through the binary: the evaluator refuses the
// depth (calc prints only its newline), the splitter takes any depth.
TEST(HostileBinary, HundredThousandNestedParentheses) {
  const int n = 100000;
  std::string nested = repeat("(", n) + "1" + repeat(")", n);
  RunResult r = Orka_run({"calc:1", "src:n.c"}, {{"n.c", "7, " + nested + ", 8\n"}}, 60);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "7, \n");
  EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "n.c:1:1004: error: expression nested too deeply");

  r = Orka_run({"prepro:1", "mod:2", "src:n.c"},
               {{"n.c", "#define F(a) [a]\nF(" + nested + ") F(" + repeat("(", n) + "\n"}}, 60);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "[" + nested + "] [" + repeat("(", n) + "]\n\n");
}

// A chain of macros that doubles a line of open defEnum( forms 16 times:
// each pass over the line must not split every open form again to the end
// of the line, or the run takes hours.
TEST(HostileBinary, OpenFormsOnALineThatDoubles) {
  const int n = 16;
  std::string src;
  for (int i = 1; i < n; i++)
    src += "#define D" + std::to_string(i) + "(x) D" + std::to_string(i + 1) + "(x x defEnum(\n";
  src += "#define D" + std::to_string(n) + "(x) x x defEnum(\nD1(a)\n";
  RunResult r = Orka_run({"prepro:1", "mod:2", "src:d.c"}, {{"d.c", src}}, 60);
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  size_t forms = 0, words = 0;
  for (size_t p = 0; (p = r.out.find("defEnum(", p)) != std::string::npos; p++) forms++;
  for (size_t p = 0; (p = r.out.find("a ", p)) != std::string::npos; p++) words++;
  EXPECT_EQ(forms, (size_t)(1 << n) - 1);
  EXPECT_EQ(words, (size_t)1 << n);
}

}  // namespace
