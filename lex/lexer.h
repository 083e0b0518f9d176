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

// Kind codes of operators: their bytes packed little-endian.
enum : int32_t {
  KIND_COMMENT = 0x2F2F,  // "//"
};

struct LexTables {
  int32_t ops4[64], ops3[64], ops2[64], ops1[64];
  uint8_t cls[256];
};

struct Lexer {
  const LexTables *tables;
  const char *pos;
  const char *end;
  uint8_t cls;
  int32_t kind;
  int32_t len;
};

// The one instance the whole program shares.
extern LexTables lexTables;

void LexTables_init(LexTables *t);
int LexTables_parseOps(int32_t *table, const char *list);
const char *Lexer_scan(Lexer *lx);
const char *Lexer_next(Lexer *lx);

// Points a cursor at [begin, end) using the shared tables.
inline void Lexer_set(Lexer *lx, const char *begin, const char *end) {
  lx->tables = &lexTables;
  lx->pos = begin;
  lx->end = end;
  lx->cls = 0;
  lx->kind = 0;
  lx->len = 0;
}
