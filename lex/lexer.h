// The table-driven tokenizer: byte classes, four operator tables, and token
// cursors that never copy text. A token is a range of the source plus a
// class, a packed kind code and a length.
#pragma once
#include <cstdint>

enum {
  CLS_BLANK = 0,
  CLS_PUNCT = 1,
  CLS_OP = 2,
  CLS_WORD = 3,
  CLS_BADOP = 255,
};

// The kind code of an operator of one to four characters: its bytes
// packed little-endian, the first character in the low byte ("<<" is
// 0x3C3C).
constexpr int32_t Lexer_opKind(const char *op) {
  uint32_t code = 0;
  for (int i = 0; i < 4 && op[i]; i++) code |= (uint32_t)(uint8_t)op[i] << (8 * i);
  return (int32_t)code;
}

// Kind codes of the operators of more than one character that the stages
// look for. One-character operators and punctuation are their own byte.
enum : int32_t {
  KIND_COMMENT = Lexer_opKind("//"),
  KIND_PASTE = Lexer_opKind("##"),
  KIND_INC = Lexer_opKind("++"),
  KIND_SHL = Lexer_opKind("<<"),
  KIND_SHR = Lexer_opKind(">>"),
  KIND_LE = Lexer_opKind("<="),
  KIND_GE = Lexer_opKind(">="),
  KIND_EQ = Lexer_opKind("=="),
  KIND_NE = Lexer_opKind("!="),
  KIND_AND_AND = Lexer_opKind("&&"),
  KIND_OR_OR = Lexer_opKind("||"),
};

// An operator table holds up to LEX_OPS_SIZE - 1 codes and a 0 entry after
// them; operators have one to LEX_OP_MAX_LEN characters.
enum { LEX_OPS_SIZE = 64, LEX_OP_MAX_LEN = 4 };

// Built once by LexTables_init, then only read: the program keeps one set
// that all its lexers share.
struct LexTables {
  int32_t ops4[LEX_OPS_SIZE], ops3[LEX_OPS_SIZE], ops2[LEX_OPS_SIZE], ops1[LEX_OPS_SIZE];
  uint8_t cls[256];
  // The two- and one-character operators again, as one bit per code, so
  // that the scan tests them without walking the lists. Filled by
  // LexTables_init from ops2 and ops1.
  uint64_t bits2[65536 / 64];
  uint64_t bits1[256 / 64];
  uint64_t starts3[256 / 64];  // the first characters of the ops3 operators
};

struct Lexer {
  const LexTables *tables = nullptr;
  const char *pos;
  const char *end;
  uint8_t cls;
  int32_t kind;
  int32_t len;
};

void LexTables_init(LexTables *t);
// Adds an operator of one or two characters to built tables (the clang
// mode reads C sources with "?" as one).
void LexTables_addOperator(LexTables *t, const char *op);
int LexTables_parseOps(int32_t *table, const char *list);
const char *Lexer_scan(Lexer *lx);
const char *Lexer_next(Lexer *lx);

// Whether the current token is the punctuation byte c.
inline bool Lexer_isPunct(const Lexer *lx, char c) {
  return lx->cls == CLS_PUNCT && lx->kind == (uint8_t)c;
}

// Sets up a cursor over [begin, end) that reads with the given tables,
// which must stay valid while it is used.
inline void Lexer_init(Lexer *lx, const LexTables *tables, const char *begin, const char *end) {
  lx->tables = tables;
  lx->pos = begin;
  lx->end = end;
  lx->cls = 0;
  lx->kind = 0;
  lx->len = 0;
}

// Whether the current token is an opening bracket ( [ { or a closing one
// ) ] }. Brackets are only counted, never matched: a ] may close a (.
inline bool Lexer_isOpenBracket(const Lexer *lx) {
  return Lexer_isPunct(lx, '(') || Lexer_isPunct(lx, '[') || Lexer_isPunct(lx, '{');
}
inline bool Lexer_isCloseBracket(const Lexer *lx) {
  return Lexer_isPunct(lx, ')') || Lexer_isPunct(lx, ']') || Lexer_isPunct(lx, '}');
}

// Points a cursor that has its tables at [begin, end).
inline void Lexer_set(Lexer *lx, const char *begin, const char *end) {
  lx->pos = begin;
  lx->end = end;
  lx->cls = 0;
  lx->kind = 0;
  lx->len = 0;
}
