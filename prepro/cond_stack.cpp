// The condition stack of #if, #elif, #else and #endif: one level byte per
// open conditional above a base level that is always active. A condition
// that cannot be evaluated cleanly counts as true, and the caller passes its
// line on to the output, where it shows up as the error.
#include "prepro/cond_stack.h"

#include "base/text.h"

void CondStack_init(CondStack *cond, Calc *calc) {
  cond->levels = Buf_empty;
  Buf_reserve(&cond->levels, COND_RESERVED_LEVELS);
  Buf_setLen(&cond->levels, 1);
  cond->levels[0] = COND_ACTIVE | COND_TAKEN;
  cond->active = 1;
  cond->eval = Calc_eval;
  cond->calc = calc;
}

void CondStack_free(CondStack *cond) { Buf_free(&cond->levels); }

namespace {

int32_t depth(const CondStack *cond) { return Buf_len(cond->levels); }
char *innermost(CondStack *cond) { return cond->levels + depth(cond) - 1; }
bool parentActive(const CondStack *cond) {
  return (cond->levels[depth(cond) - 2] & COND_ACTIVE) != 0;
}

// Evaluates the condition that follows the directive word.
bool conditionTrue(CondStack *cond, Lexer *lexer) {
  return cond->eval(cond->calc, lexer, CALC_WHOLE) != 0;
}

// After the condition, only the end of the line (or a comment running to
// it) may follow, and the evaluation must have gone without error.
bool conditionClean(CondStack *cond, Lexer *lexer) {
  Lexer_next(lexer);
  return (lexer->kind == 0 || lexer->kind == KIND_COMMENT) && cond->calc->error == 0;
}

int directiveIf(CondStack *cond, Lexer *lexer) {
  *(char *)Buf_push(&cond->levels, 1) = 0;
  char *level = innermost(cond);
  bool evaluated = parentActive(cond);
  if (evaluated && conditionTrue(cond, lexer)) *level = COND_ACTIVE | COND_TAKEN;
  int result = 1;
  if (!conditionClean(cond, lexer)) {
    if (evaluated) *level = COND_ACTIVE | COND_TAKEN;
    result = 0;
  }
  cond->active = *level & COND_ACTIVE;
  return result;
}

int directiveElif(CondStack *cond, Lexer *lexer) {
  if (depth(cond) <= 1 || (*innermost(cond) & COND_ELSE)) return 0;
  char *level = innermost(cond);
  *level &= ~COND_ACTIVE;
  bool evaluated = parentActive(cond) && !(*level & COND_TAKEN);
  if (evaluated && conditionTrue(cond, lexer)) *level = COND_ACTIVE | COND_TAKEN;
  int result = 1;
  if (!conditionClean(cond, lexer)) {
    if (evaluated) *level = COND_ACTIVE | COND_TAKEN;
    result = 0;
  }
  cond->active = *level & COND_ACTIVE;
  return result;
}

int directiveElse(CondStack *cond) {
  if (depth(cond) <= 1 || (*innermost(cond) & COND_ELSE)) return 0;
  char *level = innermost(cond);
  *level = (char)((*level & COND_TAKEN) | COND_ELSE);
  if (parentActive(cond) && !(*level & COND_TAKEN))
    *level = COND_ACTIVE | COND_ELSE | COND_TAKEN;
  cond->active = *level & COND_ACTIVE;
  return 1;
}

int directiveEndif(CondStack *cond) {
  if (depth(cond) <= 1) return 0;
  Buf_setLen(&cond->levels, depth(cond) - 1);
  cond->active = *innermost(cond) & COND_ACTIVE;
  return 1;
}

}  // namespace

int CondStack_directive(CondStack *cond, Lexer *lexer, const char *word) {
  cond->calc->error = 0;
  int32_t n = lexer->len;
  if (Text_wordIs(word, n, "if")) return directiveIf(cond, lexer);
  if (Text_wordIs(word, n, "elif")) return directiveElif(cond, lexer);
  if (Text_wordIs(word, n, "else")) return directiveElse(cond);
  if (Text_wordIs(word, n, "endif")) return directiveEndif(cond);
  return 0;
}
