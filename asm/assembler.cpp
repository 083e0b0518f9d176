// The two-pass byte assembler: label scan over the raw source, then two
// passes over the preprocessed items. The first pass only fixes the label
// addresses; every item has a byte count that does not depend on any value,
// so the second pass emits the same bytes at the same places with forward
// references resolved.
#include "asm/assembler.h"

#include <cstring>

#include "base/text.h"

void Assembler_init(Assembler *as) {
  std::memset(as->labels, 0, sizeof as->labels);
  as->passesLeft = 2;
}

// The label form, and the first one in [p, end), or null.
constexpr Text_Spelling LABEL_MARK = Text_spelling("LBL(");

static const char *findMark(const char *p, const char *end) {
  return Text_find(p, end, LABEL_MARK.text, LABEL_MARK.len);
}

// The names that already have a define line, as an open-addressing hash
// set of text ranges (the range of a slot is null while it is free).
struct NameSet {
  Buf slots;  // NameRange[capacity], capacity a power of two
  int32_t count;
};
struct NameRange {
  const char *p;
  int32_t len;
};

// Adds the name; false when it was there already.
static bool NameSet_add(NameSet *set, const char *p, int32_t len) {
  int32_t cap = Buf_len(set->slots) / (int32_t)sizeof(NameRange);
  if (2 * (set->count + 1) > cap) {
    Buf old = set->slots;
    int32_t oldCap = cap;
    cap = cap ? 2 * cap : 64;
    set->slots = Buf_empty;
    Buf_zeroExtend(&set->slots, (int64_t)cap * (int64_t)sizeof(NameRange));
    set->count = 0;
    for (int32_t i = 0; i < oldCap; i++) {
      NameRange *r = (NameRange *)old + i;
      if (r->p) NameSet_add(set, r->p, r->len);
    }
    Buf_free(&old);
  }
  NameRange *slots = (NameRange *)set->slots;
  for (uint32_t i = hashFnv1a(p, len) & (uint32_t)(cap - 1);; i = (i + 1) & (uint32_t)(cap - 1)) {
    if (!slots[i].p) {
      slots[i] = {p, len};
      set->count++;
      return true;
    }
    if (slots[i].len == len && std::memcmp(slots[i].p, p, (size_t)len) == 0) return false;
  }
}

// A label name as the define line will read it: without surrounding blanks.
static void trimName(const char **p, const char **end) {
  while (*p < *end && (unsigned char)**p <= ' ') (*p)++;
  while (*end > *p && (unsigned char)(*end)[-1] <= ' ') (*end)--;
}

void Assembler_scanLabels(const char *src, int32_t len, Buf *defs) {
  const char *end = src + len, *p = src;
  NameSet seen = {Buf_empty, 0};
  for (;;) {
    const char *mark = findMark(p, end);
    if (!mark) break;
    const char *name = mark + LABEL_MARK.len;
    const char *close = (const char *)std::memchr(name, ')', (size_t)(end - name));
    if (!close) break;
    // A name marked again keeps its number: a second define line would
    // expand the name to its number and so define that number as a macro,
    // which would change every such number in the program.
    const char *n = name, *nEnd = close;
    trimName(&n, &nEnd);
    if (NameSet_add(&seen, n, (int32_t)(nEnd - n)))
      Buf_printf(defs, "#defineX %.*s  defEnum(0)\n", (int)(close - name), name);
    p = close;
  }
  Buf_free(&seen.slots);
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
    if (Text_wordIs(tok, n, "LBL")) {
      int32_t e = Calc_eval(calc, lx, CALC_WHOLE);
      if (e >= 0 && e < ASM_LABELS) as->labels[e] = here;
      continue;
    }
    int width = 0;
    bool fromLabels = false;
    if (Text_wordIs(tok, n, "DB_L")) width = 1, fromLabels = true;
    else if (Text_wordIs(tok, n, "DW_L")) width = 2, fromLabels = true;
    else if (Text_wordIs(tok, n, "DD_L")) width = 4, fromLabels = true;
    else if (Text_wordIs(tok, n, "DB")) width = 1;
    else if (Text_wordIs(tok, n, "DW")) width = 2;
    else if (Text_wordIs(tok, n, "DD")) width = 4;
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
