// The two-pass byte assembler. It knows no instruction: the header
// x86asm.h turns instructions into the item forms LBL, DB, DW, DD, DB_L,
// DW_L, DD_L, DB_S, DBS and CHECK, and the passes here turn those items into
// bytes.
//
// CHECK(c, "message", text) is the header's way to refuse operands it can
// tell apart only by value: it stands as an item of no bytes or as a term of
// value 0 in a value, and when c is 0, or cannot be computed (a name in it
// that nothing defined), the message is noted at text, the operand as the
// source wrote it. The text may list several operands separated by commas:
// the message is then about the last one, and the others show where it is.
//
// The last pass also notes every problem it meets (text that forms no item,
// a value that does not fit its item, a label marked twice or never, ...)
// without changing a byte: the caller decides how to report them.
#pragma once
#include <cstdint>
#include <cstdio>

#include "base/buf.h"
#include "lex/calc.h"
#include "lex/lexer.h"

enum { ASM_LABELS = 999, ASM_FIRST_LABEL = 2 };

enum AsmProblemKind {
  ASM_UNKNOWN_TEXT,    // tokens that form no item; at is the first of them
  ASM_UNKNOWN_NAME,    // a name in a value that nothing defined
  ASM_UNMARKED_LABEL,  // a reference to label number value, never marked
  ASM_TEXT_VALUE,      // a string literal where a number belongs
  ASM_NOT_A_VALUE,     // a token that cannot begin a value
  ASM_BAD_NUMBER,      // a number with bytes that are not its digits
  ASM_BIG_NUMBER,      // a number above 2147483647, read as 2147483647
  ASM_BAD_VALUE,       // the evaluator failed (a missing ")", a division by 0)
  ASM_OUT_OF_RANGE,    // value is outside lo..hi, the range of its item
  ASM_MARKED_TWICE,    // label number value marked again; first: the first mark
  ASM_LABEL_RANGE,     // a mark with a number outside 2 to 998
  ASM_STOP,            // a byte that forms no token: nothing after it is read
  ASM_BAD_LIST,        // a DBS list that lacks "(", "," or ")" at at
  ASM_OPEN_STRING,     // a string literal without its closing quote
  ASM_LABEL_OFFSET,    // a label number with more added to it: another label
  ASM_CHECK,           // a CHECK that failed: message, and at the operands' text
  ASM_LONG_CHAR,       // a character literal of more or less than one byte
};

// Flags of a problem.
enum {
  ASM_IN_LABEL_SLOT = 1,  // the name stands where a label number belongs
  ASM_CALLED = 2,         // the name is followed directly by "("
  ASM_SCALED = 4,         // the name is followed by "*"
  ASM_RELATIVE = 8,       // the value is a distance from the current position
  ASM_STRAY = 16,         // text left inside an item's operands, no item name
};

struct AsmProblem {
  int32_t kind;
  int32_t at, len;  // the text at fault, as offsets into the item text
  int32_t flags;
  int32_t value;
  int32_t label;  // the label number it concerns, or -1
  int32_t lo, hi;
  int32_t first;  // ASM_MARKED_TWICE: offset of the first mark
  int32_t msg, msgLen;  // ASM_CHECK: the message, as offsets into the item text
};

struct Assembler {
  int32_t labels[ASM_LABELS];  // byte offset of every label number
  int32_t passesLeft;
  Buf problems;  // AsmProblem[], in text order, from the last pass
};

// Labels start at address 0 and two passes remain.
void Assembler_init(Assembler *as);
void Assembler_free(Assembler *as);
inline int32_t Assembler_problemCount(const Assembler *as) {
  return Buf_len(as->problems) / (int32_t)sizeof(AsmProblem);
}
inline const AsmProblem *Assembler_problem(const Assembler *as, int32_t i) {
  return (const AsmProblem *)as->problems + i;
}

// Appends the line "#defineX NAME  defEnum(0)\n" to *defs for every "LBL("
// of the source, in order; an "LBL(" with no ")" after it ends the scan. A
// name seen before (blanks around it aside) gets no second line. With names
// given, it also receives each name, blanks around it removed and a zero
// byte after it, in the order of their numbers (2, 3, ...).
void Assembler_scanLabels(const char *src, int32_t len, Buf *defs, Buf *names = nullptr);

// Runs the remaining passes over [text, text + len); *out holds the bytes of
// the last pass, and the assembler its problems. Values are evaluated with
// calc through lx.
void Assembler_passes(Assembler *as, Lexer *lx, Calc *calc, const char *text, int32_t len,
                      Buf *out);

// Writes "[", "%02X " for every byte and "]\n".
void Assembler_printBytes(FILE *f, const char *bytes, int32_t len);
