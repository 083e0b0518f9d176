// Expression evaluator.
#include "lex/calc.h"

#include "base/text.h"
#include "lex/arg_list.h"
#include "lex/operators.h"

// Evaluates integer expressions by precedence climbing over lexer tokens. Calc_eval reads one
// value through operand, then folds in binary operators for as long as the level allows, calling
// itself for each right operand; operand calls back into Calc_eval for parentheses and unary
// operators. Hooks can take over a token or stop the evaluation. Errors do not unwind but set a
// flag in the Calc, so a caller clears it beforehand and tests it afterwards.
int32_t Calc_noHook(Calc *, Lexer *, int32_t, const char *, int32_t *) { return 0; }

void Calc_init(Calc *calc) {
  calc->error = 0;
  calc->scratch = Buf_empty;
  calc->operandHook = calc->primaryHook = calc->operatorHook = Calc_noHook;
  calc->depth = 0;
  calc->errorAt = calc->errorWhat = nullptr;
}

namespace {

// Sets the error flag; the first error also records its place and kind.
void fail(Calc *calc, const char *at, const char *what) {
  if (!calc->error) {
    calc->errorAt = at;
    calc->errorWhat = what;
  }
  calc->error = 1;
}

int32_t operand(Calc *calc, Lexer *lx, int32_t level, int32_t *value);

}  // namespace

int32_t Calc_readNumber(const char *p, const char *end) {
  int base = 10;
  if (p < end && *p == '0') {
    if (p + 1 < end && (p[1] == 'x' || p[1] == 'X')) base = 16, p += 2;
    else base = 8;
  }
  int64_t v;
  Text_readDigits(p, end, base, INT32_MAX, &v);
  return (int32_t)v;
}

namespace {

// The value of a binary operator applied to a and b.
int32_t combine(Calc *calc, int32_t kind, int32_t a, int32_t b) {
  uint32_t ua = (uint32_t)a, ub = (uint32_t)b;
  switch (kind) {
    case '*': return (int32_t)(ua * ub);
    case '/':
    case '%':
      if (b == 0) { calc->error = 1; return 0; }
      // INT32_MIN / -1 does not fit in 32 bits and is undefined in C++, so -1 is handled apart;
      // the unsigned negation wraps back to INT32_MIN.
      if (b == -1) return kind == '/' ? (int32_t)(0u - ua) : 0;
      return kind == '/' ? a / b : a % b;
    case '+': return (int32_t)(ua + ub);
    case '-': return (int32_t)(ua - ub);
    // Only the low five bits of the count are used, so 1 << 33 gives 2.
    case KIND_SHL: return (int32_t)(ua << (b & 31));
    case KIND_SHR: return a >> (b & 31);
    case '<': return a < b;
    case KIND_LE: return a <= b;
    case '>': return a > b;
    case KIND_GE: return a >= b;
    case KIND_EQ: return a == b;
    case KIND_NE: return a != b;
    case '&': return a & b;
    case '^': return a ^ b;
    case '|': return a | b;
    case KIND_AND_AND: return a && b;
    case KIND_OR_OR: return a || b;
  }
  return 0;
}

}  // namespace

int32_t Calc_eval(Calc *calc, Lexer *lx, int32_t level) {
  int32_t value = 0;
  // Parentheses, unary operators and right operands each recurse, so this bounds the native stack;
  // returning before the increment keeps depth balanced.
  if (calc->depth >= CALC_MAX_DEPTH) {
    fail(calc, lx->pos, "expression nested too deeply");
    return 0;
  }
  calc->depth++;
  if (operand(calc, lx, level, &value) >= 0) {
    for (;;) {
      const char *tok = Lexer_next(lx);
      int32_t r = calc->operatorHook(calc, lx, level, tok, &value);
      if (r < 0) break;
      if (r == 1) continue;
      int p = lx->cls == CLS_OP ? BinaryOp_precedence(lx->kind) : 0;
      // In 8-3-2 the right operand of the first minus is read at level 4, where the second minus
      // (4) is not taken, so 5 comes first and then 3.
      if (p && level > p) {
        int32_t kind = lx->kind;
        int32_t rhs = Calc_eval(calc, lx, p);
        if (rhs == 0 && (kind == '/' || kind == '%')) fail(calc, tok, "division by zero");
        value = combine(calc, kind, value, rhs);
        continue;
      }
      // The token is put back for the caller, such as the ")" that operand checks for.
      lx->pos = tok;
      break;
    }
  }
  calc->depth--;
  return value;
}

namespace {

// Reads one operand into *value. Returns negative when a hook stopped the
// evaluation (no operator loop follows), 0 otherwise.
int32_t operand(Calc *calc, Lexer *lx, int32_t level, int32_t *value) {
  const char *tok = Lexer_next(lx);
  int32_t len = lx->len;
  int32_t r = calc->operandHook(calc, lx, level, tok, value);
  if (r < 0) return -1;
  if (r == 1) return 0;
  if (len == 0 || lx->kind == KIND_COMMENT) {
    fail(calc, tok, "expected an expression");
    return -1;
  }
  // A hook that declines must leave the token current, as its kind and class are read from lx
  // afterwards.
  int32_t kind = lx->kind;
  if (Lexer_isPunct(lx, '(')) {
    *value = Calc_eval(calc, lx, CALC_PAREN);
    const char *close = Lexer_next(lx);
    if (!Lexer_isPunct(lx, ')')) fail(calc, close, "expected ')'");
    return 0;
  }
  if (level >= CALC_UNARY && lx->cls == CLS_OP &&
      (kind == '+' || kind == '-' || kind == '!' || kind == '~')) {
    int32_t v = Calc_eval(calc, lx, CALC_UNARY);
    *value = kind == '+' ? v : kind == '-' ? (int32_t)(0u - (uint32_t)v) : kind == '!' ? !v : ~v;
    return 0;
  }
  r = calc->primaryHook(calc, lx, level, tok, value);
  if (r < 0) return -1;
  if (r == 1) return 0;
  char c = *tok;
  if (c >= '0' && c <= '9') {
    *value = Calc_readNumber(tok, tok + len);
  } else if (c == '\'' && len >= 2) {
    // The text between the quotes is unescaped in scratch; its first byte, taken as signed, is the
    // value, and an empty literal gives 0.
    Buf_setLen(&calc->scratch, 0);
    Buf_append(&calc->scratch, tok + 1, len - 2);
    unescapeText(&calc->scratch);
    *value = Buf_len(calc->scratch) > 0 ? (int32_t)(int8_t)calc->scratch[0] : 0;
  } else if (tok + len < lx->end && tok[len] == '(') {
    // The argument list is read past and the value stays as it was, 0 from Calc_eval unless a hook
    // set it.
    Lexer_next(lx);
    Lexer_splitArgs(lx, &calc->scratch);
    if (!Lexer_isPunct(lx, ')')) fail(calc, lx->pos - lx->len, "expected ')'");
  }
  return 0;
}

}  // namespace
