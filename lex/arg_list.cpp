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
    } else if (Lexer_isCloseBracket(lx)) {
      if (--depth < 0) break;
    } else if (!open && depth == 0) {
      ArgList_Item *it = (ArgList_Item *)Buf_push(args, sizeof(ArgList_Item));
      it->start = tok;
      it->len = 0;
      open = true;
    }
    if (Lexer_isOpenBracket(lx)) depth++;
    prevEnd = tok + lx->len;
  }
  if (open) {
    ArgList_Item *it = ArgList_items(*args) + ArgList_count(*args) - 1;
    it->len = (int32_t)(prevEnd - it->start);
  }
  return tok;
}

namespace {

// Each letter of a one-letter escape, followed by the byte it stands for.
constexpr char SIMPLE_ESCAPES[] = "a\ab\bf\fn\nr\rt\tv\v";
// Zero bytes kept after the text while it is decoded, so that looking one
// byte past any escape stays inside the buffer.
enum { GUARD_BYTES = 4 };

}  // namespace

void unescapeText(Buf *buf) {
  int32_t len = Buf_len(*buf);
  Buf_reserveMore(buf, GUARD_BYTES);
  char *s = *buf;
  std::memset(s + len, 0, GUARD_BYTES);
  const char *r = s, *end = s + len;
  char *w = s;
  while (r < end) {
    if (*r != '\\') {
      *w++ = *r++;
      continue;
    }
    char c = r[1];
    const char *simple = std::strchr(SIMPLE_ESCAPES, c);
    if (c && simple && (simple - SIMPLE_ESCAPES) % 2 == 0) {
      *w++ = simple[1];
      r += 2;
      continue;
    }
    int base = (c >= '0' && c <= '7') ? 8 : c == 'x' ? 16 : 0;
    if (base) {
      int64_t v;
      const char *p = Text_readDigits(r + (base == 8 ? 1 : 2), end, base, INT32_MAX, &v);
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
