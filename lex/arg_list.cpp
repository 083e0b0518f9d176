// Argument lists and escape sequences.
#include "lex/arg_list.h"

#include <cstring>

#include "base/text.h"

const char *Lexer_splitArgs(Lexer *lx, Buf *args) {
  Buf_setLen(args, 0);
  int depth = 0;
  bool open = false;
  const char *prevEnd = nullptr;
  const char *tok;
  for (;;) {
    tok = Lexer_next(lx);
    if (lx->len == 0) break;
    if (Lexer_isPunct(lx, ',')) {
      if (depth == 0) {
        if (open) {
          ArgList_Item *it = ArgList_items(*args) + ArgList_count(*args) - 1;
          it->len = (int32_t)(prevEnd - it->start);
          open = false;
        }
      }
    } else if (Lexer_isPunct(lx, ')') || Lexer_isPunct(lx, ']') || Lexer_isPunct(lx, '}')) {
      if (--depth < 0) break;
    } else if (!open && depth == 0) {
      ArgList_Item *it = (ArgList_Item *)Buf_push(args, sizeof(ArgList_Item));
      it->start = tok;
      it->len = 0;
      open = true;
    }
    if (Lexer_isPunct(lx, '(') || Lexer_isPunct(lx, '[') || Lexer_isPunct(lx, '{')) depth++;
    prevEnd = tok + lx->len;
  }
  if (open) {
    ArgList_Item *it = ArgList_items(*args) + ArgList_count(*args) - 1;
    it->len = (int32_t)(prevEnd - it->start);
  }
  return tok;
}

void unescapeText(Buf *buf) {
  int32_t len = Buf_len(*buf);
  Buf_reserveMore(buf, 4);
  char *s = *buf;
  std::memset(s + len, 0, 4);
  const char *r = s, *end = s + len;
  char *w = s;
  while (r < end) {
    if (*r != '\\') {
      *w++ = *r++;
      continue;
    }
    char c = r[1];
    const char *simple = std::strchr("a\ab\bf\fn\nr\rt\tv\v", c);
    if (c && simple && (simple - "a\ab\bf\fn\nr\rt\tv\v") % 2 == 0) {
      *w++ = simple[1];
      r += 2;
      continue;
    }
    int base = (c >= '0' && c <= '7') ? 8 : c == 'x' ? 16 : 0;
    if (base) {
      const char *p = r + (base == 8 ? 1 : 2);
      int64_t v = 0;
      for (int d; (d = Text_digitValue(*p, base)) >= 0; p++)
        if ((v = v * base + d) > INT32_MAX) v = INT32_MAX;
      *w++ = (char)(v & 0xFF);
      if (*p == ',' || *p == '.' || *p == ';' || *p == ':' || (*p == 0 && p >= end)) p++;
      r = p;
      continue;
    }
    *w++ = c;  // another byte, or the first guard zero after a lone backslash
    r += 2;
  }
  Buf_setLen(buf, w - s);
  (*buf)[w - s] = 0;
}
