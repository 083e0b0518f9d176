// The two-pass byte assembler: label scan over the raw source, then two
// passes over the preprocessed items. The first pass only fixes the label
// addresses; every item has a byte count that does not depend on any value,
// so the second pass emits the same bytes at the same places with forward
// references resolved.
#include "asm/assembler.h"

#include <cstring>

void Assembler_init(Assembler *as) {
  std::memset(as->labels, 0, sizeof as->labels);
  as->passesLeft = 2;
}

// The first "LBL(" in [p, end), or null.
static const char *findMark(const char *p, const char *end) {
  for (; end - p >= 4; p++)
    if (std::memcmp(p, "LBL(", 4) == 0) return p;
  return nullptr;
}

void Assembler_scanLabels(const char *src, int32_t len, Buf *defs) {
  const char *end = src + len, *p = src;
  for (;;) {
    const char *mark = findMark(p, end);
    if (!mark) return;
    const char *name = mark + 4;
    const char *close = (const char *)std::memchr(name, ')', (size_t)(end - name));
    if (!close) return;
    Buf_printf(defs, "#defineX %.*s  defEnum(0)\n", (int)(close - name), name);
    p = close;
  }
}

static bool isWord(const char *tok, int32_t len, const char *word) {
  return (int32_t)std::strlen(word) == len && std::memcmp(tok, word, (size_t)len) == 0;
}

// A reference operand of the computed forms: 0 is itself, 1 the current
// position, 2 to 998 a label, anything else a plain value.
static int32_t labelValue(const Assembler *as, int32_t n, int32_t here) {
  if (n == 1) return here;
  if (n >= 2 && n < ASM_LABELS) return as->labels[n];
  return n;
}

static void emit(Buf *out, uint32_t v, int width) {
  for (int i = 0; i < width; i++) {
    char b = (char)(v >> (8 * i));
    Buf_append(out, &b, 1);
  }
}

// One computed item after its keyword: s a s b s c s, every s one token
// that is read and ignored.
static int32_t computed(Assembler *as, Lexer *lx, Calc *calc, int32_t here) {
  int32_t v[3];
  for (int i = 0; i < 3; i++) {
    Lexer_next(lx);
    v[i] = Calc_eval(calc, lx, CALC_WHOLE);
  }
  Lexer_next(lx);
  uint32_t a = (uint32_t)labelValue(as, v[0], here);
  uint32_t b = (uint32_t)labelValue(as, v[1], here);
  return (int32_t)(a + (uint32_t)v[2] - b);
}

static void pass(Assembler *as, Lexer *lx, Calc *calc, Buf *out) {
  for (;;) {
    const char *tok = Lexer_next(lx);
    if (lx->kind == 0) return;
    int32_t n = lx->len, here = Buf_len(*out);
    if (isWord(tok, n, "LBL")) {
      int32_t e = Calc_eval(calc, lx, CALC_WHOLE);
      if (e >= 0 && e < ASM_LABELS) as->labels[e] = here;
      continue;
    }
    int width = 0;
    bool fromLabels = false;
    if (isWord(tok, n, "DB_L")) width = 1, fromLabels = true;
    else if (isWord(tok, n, "DW_L")) width = 2, fromLabels = true;
    else if (isWord(tok, n, "DD_L")) width = 4, fromLabels = true;
    else if (isWord(tok, n, "DB")) width = 1;
    else if (isWord(tok, n, "DW")) width = 2;
    else if (isWord(tok, n, "DD")) width = 4;
    if (!width) continue;  // separators and unknown tokens
    int32_t v = fromLabels ? computed(as, lx, calc, here) : Calc_eval(calc, lx, CALC_WHOLE);
    emit(out, (uint32_t)v, width);
  }
}

void Assembler_passes(Assembler *as, Lexer *lx, Calc *calc, const char *text, int32_t len,
                      Buf *out) {
  while (as->passesLeft != 0) {
    Lexer_set(lx, text, text + len);
    Buf_setLen(out, 0);
    pass(as, lx, calc, out);
    as->passesLeft--;
  }
}

void Assembler_printBytes(FILE *f, const char *bytes, int32_t len) {
  std::fputc('[', f);
  for (int32_t i = 0; i < len; i++) std::fprintf(f, "%02X ", (unsigned char)bytes[i]);
  std::fputs("]\n", f);
}
