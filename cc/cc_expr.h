// Expressions: one operand with the binary operators that bind tighter
// than a level, as in the evaluator, emitting one instruction macro per
// operation into a temporary of the statement.
#pragma once
#include <cstdint>

#include "cc/cc_out.h"

enum {
  CC_BOOL = 1,   // the value is 0 or 1
  CC_CONST = 2,  // the value is a number written in the source
  CC_UNKNOWN = 4,  // an undeclared name, reported already
  CC_TEMP = 8,     // a temporary of its own that nothing else reads
  CC_DCONST = 16,  // a double number written in the source, loaded into name
};

// What an expression gave: the name of its value (a variable's spelling, a
// "CInt:" constant, a temporary or "tmp0" after a native call), the
// variable when it is one that can be assigned, and what is known of it.
struct CcValue {
  const char *name = nullptr;  // nullptr after an error
  CcVar *var = nullptr;
  int32_t flags = 0;
  // A value of == or != between a register and a number, and where its
  // instruction begins in the text and among the origins: a jump on it
  // can take its place.
  int32_t equal = 0;  // '=' for ==, '!' for !=, 0 for any other value
  const char *reg = nullptr, *number = nullptr;
  int32_t textMark = 0, originMark = 0;
  // An element of an array read into name: the array's operand and the
  // index, where a write to the element is stored back.
  const char *array = nullptr, *index = nullptr;
  int32_t type = CC_INT;  // CC_DOUBLE: name is a double register
  double dvalue = 0;      // the value of a CC_DCONST
  // The value of a call that tells its function it is used: where the 1 of
  // that word's store lies in the text, to make it 0 when the value is
  // dropped after all (CcExpr_drop); -1 for any other value.
  int32_t usedMark = -1;
};

// Reads an expression at the level (see COMPILER_STATEMENTS and the
// others): operators of precedence number g are taken while level > g.
CcValue CcExpr_parse(Compiler *c, int level);
// The value v is not used: a call that checks whether its value is used
// learns that it is not.
void CcExpr_drop(Compiler *c, const CcValue &v);
// Reads a ")" that closes the "(" at open; reports its absence.
bool CcExpr_close(Compiler *c, const char *open);

// Reads a condition that ends before the token end (")" or ";") and emits
// the jumps that go to label (a label's name) when its truth is when, and
// go on otherwise. && and || jump from each part, as C evaluates them.
bool CcExpr_branch(Compiler *c, bool when, const char *label, char end);
// Whether the condition ahead, up to end, is a chain of && or || at its top
// (it is not read).
bool CcExpr_isChain(Compiler *c, char end);
// Emits the jump to label when the truth of v is when; a number decides at
// compile time.
bool CcExpr_jump(Compiler *c, const CcValue &v, bool when, const char *label);

// Conversions as C makes them where a value meets a type: v as a double
// (in a double register), or as an int (a double truncated toward zero).
// The name is nullptr after an error.
CcValue CcExpr_toDouble(Compiler *c, const CcValue &v, const char *at);
CcValue CcExpr_toInt(Compiler *c, const CcValue &v, const char *at);
// Emits dst = v for a destination of the type, converting v.
bool CcExpr_assign(Compiler *c, const char *dst, int32_t type, const CcValue &v, const char *at);
// The two words of a double, "CInt:LO, CInt:HI", low-order word first.
const char *CcExpr_doubleWords(Compiler *c, double d);
// Whether tok begins a floating constant (1.5, 2e-3, .5, 1.); if so reads
// it (and the lexer goes past it), sets *value and returns true; reports a
// malformed one and sets *bad.
bool CcExpr_floating(Compiler *c, const CcTok &tok, double *value, bool *bad);
