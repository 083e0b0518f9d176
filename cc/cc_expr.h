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
};

// What an expression gave: the name of its value (a variable's spelling, a
// "CInt:" constant, a temporary or "tmp0" after a native call), the
// variable when it is one that can be assigned, and what is known of it.
struct CcValue {
  const char *name;  // nullptr after an error
  CcVar *var;
  int32_t flags;
};

// Reads an expression at the level (see COMPILER_STATEMENTS and the
// others): operators of precedence number g are taken while level > g.
CcValue CcExpr_parse(Compiler *c, int level);
// Reads a ")" that closes the "(" at open; reports its absence.
bool CcExpr_close(Compiler *c, const char *open);
