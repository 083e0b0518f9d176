// The binary operator table.
#include "lex/operators.h"

#include "lex/lexer.h"

namespace {

// Finds a binary operator and its precedence by walking one constant table; the first match wins,
// so the order of these distinct kinds does not matter.
const BinaryOp binaryOps[] = {
    {'*', 3, "*"},          {'/', 3, "/"},        {'%', 3, "%"},        {'+', 4, "+"},
    {'-', 4, "-"},          {KIND_SHL, 5, "<<"},  {KIND_SHR, 5, ">>"},  {'<', 6, "<"},
    {KIND_LE, 6, "<="},     {'>', 6, ">"},        {KIND_GE, 6, ">="},   {KIND_EQ, 7, "=="},
    {KIND_NE, 7, "!="},     {'&', 8, "&"},        {'^', 9, "^"},        {'|', 10, "|"},
    {KIND_AND_AND, 11, "&&"}, {KIND_OR_OR, 12, "||"},
};

}  // namespace

const BinaryOp *BinaryOp_find(int32_t kind) {
  // Lexer_scan leaves kind 0 at the end of the text, so it never names an operator.
  if (kind == 0) return nullptr;
  for (const BinaryOp &op : binaryOps)
    if (op.kind == kind) return &op;
  return nullptr;
}

int32_t BinaryOp_precedence(int32_t kind) {
  const BinaryOp *op = BinaryOp_find(kind);
  return op ? op->precedence : 0;
}
