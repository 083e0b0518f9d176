// The evaluator record of the driver and its word resolver, which turns
// string literals into text words and the five native names into native
// words.
#pragma once
#include <cstdint>

#include "base/buf.h"
#include "lex/calc.h"
#include "vm/host.h"

struct VmCalc {
  Calc calc;
  Buf *stringPool;     // owns the decoded copies of string literals
  Buf *stringScratch;  // where a literal is decoded before it is copied
  VmHost *host;        // holds the pool, the scratch and the text words
};

// Sets up the record on the host's pool and scratch: error clear,
// Vm_resolveWord as the primary hook and declining operand and operator
// hooks.
void VmCalc_init(VmCalc *vc, VmHost *host);
// Forgets every text word of the record's host and releases their copies.
void VmCalc_releaseTexts(VmCalc *vc);
int32_t Vm_resolveWord(Calc *calc, Lexer *lx, int32_t level, const char *token,
                       int32_t *value);
