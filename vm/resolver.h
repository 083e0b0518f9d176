// The evaluator record of the driver and its word resolver, which turns
// string literals into text words and the five native names into native
// words.
#pragma once
#include <cstdint>

#include "base/buf.h"
#include "lex/calc.h"

struct VmCalc {
  Calc calc;
  Buf *stringPool;     // owns the decoded copies of string literals
  Buf *stringScratch;  // where a literal is decoded before it is copied
};

// Sets up the record: error clear, empty scratch, Vm_resolveWord as the
// primary hook and declining operand and operator hooks.
void VmCalc_init(VmCalc *vc, Buf *stringPool, Buf *stringScratch);
// Forgets every text word; called before the string pool is released.
void VmCalc_releaseTexts(VmCalc *vc);
int32_t Vm_resolveWord(Calc *calc, Lexer *lx, int32_t level, const char *token,
                       int32_t *value);
