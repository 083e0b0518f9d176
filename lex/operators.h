// The binary operators of integer expressions and their precedence
// numbers, shared by the expression evaluator and the C compiler: a smaller
// number binds tighter, and an operator with number P is taken while the
// caller's level is above P, its right operand read at level P, which makes
// every one of them left-associative.
#pragma once
#include <cstdint>

struct BinaryOp {
  int32_t kind;        // the operator's bytes packed little-endian
  int32_t precedence;  // 3 (* / %) to 12 (||)
  const char *text;    // as written
};

// The operator of that kind, or nullptr when the kind is none of them.
const BinaryOp *BinaryOp_find(int32_t kind);
// Its precedence number, or 0 when the kind is no binary operator.
int32_t BinaryOp_precedence(int32_t kind);
