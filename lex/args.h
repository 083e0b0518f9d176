// Bracketed argument lists cut into ranges of the text, and in-place
// decoding of backslash escapes.
#pragma once
#include <cstdint>

#include "base/buf.h"
#include "lex/lexer.h"

// One argument: a range of the text the lexer walks.
struct ArgItem {
  const char *start;
  int32_t len;
};

inline int32_t Args_count(Buf args) { return Buf_len(args) / (int32_t)sizeof(ArgItem); }
inline ArgItem *Args_items(Buf args) { return (ArgItem *)args; }

// The lexer stands right after the opening bracket. Fills args and returns
// the start of the token that ended the list; lx->kind tells which.
const char *Lexer_splitArgs(Lexer *lx, Buf *args);
void unescapeText(Buf *buf);
