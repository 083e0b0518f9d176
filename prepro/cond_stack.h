// The condition stack of #if, #elif, #else and #endif.
#pragma once
#include <cstdint>

#include "base/buf.h"
#include "lex/calc.h"

enum { COND_ACTIVE = 1, COND_ELSE = 2, COND_TAKEN = 4 };
// Room for this many levels is reserved when the stack is made.
enum { COND_RESERVED_LEVELS = 16 };

struct CondStack {
  Buf levels;      // one level byte per open conditional above the base byte 5
  uint8_t active;  // the COND_ACTIVE bit of the innermost level
  int32_t (*eval)(Calc *calc, Lexer *lx, int32_t level);
  Calc *calc;
};

void CondStack_init(CondStack *cond, Calc *calc);
void CondStack_free(CondStack *cond);
// lexer stands right after the directive word, which starts at word and is
// lexer->len bytes long. Returns 1 when the directive was a conditional one
// accepted cleanly, 0 otherwise; updates active.
int CondStack_directive(CondStack *cond, Lexer *lexer, const char *word);
