// The two-pass byte assembler: label scan over the raw source, then two
// passes over the preprocessed items. The first pass only fixes the label
// addresses; every item has a byte count that does not depend on any value,
// so the second pass emits the same bytes at the same places with forward
// references resolved. The second pass also notes what is wrong with the
// items; the bytes are the same either way.
#include "asm/assembler.h"

#include <algorithm>
#include <cstring>

#include "base/text.h"
#include "lex/arg_list.h"

void Assembler_init(Assembler *as) {
  std::memset(as->labels, 0, sizeof as->labels);
  as->passesLeft = 2;
  as->problems = Buf_empty;
}

void Assembler_free(Assembler *as) { Buf_free(&as->problems); }

namespace {

// The label form, and the first one in [p, end), or null.
constexpr Text_Spelling LABEL_MARK = Text_spelling("LBL(");

const char *findMark(const char *p, const char *end) {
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
bool NameSet_add(NameSet *set, const char *p, int32_t len) {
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
void trimName(const char **p, const char **end) {
  while (*p < *end && (unsigned char)**p <= ' ') (*p)++;
  while (*end > *p && (unsigned char)(*end)[-1] <= ' ') (*end)--;
}

}  // namespace

void Assembler_scanLabels(const char *src, int32_t len, Buf *defs, Buf *names) {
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
    if (NameSet_add(&seen, n, (int32_t)(nEnd - n))) {
      Buf_printf(defs, "#defineX %.*s  defEnum(0)\n", (int)(close - name), name);
      if (names) {
        Buf_append(names, n, nEnd - n);
        Buf_append(names, "", 1);
      }
    }
    p = close;
  }
  Buf_free(&seen.slots);
}

namespace {

bool isBlank(char c) { return (unsigned char)c <= ' '; }

enum Item { ITEM_NONE, ITEM_LBL, ITEM_DATA, ITEM_SIGNED, ITEM_COMPUTED, ITEM_LIST };

// The item a keyword token starts, and the width of its data.
Item itemOf(const char *tok, int32_t n, int *width) {
  static const struct {
    const char *word;
    Item item;
    int width;
  } words[] = {
      {"LBL", ITEM_LBL, 0},       {"DB", ITEM_DATA, 1},      {"DW", ITEM_DATA, 2},
      {"DD", ITEM_DATA, 4},       {"DB_L", ITEM_COMPUTED, 1}, {"DW_L", ITEM_COMPUTED, 2},
      {"DD_L", ITEM_COMPUTED, 4}, {"DB_S", ITEM_SIGNED, 1},   {"DBS", ITEM_LIST, 1},
  };
  for (auto &w : words)
    if (Text_wordIs(tok, n, w.word)) {
      *width = w.width;
      return w.item;
    }
  return ITEM_NONE;
}

// The values an item of a width takes: plain data signed or unsigned; a
// signed byte, and a computed value (a distance), signed only.
void rangeOf(int width, bool isSigned, int32_t *lo, int32_t *hi) {
  if (width == 1) *lo = -128, *hi = isSigned ? 127 : 255;
  else if (width == 2) *lo = -32768, *hi = isSigned ? 32767 : 65535;
  else *lo = INT32_MIN, *hi = INT32_MAX;
}

// A reference operand of the computed forms: 0 is itself, 1 the current
// position, 2 to 998 a label, anything else a plain value.
int32_t labelValue(const Assembler *as, int32_t n, int32_t here) {
  if (n == 1) return here;
  if (n >= 2 && n < ASM_LABELS) return as->labels[n];
  return n;
}

bool isLabelNumber(int32_t n) { return n >= ASM_FIRST_LABEL && n < ASM_LABELS; }

void emit(Buf *out, uint32_t v, int width) {
  for (int i = 0; i < width; i++) {
    char b = (char)(v >> (8 * i));
    Buf_append(out, &b, 1);
  }
}

struct Pass;

// The evaluator as the passes use it: the caller's record does the work
// (its hooks resolve words), and this one sees every operand first-hand,
// so that a name nothing defined, or a token that is no value, is noticed.
struct WatchedCalc {
  Calc calc;  // first: the hooks receive this record
  Calc *inner;
  Pass *pass;
};

// A label number read where a label belongs, checked once the pass knows
// every mark.
struct LabelRef {
  int32_t label, at, len;
};

struct Pass {
  Assembler *as;
  Lexer *lx;
  WatchedCalc wc;
  const char *text, *end;
  Buf *out;
  bool last;           // only the last pass notes problems
  bool valueBad;       // the value being read has a problem noted already
  bool itemBad;        // so has the item being read
  // Text that forms no item right after a bad item, up to this point (the
  // end of its line), is taken as part of the same mistake.
  const char *badUntil;
  int32_t nameFlags;   // flags for a name in the value being read
  // While the condition of a CHECK is read, what would be a problem of a
  // value only makes the check fail.
  bool checking, checkFailed;
  // A CHECK item that failed covers the first value of the item after it,
  // which the header placed there with the operand the check refused.
  bool guardNext;
  const char *lineFrom, *lineTo;  // a range of a line, and that line's end
  Buf marks;           // int32_t[ASM_LABELS]: offset + 1 of this pass's mark, or 0
  Buf refs;            // LabelRef[]
  Buf bytes;           // a string's bytes
};

void note(Pass *p, AsmProblemKind kind, const char *at, int32_t len, int32_t flags = 0,
          int32_t value = 0, int32_t label = -1, int32_t lo = 0, int32_t hi = 0,
          int32_t first = -1) {
  AsmProblem pr = {kind, (int32_t)(at - p->text), len, flags, value, label, lo, hi, first, 0, 0};
  Buf_append(&p->as->problems, &pr, sizeof pr);
}

// A number token's digits, as the evaluator reads them: false when a byte
// of the token is not a digit of its base; *big when the value passes
// 2147483647 (it is then read as 2147483647).
bool numberDigits(const char *p, int32_t len, bool *big) {
  const char *end = p + len;
  int base = 10;
  if (p < end && *p == '0') {
    if (len >= 2 && (p[1] == 'x' || p[1] == 'X')) {
      base = 16, p += 2;
      if (p == end) return false;
    } else {
      base = 8;
    }
  }
  int64_t v = 0;
  *big = false;
  for (; p < end; p++) {
    int d = Text_digitValue(*p, base);
    if (d < 0) return false;
    if ((v = v * base + d) > INT32_MAX) v = INT32_MAX, *big = true;
  }
  return true;
}

// Every operand of a value comes here before the evaluator reads it.
void watchOperand(Pass *p, Lexer *lx, const char *tok, int32_t len, uint8_t cls) {
  char c = tok[0];
  if (c == '\'') {
    // The evaluator takes the first byte of the literal, so 'ab' would be 'a'.
    if (p->checking || len < 2 || tok[len - 1] != '\'') return;
    Buf_setLen(&p->bytes, 0);
    Buf_append(&p->bytes, tok + 1, len - 2);
    unescapeText(&p->bytes);
    if (Buf_len(p->bytes) != 1) {
      note(p, ASM_LONG_CHAR, tok, len);
      p->valueBad = true;
    }
    return;
  }
  if (p->checking) {
    bool big;
    if ((c >= '0' && c <= '9' && !numberDigits(tok, len, &big)) || !(c >= '0' && c <= '9'))
      p->checkFailed = true;
    return;
  }
  if (c == '"') {
    note(p, ASM_TEXT_VALUE, tok, len);
  } else if (c >= '0' && c <= '9') {
    bool big;
    if (!numberDigits(tok, len, &big)) {
      note(p, ASM_BAD_NUMBER, tok, len);
      p->valueBad = true;
    } else if (big) {
      note(p, ASM_BIG_NUMBER, tok, len);  // a warning: the value is still checked
    }
    return;
  } else if (cls == CLS_WORD) {
    int32_t flags = p->nameFlags;
    const char *after = tok + len;
    if (after < lx->end && *after == '(') flags |= ASM_CALLED;
    while (after < lx->end && isBlank(*after)) after++;
    if (after < lx->end && *after == '*') flags |= ASM_SCALED;
    note(p, ASM_UNKNOWN_NAME, tok, len, flags);
  } else {
    note(p, ASM_NOT_A_VALUE, tok, len);
  }
  p->valueBad = true;
}

bool isCheck(const Lexer *lx, const char *tok) {
  return lx->cls == CLS_WORD && Text_wordIs(tok, lx->len, "CHECK") && lx->pos < lx->end &&
         *lx->pos == '(';
}

void check(Pass *p, bool item = false);

int32_t watchPrimary(Calc *calc, Lexer *lx, int32_t level, const char *tok, int32_t *value) {
  WatchedCalc *w = (WatchedCalc *)calc;
  int32_t len = lx->len;
  uint8_t cls = lx->cls;
  if (isCheck(lx, tok)) {
    check(w->pass);
    *value = 0;
    return 1;
  }
  int32_t r = w->inner->primaryHook(w->inner, lx, level, tok, value);
  Pass *p = w->pass;
  if (p->last && !p->valueBad && r >= 0) watchOperand(p, lx, tok, len, cls);
  return r;
}

int32_t forwardOperand(Calc *calc, Lexer *lx, int32_t level, const char *tok, int32_t *value) {
  Calc *inner = ((WatchedCalc *)calc)->inner;
  return inner->operandHook(inner, lx, level, tok, value);
}

int32_t forwardOperator(Calc *calc, Lexer *lx, int32_t level, const char *tok, int32_t *value) {
  Calc *inner = ((WatchedCalc *)calc)->inner;
  return inner->operatorHook(inner, lx, level, tok, value);
}

// CHECK(c, "message", text), the lexer right after the word: c is read as a
// value, the text is skipped up to the closing bracket. Reads the same in
// both passes; only the last one notes a failure, and only the first of a
// value (what fails after it is likely the same mistake).
void check(Pass *p, bool item) {
  Lexer *lx = p->lx;
  Lexer_next(lx);  // "("
  bool outerChecking = p->checking, outerFailed = p->checkFailed;
  uint8_t outerError = p->wc.calc.error;
  p->checking = true;
  p->checkFailed = false;
  p->wc.calc.error = 0;
  int32_t c = Calc_eval(&p->wc.calc, lx, CALC_PAREN);
  bool failed = c == 0 || p->checkFailed || p->wc.calc.error;
  p->wc.calc.error = outerError;
  p->checking = outerChecking;
  p->checkFailed = outerFailed;
  const char *msg = nullptr, *textFrom = nullptr;
  int32_t msgLen = 0;
  Lexer peek = *lx;
  const char *tok = Lexer_next(&peek);
  if (Lexer_isPunct(&peek, ',')) {
    *lx = peek;
    tok = Lexer_next(&peek);
    if (Lexer_isPunct(&peek, '"') && peek.len >= 2) {
      msg = tok + 1;
      msgLen = peek.len - 2;
      *lx = peek;
      tok = Lexer_next(&peek);
      if (Lexer_isPunct(&peek, ',')) {
        *lx = peek;
        textFrom = lx->pos;
      }
    }
  }
  // The text, up to the bracket that closes the CHECK.
  const char *textTo = textFrom;
  for (int depth = 0;;) {
    peek = *lx;
    tok = Lexer_next(&peek);
    if (peek.len == 0 || peek.kind == 0) break;
    *lx = peek;
    if (Lexer_isOpenBracket(&peek)) depth++;
    if (Lexer_isCloseBracket(&peek) && --depth < 0) {
      textTo = tok;
      break;
    }
    textTo = lx->pos;
  }
  // An item CHECK takes a +0 right after it with it, as the computed items
  // do: x86asm.h ends a memory operand with one, so that the +0 pasted onto
  // the operand is its last text, and anything else after it stands out.
  if (item) {
    peek = *lx;
    const char *plus = Lexer_next(&peek);
    if (peek.cls == CLS_OP && peek.kind == '+') {
      const char *zero = Lexer_next(&peek);
      if (peek.len == 1 && *zero == '0' && zero == plus + 1) *lx = peek;
    }
  }
  if (!failed || !p->last || p->valueBad) return;
  p->valueBad = true;
  p->itemBad = true;
  if (p->checking) {  // a CHECK inside the condition of another
    p->checkFailed = true;
    return;
  }
  if (!textFrom) textFrom = textTo = msg ? msg : lx->pos;
  while (textFrom < textTo && isBlank(*textFrom)) textFrom++;
  while (textTo > textFrom && isBlank(textTo[-1])) textTo--;
  AsmProblem pr = {ASM_CHECK, (int32_t)(textFrom - p->text), (int32_t)(textTo - textFrom), 0, 0,
                   -1, 0, 0, -1, msg ? (int32_t)(msg - p->text) : 0, msgLen};
  Buf_append(&p->as->problems, &pr, sizeof pr);
}

struct Value {
  int32_t v;
  bool bad;  // a problem was noted for it
  const char *start, *end;
};

// Reads one value (a whole expression) with the lexer.
Value readValue(Pass *p, int32_t nameFlags) {
  Lexer peek = *p->lx;
  const char *start = Lexer_next(&peek);
  bool stops = peek.cls == CLS_BADOP;  // a byte that forms no token
  p->valueBad = p->guardNext;
  p->guardNext = false;
  p->nameFlags = nameFlags;
  p->wc.calc.error = 0;
  int32_t v = Calc_eval(&p->wc.calc, p->lx, CALC_WHOLE);
  const char *end = p->lx->pos;
  if (end < start) end = start;
  while (end > start && isBlank(end[-1])) end--;
  if (p->last && !p->valueBad && p->wc.calc.error && !stops) {
    note(p, ASM_BAD_VALUE, start, (int32_t)(end - start));
    p->valueBad = true;
  }
  if (p->valueBad) p->itemBad = true;
  return {v, p->valueBad, start, end};
}

void checkRange(Pass *p, const Value &v, int width, bool isSigned, int32_t flags = 0,
                int32_t label = -1) {
  int32_t lo, hi;
  rangeOf(width, isSigned, &lo, &hi);
  if (p->last && !v.bad && (v.v < lo || v.v > hi))
    note(p, ASM_OUT_OF_RANGE, v.start, (int32_t)(v.end - v.start), flags, v.v, label, lo, hi);
}

int32_t *marks(Pass *p) { return (int32_t *)p->marks; }

void markLabel(Pass *p, int32_t here) {
  Value e = readValue(p, 0);
  if (e.v >= 0 && e.v < ASM_LABELS) p->as->labels[e.v] = here;
  if (e.bad) return;
  if (!isLabelNumber(e.v)) {
    if (p->last) note(p, ASM_LABEL_RANGE, e.start, (int32_t)(e.end - e.start), 0, e.v, e.v);
    return;
  }
  int32_t &m = marks(p)[e.v];
  if (m && p->last)
    note(p, ASM_MARKED_TWICE, e.start, (int32_t)(e.end - e.start), 0, e.v, e.v, 0, 0, m - 1);
  if (!m) m = (int32_t)(e.start - p->text) + 1;
}

// Whether a value is one token, in brackets or not, alone or with the +0
// that x86asm.h pastes onto operands.
bool singleToken(Pass *p, const Value &v) {
  Lexer lx = *p->lx;
  Lexer_set(&lx, v.start, v.end);
  int open = 0;
  while (Lexer_next(&lx), Lexer_isPunct(&lx, '(')) open++;
  for (int i = 0; i < open; i++)
    if (Lexer_next(&lx), !Lexer_isPunct(&lx, ')')) return false;
  const char *rest = lx.pos;
  while (rest < v.end && isBlank(*rest)) rest++;
  return rest == v.end || (v.end - rest == 2 && rest[0] == '+' && rest[1] == '0');
}

// s a s b s c s, every s one token that is read and ignored. A "+0" right
// after it is read with it: x86asm.h pastes +0 onto every operand, and a
// memory operand may end with a computed item (dword(@var)).
int32_t computed(Pass *p, int width, int32_t here) {
  Value v[3];
  // The ignored tokens are read whatever they are; another than the usual
  // "(", ",", "," and ")" is text left in an operand (jmp(next 1)), and what
  // the item gets wrong after it follows from it.
  static const char usual[] = "(,,)";
  bool strayed = false;
  auto separator = [&](int i) {
    const char *tok = Lexer_next(p->lx);
    if (strayed || Lexer_isPunct(p->lx, usual[i])) return;
    strayed = true;
    if (p->last && p->lx->len > 0 && p->lx->kind != 0) {
      note(p, ASM_UNKNOWN_TEXT, tok, p->lx->len, ASM_STRAY);
      p->itemBad = true;
    }
  };
  for (int i = 0; i < 3; i++) {
    separator(i);
    p->guardNext = strayed;
    v[i] = readValue(p, i < 2 ? ASM_IN_LABEL_SLOT : 0);
  }
  separator(3);
  Lexer peek = *p->lx;
  const char *plus = Lexer_next(&peek);
  if (peek.cls == CLS_OP && peek.kind == '+') {
    const char *zero = Lexer_next(&peek);
    if (peek.len == 1 && *zero == '0' && zero == plus + 1) *p->lx = peek;
  }
  for (int i = 0; i < 2; i++) {
    if (!p->last || v[i].bad) continue;
    // A label number plus an offset names another label: 2+4 is label 6.
    if (!singleToken(p, v[i])) {
      note(p, ASM_LABEL_OFFSET, v[i].start, (int32_t)(v[i].end - v[i].start));
      v[i].bad = true;
    } else if (isLabelNumber(v[i].v)) {
      LabelRef r = {v[i].v, (int32_t)(v[i].start - p->text), (int32_t)(v[i].end - v[i].start)};
      Buf_append(&p->refs, &r, sizeof r);
    }
  }
  uint32_t a = (uint32_t)labelValue(p->as, v[0].v, here);
  uint32_t b = (uint32_t)labelValue(p->as, v[1].v, here);
  Value r = {(int32_t)(a + (uint32_t)v[2].v - b), v[0].bad || v[1].bad || v[2].bad, v[2].start,
             v[2].end};
  if (v[1].v == 1) {
    // A distance from here to a target: point at the target.
    r.start = v[0].start, r.end = v[0].end;
    checkRange(p, r, width, true, ASM_RELATIVE, v[0].v);
  } else {
    checkRange(p, r, width, true);
  }
  return r.v;
}

// The end of the line that holds pos. The pass moves forward, so the end
// found last serves every position up to it.
const char *lineEnd(Pass *p, const char *pos) {
  if (pos >= p->lineFrom && pos <= p->lineTo) return p->lineTo;
  const char *nl = (const char *)std::memchr(pos, '\n', (size_t)(p->end - pos));
  p->lineFrom = pos;
  p->lineTo = nl ? nl : p->end;
  return p->lineTo;
}

// Where the item just read ends: the lexer may stand at the start of the
// next token already, which can be on a later line.
const char *lastByte(const Pass *p) {
  const char *e = p->lx->pos;
  while (e > p->text && isBlank(e[-1])) e--;
  return e;
}

// Skips the bracketed list that the lexer's next token opens, up to its
// closing bracket but never past the end of the line.
void skipList(Pass *p, const char *limit) {
  int depth = 0;
  for (;;) {
    Lexer peek = *p->lx;
    const char *tok = Lexer_next(&peek);
    if (peek.len == 0 || tok >= limit) return;
    *p->lx = peek;
    if (peek.cls != CLS_PUNCT) continue;
    if (peek.kind == '(' || peek.kind == '[' || peek.kind == '{') depth++;
    else if (peek.kind == ')' || peek.kind == ']' || peek.kind == '}') depth--;
    if (depth <= 0) return;
  }
}

// The bytes of a string literal token, escapes decoded; false when it has
// no closing quote (it then runs to the end of the line).
bool emitString(Pass *p, const char *tok, int32_t len) {
  bool closed = false;
  for (int32_t i = 1; i < len; i++) {
    if (tok[i] == '\\') i++;
    else if (tok[i] == '"') closed = i == len - 1;
  }
  if (!closed && p->last) {
    note(p, ASM_OPEN_STRING, tok, len);
    p->itemBad = true;
  }
  Buf_setLen(&p->bytes, 0);
  Buf_append(&p->bytes, tok + 1, closed ? len - 2 : len - 1);
  unescapeText(&p->bytes);
  Buf_append(p->out, p->bytes, Buf_len(p->bytes));
  return closed;
}

// DBS(v, ...): a byte for every value, the bytes of every string literal.
void byteList(Pass *p) {
  Lexer *lx = p->lx;
  const char *open = Lexer_next(lx);
  if (!Lexer_isPunct(lx, '(')) {
    if (p->last) note(p, ASM_BAD_LIST, open, lx->len, 0, '(');
    p->itemBad = true;
    lx->pos = open;
    return;
  }
  const char *limit = lineEnd(p, open);
  for (;;) {
    Lexer peek = *lx;
    const char *tok = Lexer_next(&peek);
    if (Lexer_isPunct(&peek, ')')) {
      *lx = peek;
      return;
    }
    if (Lexer_isPunct(&peek, '"')) {
      *lx = peek;
      if (!emitString(p, tok, peek.len)) return;
    } else {
      Value v = readValue(p, 0);
      checkRange(p, v, 1, false);
      emit(p->out, (uint32_t)v.v, 1);
    }
    const char *sep = Lexer_next(lx);
    if (Lexer_isPunct(lx, ',')) continue;
    if (Lexer_isPunct(lx, ')')) return;
    if (p->last && lx->cls != CLS_BADOP) note(p, ASM_BAD_LIST, sep, lx->len, 0, ',');
    p->itemBad = true;
    lx->pos = sep;
    if (lx->len == 0) return;
    // Go on after the list's closing bracket, if the line has one.
    for (int depth = 0;;) {
      Lexer q = *lx;
      const char *t = Lexer_next(&q);
      if (q.len == 0 || t >= limit) return;
      *lx = q;
      if (q.cls != CLS_PUNCT) continue;
      if (q.kind == '(') depth++;
      else if (q.kind == ')' && --depth < 0) return;
    }
  }
}

// Skips the tokens that form no item, from the current one (tok) on: a name
// with its argument list, a stray token or bracketed text, and whatever else
// follows on the line before the next item.
void skipUnknown(Pass *p, const char *tok) {
  Lexer *lx = p->lx;
  const char *limit = lineEnd(p, tok);
  for (;;) {
    if (lx->cls == CLS_WORD && lx->pos < p->end && *lx->pos == '(') {
      skipList(p, limit);
    } else if (Lexer_isOpenBracket(lx)) {
      lx->pos = tok;
      skipList(p, limit);
    }
    Lexer peek = *lx;
    const char *t = Lexer_next(&peek);
    int width;
    if (peek.len == 0 || t >= limit || itemOf(t, peek.len, &width) != ITEM_NONE) return;
    *lx = peek;
    tok = t;
  }
}

void pass(Pass *p) {
  Lexer *lx = p->lx;
  for (;;) {
    const char *tok = Lexer_next(lx);
    if (lx->kind == 0 || lx->len == 0) {
      if (lx->cls == CLS_BADOP && p->last) note(p, ASM_STOP, tok, 1);
      return;
    }
    if (Lexer_isPunct(lx, ',') || Lexer_isPunct(lx, ';')) continue;
    int32_t here = Buf_len(*p->out);
    int width = 0;
    Item item = itemOf(tok, lx->len, &width);
    p->itemBad = false;
    if (item == ITEM_NONE && isCheck(lx, tok)) {
      p->valueBad = false;
      check(p, true);
      p->guardNext = p->itemBad;
      p->badUntil = p->itemBad ? lineEnd(p, lastByte(p)) : nullptr;
      continue;
    }
    switch (item) {
      case ITEM_LBL:
        markLabel(p, here);
        break;
      case ITEM_DATA:
      case ITEM_SIGNED: {
        Value v = readValue(p, 0);
        checkRange(p, v, width, item == ITEM_SIGNED);
        emit(p->out, (uint32_t)v.v, width);
        break;
      }
      case ITEM_COMPUTED:
        emit(p->out, (uint32_t)computed(p, width, here), width);
        break;
      case ITEM_LIST:
        byteList(p);
        break;
      case ITEM_NONE:
        if (p->last && (!p->badUntil || tok >= p->badUntil))
          note(p, ASM_UNKNOWN_TEXT, tok, lx->len);
        skipUnknown(p, tok);
        break;
    }
    p->guardNext = false;
    if (item != ITEM_NONE) p->badUntil = p->itemBad ? lineEnd(p, lastByte(p)) : nullptr;
  }
}

// References to labels that no mark of the pass set.
void checkRefs(Pass *p) {
  const LabelRef *r = (const LabelRef *)p->refs;
  int32_t n = Buf_len(p->refs) / (int32_t)sizeof(LabelRef);
  for (int32_t i = 0; i < n; i++)
    if (!marks(p)[r[i].label])
      note(p, ASM_UNMARKED_LABEL, p->text + r[i].at, r[i].len, ASM_IN_LABEL_SLOT, r[i].label,
           r[i].label);
}

}  // namespace

void Assembler_passes(Assembler *as, Lexer *lx, Calc *calc, const char *text, int32_t len,
                      Buf *out) {
  Pass p = {};
  p.as = as;
  p.lx = lx;
  Calc_init(&p.wc.calc);
  p.wc.calc.operandHook = forwardOperand;
  p.wc.calc.primaryHook = watchPrimary;
  p.wc.calc.operatorHook = forwardOperator;
  p.wc.inner = calc;
  p.wc.pass = &p;
  p.text = text;
  p.end = text + len;
  p.out = out;
  p.marks = p.refs = p.bytes = Buf_empty;
  while (as->passesLeft != 0) {
    p.last = as->passesLeft == 1;
    Lexer_set(lx, text, text + len);
    Buf_setLen(out, 0);
    Buf_setLen(&p.marks, 0);
    Buf_zeroExtend(&p.marks, (int64_t)ASM_LABELS * (int64_t)sizeof(int32_t));
    if (p.last) Buf_setLen(&as->problems, 0);
    pass(&p);
    if (p.last) checkRefs(&p);
    as->passesLeft--;
  }
  AsmProblem *pr = (AsmProblem *)as->problems;
  std::stable_sort(pr, pr + Assembler_problemCount(as),
                   [](const AsmProblem &a, const AsmProblem &b) { return a.at < b.at; });
  Buf_free4(&p.marks, &p.refs, &p.bytes, &p.wc.calc.scratch);
}

void Assembler_printBytes(FILE *f, const char *bytes, int32_t len) {
  std::fputc('[', f);
  for (int32_t i = 0; i < len; i++) std::fprintf(f, "%02X ", (unsigned char)bytes[i]);
  std::fputs("]\n", f);
}
