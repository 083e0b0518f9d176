// Placeholder until the conditional directives land.
#include "prepro/cond_stack.h"

void CondStack_init(CondStack *cond, Calc *calc) {
  cond->levels = Buf_empty;
  Buf_reserve(&cond->levels, 16);
  Buf_setLen(&cond->levels, 1);
  cond->levels[0] = 5;
  cond->active = 1;
  cond->eval = Calc_eval;
  cond->calc = calc;
}

void CondStack_free(CondStack *cond) { Buf_free(&cond->levels); }

int CondStack_directive(CondStack *, Lexer *, const char *) { return 0; }
