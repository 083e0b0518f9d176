// Tokenizer: Lexer_scan finds raw classes and the longest operator;
// Lexer_next adds literals, numbers and line comments on top.
#include "lex/lexer.h"

#include <cstring>

namespace {

// Bit sets of operator codes, 64 codes to a word.
inline void setBit(uint64_t *bits, uint32_t code) { bits[code >> 6] |= 1ull << (code & 63); }

}  // namespace

// Packs each blank-separated operator low byte first, so ">>=" becomes 0x3D3E3E, and returns how
// many were stored.
int LexTables_parseOps(int32_t *table, const char *list) {
  int n = 0;
  const signed char *p = (const signed char *)list;
  for (;;) {
    while (*p == ' ') p++;
    if (*p == 0) break;
    int k = 0;
    while (p[k] > 32) k++;
    // An operator that is too long, or a full table, ends the parse and drops the rest of the
    // list; one slot stays free for the closing 0.
    if (k > LEX_OP_MAX_LEN || n >= LEX_OPS_SIZE - 1) break;
    int32_t code = 0;
    for (int i = 0; i < k; i++) code |= (int32_t)(uint8_t)p[i] << (8 * i);
    table[n++] = code;
    p += k;
  }
  table[n] = 0;
  return n;
}

void LexTables_init(LexTables *t) {
  LexTables_parseOps(t->ops4, "");
  LexTables_parseOps(t->ops3, ">>= <<= ...");
  LexTables_parseOps(t->ops2,
                     "== != <= >= << >> ++ -- += -= *= /= %= ^= |= && || -> :: "
                     "// /* ## .. !! %% ~~");
  LexTables_parseOps(t->ops1, "= < > + - * / % ^ & | ! ~ . : #");
  for (int c = 0; c < 256; c++) {
    uint8_t k = CLS_BLANK;
    // strchr also finds the terminating zero of its string, so without this case byte 0 would be
    // classed as an operator.
    if (c == 0) k = CLS_BLANK;
    else if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
             c == '_' || c == '$' || c == '@' || c == '`')
      k = CLS_WORD;
    else if (std::strchr("!#%&*+-./:<=>?^~|", c))
      k = CLS_OP;
    else if (std::strchr("(){},;[]\"'", c))
      k = CLS_PUNCT;
    t->cls[c] = k;
  }
  // The loops below only set bits, so the sets must start from zero; they read the lists parsed
  // above.
  std::memset(t->bits2, 0, sizeof t->bits2);
  std::memset(t->bits1, 0, sizeof t->bits1);
  std::memset(t->starts3, 0, sizeof t->starts3);
  for (const int32_t *op = t->ops3; *op; op++) {
    uint32_t first = (uint32_t)*op & 0xFF;
    t->starts3[first >> 6] |= 1ull << (first & 63);
  }
  for (const int32_t *op = t->ops2; *op; op++) setBit(t->bits2, (uint32_t)*op & 0xFFFF);
  for (const int32_t *op = t->ops1; *op; op++) setBit(t->bits1, (uint32_t)*op & 0xFF);
}

void LexTables_addOperator(LexTables *t, const char *op) {
  size_t n = std::strlen(op);
  if (n < 1 || n > 2) return;
  int32_t *table = n == 1 ? t->ops1 : t->ops2;
  int count = 0;
  while (table[count]) count++;
  if (count >= LEX_OPS_SIZE - 1) return;
  int32_t code = Lexer_opKind(op);
  table[count] = code;
  table[count + 1] = 0;
  // Lexer_scan tests one- and two-character operators by these bits alone, so a list entry without
  // its bit would never match.
  setBit(n == 1 ? t->bits1 : t->bits2, (uint32_t)code);
}

namespace {

inline bool hasBit(const uint64_t *bits, uint32_t code) {
  return (bits[code >> 6] >> (code & 63)) & 1;
}

bool inTable(const int32_t *table, int32_t code) {
  for (; *table; table++)
    if (*table == code) return true;
  return false;
}

}  // namespace

// Returns the start of the next raw token and leaves pos just after it; at the end of the text len
// is 0 and pos is end.
const char *Lexer_scan(Lexer *lx) {
  const uint8_t *cls = lx->tables->cls;
  const char *p = lx->pos, *end = lx->end;
  lx->kind = 0;
  while (p < end && cls[(uint8_t)*p] == CLS_BLANK) p++;
  if (p >= end) {
    lx->cls = CLS_BLANK;
    lx->len = 0;
    lx->pos = end;
    return end;
  }
  uint8_t c = cls[(uint8_t)*p];
  lx->cls = c;
  if (c == CLS_PUNCT) {
    lx->kind = (uint8_t)*p;
    lx->len = 1;
  } else if (c == CLS_WORD) {
    const char *q = p + 1;
    while (q < end && cls[(uint8_t)*q] == CLS_WORD) q++;
    lx->kind = (uint8_t)*p;
    lx->len = (int32_t)(q - p);
  } else {
    uint32_t code = 0;
    // Bytes past the end count as 0. Longer operators are tried first: "<<=1" packs to 0x313D3C3C,
    // whose low three bytes 0x3D3C3C are in ops3, so "<<=" wins over "<<".
    if (end - p >= 4)
      code = (uint32_t)(uint8_t)p[0] | (uint32_t)(uint8_t)p[1] << 8 | (uint32_t)(uint8_t)p[2] << 16 |
             (uint32_t)(uint8_t)p[3] << 24;
    else
      for (int i = 0; p + i < end; i++) code |= (uint32_t)(uint8_t)p[i] << (8 * i);
    const LexTables *t = lx->tables;
    if (t->ops4[0] && inTable(t->ops4, (int32_t)code)) lx->len = 4;
    else if (hasBit(t->starts3, code & 0xFF) && inTable(t->ops3, (int32_t)(code & 0xFFFFFF)))
      lx->len = 3, code &= 0xFFFFFF;
    else if (hasBit(t->bits2, code & 0xFFFF)) lx->len = 2, code &= 0xFFFF;
    else if (hasBit(t->bits1, code & 0xFF)) lx->len = 1, code &= 0xFF;
    else {
      // No operator matches: pos stays on the byte, so another call returns it again, and a loop
      // must stop on len 0 or step over it.
      lx->cls = CLS_BADOP;
      lx->len = 0;
      lx->pos = p;
      return p;
    }
    lx->kind = (int32_t)code;
  }
  lx->pos = p + lx->len;
  return p;
}

namespace {

bool isNumberTail(char c) {
  return c == '.' || c == '_' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
         (c >= 'A' && c <= 'Z');
}

}  // namespace

const char *Lexer_next(Lexer *lx) {
  for (;;) {
    const char *start = Lexer_scan(lx);
    const char *end = lx->end;
    if (start >= end) return start;
    int32_t kind = lx->kind;
    if (kind == KIND_COMMENT) {
      const char *nl = (const char *)std::memchr(start, '\n', (size_t)(end - start));
      if (nl) {
        // The newline is a blank to Lexer_scan, so the search goes on with the next line.
        lx->pos = nl;
        continue;
      }
      lx->pos = end;
      // kind stays KIND_COMMENT, which lets callers tell a trailing comment from a plain end.
      lx->len = 0;
      return end;
    }
    if (kind == '"' || kind == '\'') {
      const char *p = start + 1;
      while (p < end) {
        char c = *p;
        if (c == (char)kind) { p++; break; }
        if (c == '\n') break;
        if (c == '\\') {
          // A backslash at the end of the line or text is kept in the token, which ends there
          // unclosed.
          if (p + 1 >= end || p[1] == '\n') { p++; break; }
          // Skipping the pair keeps an escaped quote from closing the literal.
          p += 2;
          continue;
        }
        p++;
      }
      lx->pos = p;
      lx->len = (int32_t)(p - start);
      return start;
    }
    // For 1.5e+3 the scan stops before the "."; this loop carries on through it and takes a sign
    // only right after an e.
    if (lx->cls == CLS_WORD && kind >= '0' && kind <= '9') {
      const char *p = start + lx->len;
      while (p < end) {
        if (isNumberTail(*p)) p++;
        else if ((*p == '+' || *p == '-') && p[-1] == 'e') p++;
        else break;
      }
      lx->pos = p;
      lx->len = (int32_t)(p - start);
    }
    return start;
  }
}
