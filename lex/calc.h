// The integer expression evaluator: precedence climbing over Lexer tokens,
// signed 32-bit wrap-around arithmetic, and three hooks for its users.
#pragma once
#include <cstdint>

#include "base/buf.h"
#include "lex/lexer.h"

struct Calc;

// Result: negative stops the evaluation, 1 means handled, anything else lets
// the evaluator handle the token itself.
typedef int32_t (*CalcHook)(Calc *calc, Lexer *lx, int32_t level, const char *token,
                            int32_t *value);

struct Calc {
  uint8_t error;
  Buf scratch;
  CalcHook operandHook;
  CalcHook primaryHook;
  CalcHook operatorHook;
  int32_t depth;  // current recursion depth, bounded by CALC_MAX_DEPTH
  // Where the first error since error was last clear was met (a place in
  // the text, the end of the text included) and what it was.
  const char *errorAt;
  const char *errorWhat;
};

// Evaluation levels: a binary operator is taken while the level is above
// its precedence number. CALC_WHOLE evaluates a whole expression, CALC_PAREN
// the inside of parentheses, CALC_UNARY the operand of a unary operator
// (which binds tighter than every binary one).
enum { CALC_WHOLE = 32767, CALC_PAREN = 99, CALC_UNARY = 2 };
enum { CALC_MAX_DEPTH = 1000 };

// A hook that always declines.
int32_t Calc_noHook(Calc *, Lexer *, int32_t, const char *, int32_t *);
void Calc_init(Calc *calc);
int32_t Calc_eval(Calc *calc, Lexer *lx, int32_t level);
// Reads a number with automatic base (0x hex, leading 0 octal, else
// decimal); values beyond a signed 32-bit integer read as 2147483647.
int32_t Calc_readNumber(const char *p, const char *end);
