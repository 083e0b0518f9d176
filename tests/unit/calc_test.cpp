// Expression evaluator.
#include <gtest/gtest.h>

#include <string>

#include "lex/calc.h"
#include "unit_support.h"

namespace {

// The value is kept beside the flag because a failed evaluation still yields one: "(1" is expected
// to give 1 with the error set.
struct Result {
  int32_t value;
  bool error;
  std::string rest;  // the text from where the lexer was left
};

// The rest runs from lx.pos, which for "1 2" stands at the 2 that ended the evaluation, so a test
// can see which token was left.
Result eval(const std::string &s) {
  Calc calc;
  Calc_init(&calc);
  Lexer lx = Unit_lexer();
  Lexer_set(&lx, s.data(), s.data() + s.size());
  int32_t v = Calc_eval(&calc, &lx, CALC_WHOLE);
  Result r{v, calc.error != 0, std::string(lx.pos, s.data() + s.size())};
  Buf_free(&calc.scratch);
  return r;
}

TEST(Calc, Values) {
  // Operators bind as in C: 6 & 3 is 2, 2 ^ 1 is 3 and 3 | 8 is 11. Numbers too large clamp to
  // 2147483647, a shift by 33 acts as one by 1, and the right side of || is evaluated even after a
  // true left, so 1 || 1/0 sets the error.
  struct { const char *in; int32_t v; bool err; } cases[] = {
      {"1 + 2 * 3", 7, false}, {"(1 + 2) * 3", 9, false}, {"10 - 4 - 3", 3, false},
      {"2 << 1 + 1", 8, false}, {"-2 * 3", -6, false}, {"!0 + !5", 1, false},
      {"~0", -1, false}, {"7 / 2", 3, false}, {"-7 / 2", -3, false},
      {"-7 % 2", -1, false}, {"5 / 0", 0, true}, {"5 % 0", 0, true},
      {"1 << 33", 2, false}, {"-8 >> 1", -4, false}, {"0x10", 16, false},
      {"010", 8, false}, {"0xFFFFFFFF", 2147483647, false}, {"99999999999", 2147483647, false},
      {"'A'", 65, false}, {"'\\n'", 10, false}, {"'\\377'", -1, false},
      {"'AB'", 65, false}, {"''", 0, false}, {"foo", 0, false},
      {"foo(1, (2, 3))", 0, false}, {"foo(1", 0, true}, {"foo(1]", 0, true},
      {"0 && 1 || 1", 1, false}, {"1 || 1/0", 1, true}, {"", 0, true},
      {"( )", 0, true}, {"(1", 1, true}, {"--5", 0, false}, {"- -5", 5, false},
      {"!!1", 0, false}, {"! !1", 1, false}, {"1.5", 1, false}, {"08", 0, false},
      {"-2147483647 - 1", INT32_MIN, false}, {"2147483647 + 1", INT32_MIN, false},
      {"65536 * 65536", 0, false}, {"(-2147483647 - 1) / -1", INT32_MIN, false},
      {"(-2147483647 - 1) % -1", 0, false}, {"3 < 4 == 1", 1, false},
      {"6 & 3 ^ 1 | 8", 11, false}, {"1 // c", 1, false}, {"//", 0, true},
  };
  for (auto &c : cases) {
    Result r = eval(c.in);
    EXPECT_EQ(c.v, r.value) << c.in;
    EXPECT_EQ(c.err, r.error) << c.in;
  }
}

TEST(Calc, StopsAtTheTokenThatEnds) {
  EXPECT_EQ("= 4", eval("3 = 4").rest);
  EXPECT_EQ(3, eval("3 ? 4 : 5").value);
  EXPECT_EQ("? 4 : 5", eval("3 ? 4 : 5").rest);
  EXPECT_EQ("2", eval("1 2").rest);
  EXPECT_EQ("5", eval("--5").rest);
}

TEST(Calc, DeepNestingSetsErrorInsteadOfOverflowing) {
  std::string deep(100000, '(');
  Result r = eval(deep + "1");
  EXPECT_TRUE(r.error);
  std::string unary(100000, '-');
  // Spaces part the minus signs because "--" is one token that ends the evaluation without an
  // error, as "--5" shows, so no nesting would build up.
  for (size_t i = 1; i < unary.size(); i += 2) unary[i] = ' ';
  EXPECT_TRUE(eval(unary + "1").error);
  std::string ok(900, '(');
  EXPECT_FALSE(eval(ok + "1" + std::string(900, ')')).error);
}

// Hooks: a stopping operand hook and a primary hook that gives words values.
int32_t stopAtX(Calc *, Lexer *lx, int32_t, const char *tok, int32_t *) {
  // -1 stops the evaluation at this operand; 0 leaves the operand to the evaluator.
  return lx->len == 1 && *tok == 'x' ? -1 : 0;
}
int32_t wordIs42(Calc *, Lexer *lx, int32_t, const char *, int32_t *v) {
  if (lx->kind != 'w') return 0;
  *v = 42;
  return 1;
}

TEST(Calc, Hooks) {
  std::string s = "1 + w * 2";
  Calc calc;
  Calc_init(&calc);
  calc.primaryHook = wordIs42;
  Lexer lx = Unit_lexer();
  Lexer_set(&lx, s.data(), s.data() + s.size());
  // The word counts as 42, so 1 + 42 * 2 is 85.
  EXPECT_EQ(85, Calc_eval(&calc, &lx, CALC_WHOLE));
  s = "5 + x + 1";
  calc.primaryHook = Calc_noHook;
  calc.operandHook = stopAtX;
  // Assigning to s can move or overwrite the text the lexer points into, so the lexer is set
  // again.
  Lexer_set(&lx, s.data(), s.data() + s.size());
  // Only the inner evaluation stops; the outer one goes on after x.
  EXPECT_EQ(6, Calc_eval(&calc, &lx, CALC_WHOLE));
  Buf_free(&calc.scratch);
}

}  // namespace
