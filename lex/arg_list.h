// Bracketed argument lists cut into ranges of the text, and in-place
// decoding of backslash escapes.
#pragma once
#include <cstdint>

#include "base/buf.h"
#include "lex/lexer.h"

// One argument: a range of the text the lexer walks.
struct ArgList_Item {
  const char *start;
  int32_t len;
};

inline int32_t ArgList_count(Buf args) { return Buf_len(args) / (int32_t)sizeof(ArgList_Item); }
inline ArgList_Item *ArgList_items(Buf args) { return (ArgList_Item *)args; }

// The lexer stands right after the opening bracket. Fills args and returns
// the start of the token that ended the list; lx->kind tells which.
const char *Lexer_splitArgs(Lexer *lx, Buf *args);
void unescapeText(Buf *buf);
