// The two-pass byte assembler. It knows no instruction: the header
// x86asm.h turns instructions into the item forms LBL, DB, DW, DD, DB_L,
// DW_L and DD_L, and the passes here turn those items into bytes.
#pragma once
#include <cstdint>
#include <cstdio>

#include "base/buf.h"
#include "lex/calc.h"
#include "lex/lexer.h"

enum { ASM_LABELS = 999 };

struct Assembler {
  int32_t labels[ASM_LABELS];  // byte offset of every label number
  int32_t passesLeft;
};

// Labels start at address 0 and two passes remain.
void Assembler_init(Assembler *as);

// Appends the line "#defineX NAME  defEnum(0)\n" to *defs for every "LBL("
// of the source, in order; an "LBL(" with no ")" after it ends the scan. A
// name seen before (blanks around it aside) gets no second line.
void Assembler_scanLabels(const char *src, int32_t len, Buf *defs);

// Runs the remaining passes over [text, text + len); *out holds the bytes of
// the last pass. Values are evaluated with calc through lx.
void Assembler_passes(Assembler *as, Lexer *lx, Calc *calc, const char *text, int32_t len,
                      Buf *out);

// Writes "[", "%02X " for every byte and "]\n".
void Assembler_printBytes(FILE *f, const char *bytes, int32_t len);
