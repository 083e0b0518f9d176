// The C-subset compiler. One recursive operation, Compiler_translate, reads
// either a whole run of statements (statement level) or one operand with the
// binary operators that bind tighter than its level, and returns the name
// of the result: a variable, a "CInt:" constant or a temporary "tmp<n>".
// Text goes to c->out one instruction-macro call per line.
#include "cc/compiler.h"

#include <cstdio>
#include <cstring>

#include "base/text.h"
#include "vm/native_names.h"

struct BinaryOp {
  int32_t kind;  // the operator's bytes packed little-endian
  int32_t number;
  const char *format;
};

// A binary operator with number g is taken while the level is at least
// g + 1 and its right operand is read at level g, which makes every one of
// them left-associative.
static const BinaryOp binaryOps[] = {
    {'*', 3, "Mul(%s, %s, %s);\n"},    {'/', 3, "Div(%s, %s, %s);\n"},
    {'%', 3, "Mod(%s, %s, %s);\n"},    {'+', 4, "Add(%s, %s, %s);\n"},
    {'-', 4, "Sub(%s, %s, %s);\n"},    {0x3C3C, 5, "Shl(%s, %s, %s);\n"},
    {0x3E3E, 5, "Shr(%s, %s, %s);\n"}, {'<', 6, "Clt(%s, %s, %s);\n"},
    {0x3D3C, 6, "Cle(%s, %s, %s);\n"}, {'>', 6, "Cgt(%s, %s, %s);\n"},
    {0x3D3E, 6, "Cge(%s, %s, %s);\n"}, {0x3D3D, 7, "Ceq(%s, %s, %s);\n"},
    {0x3D21, 7, "Cne(%s, %s, %s);\n"}, {'&', 8, "And(%s, %s, %s);\n"},
    {'^', 9, "Xor(%s, %s, %s);\n"},    {'|', 10, "Or_(%s, %s, %s);\n"},
};

// The value of a native call: the natives leave their result in tmp0.
static const char callResult[] = "tmp0";

static const auto &nativeNames = Vm_nativeNames;

void Compiler_init(Compiler *c, Lexer *lexer, Buf *out) {
  std::memset(c, 0, sizeof *c);
  c->lexer = lexer;
  c->pool = Buf_empty;
  c->out = out;
  c->loops = Buf_empty;
  c->labelDefs = Buf_empty;
}

static int32_t loopCount(Compiler *c) { return Buf_len(c->loops) / (int32_t)sizeof(Loop); }
static Loop *loopAt(Compiler *c, int32_t i) { return (Loop *)c->loops + i; }

void Compiler_free(Compiler *c) {
  Pool_freeAll(&c->pool);
  Buf_free(&c->pool);
  // Loops still open when the translation ended keep their texts here.
  for (int32_t i = 0; i < loopCount(c); i++)
    Buf_free4(&loopAt(c, i)->condText, &loopAt(c, i)->stepText, nullptr, nullptr);
  Buf_free(&c->loops);
  Buf_free(&c->labelDefs);
  c->pool = c->loops = c->labelDefs = Buf_empty;
}

static const char *poolCopy(Compiler *c, const char *prefix, const char *text, int32_t len) {
  size_t pre = std::strlen(prefix);
  char *p = (char *)Pool_alloc(&c->pool, (int64_t)pre + len + 1);
  std::memcpy(p, prefix, pre);
  std::memcpy(p + pre, text, (size_t)len);
  p[pre + len] = 0;
  return p;
}

const char *Compiler_newTemp(Compiler *c) {
  char name[16];
  int n = std::snprintf(name, sizeof name, "tmp%d", c->tempCount);
  c->tempCount++;
  return poolCopy(c, "", name, n);
}

// Numbers and string literals are constants; any other token names itself.
static const char *operandName(Compiler *c, const char *t, int32_t len) {
  bool constant = (*t >= '0' && *t <= '9') || *t == '"';
  return poolCopy(c, constant ? "CInt:" : "", t, len);
}

static const char *stop(Compiler *c) {
  c->stopped = 1;
  return nullptr;
}

// Cuts *out back to mark: used to drop a statement that could not be read
// to its end.
static void dropFrom(Buf *out, int32_t mark) {
  if (Buf_len(*out) <= mark) return;
  Buf_setLen(out, mark);
  (*out)[mark] = 0;
}

static void appendBuf(Buf *out, Buf text) {
  if (Buf_len(text) > 0) Buf_append(out, text, Buf_len(text));
}

// Closes the innermost loop: the step, then the condition test that jumps
// back to the body, then the exit label. With no open loop the token at tok
// is put back and the translation must end.
static bool closeLoop(Compiler *c, const char *tok) {
  int32_t n = loopCount(c);
  if (n == 0 || loopAt(c, n - 1)->type != 0) {
    c->lexer->pos = tok;
    return false;
  }
  Loop lp = *loopAt(c, n - 1);
  Buf_addLen(&c->loops, -(int64_t)sizeof(Loop));
  Buf_printf(c->out, "Lbl_T(LT%04d);\n", lp.label + 1);
  appendBuf(c->out, lp.stepText);
  appendBuf(c->out, lp.condText);
  Buf_printf(c->out, "Lbl_T(LT%04d);\n", lp.label + 3);
  Buf_free4(&lp.condText, &lp.stepText, nullptr, nullptr);
  return true;
}

// A statement's ";": waiting single-statement loop bodies become loops to
// close now, and temporaries start again from tmp0.
static void endStatement(Compiler *c) {
  Buf_printf(c->out, "Semi();\n");
  c->pendingCloses = -c->pendingCloses;
  c->tempCount = 0;
}

// Reads the token that closes a for-header clause, which is not checked.
// Once the translation has ended the lexer stays where it ended.
static void skipToken(Compiler *c) {
  if (!c->stopped) Lexer_next(c->lexer);
}

// The for statement, its "(" already read. The condition and step are
// translated into local buffers first and handed to the loop record
// afterwards: a loop opened inside the header may grow the loop stack and
// move the records.
static void forStatement(Compiler *c) {
  Lexer *lx = c->lexer;
  Compiler_translate(c, COMPILER_CLAUSE);
  skipToken(c);  // the ";" after the initialisation
  int32_t n = c->labelCount;
  c->labelCount += 4;
  int32_t index = loopCount(c);
  Loop *lp = (Loop *)Buf_push(&c->loops, sizeof(Loop));
  *lp = Loop{0, n, Buf_empty, Buf_empty};
  Buf_printf(c->out, "Jmp_T(LT%04d);\nLbl_T(LT%04d);\n", n + 2, n);

  Buf *saved = c->out;
  Buf cond = Buf_empty, step = Buf_empty;
  c->out = &cond;
  Buf_printf(&cond, "Lbl_T(LT%04d);\n", n + 2);
  const char *test = Compiler_translate(c, COMPILER_CLAUSE);
  skipToken(c);  // the ";" after the condition
  if (test) Buf_printf(&cond, "Jne(%s, CInt:0, Txt:LT%04d);\n", test, n);
  else Buf_printf(&cond, "Jmp_T(LT%04d);\n", n);
  c->out = &step;
  Compiler_translate(c, COMPILER_CLAUSE);
  skipToken(c);  // the ")"
  c->out = saved;
  c->tempCount = 0;

  // A "}" or a pending close inside the header may have closed this very
  // loop; its record is gone then and the translation ends.
  if (index >= loopCount(c) || loopAt(c, index)->label != n) {
    Buf_free4(&cond, &step, nullptr, nullptr);
    stop(c);
    return;
  }
  loopAt(c, index)->condText = cond;
  loopAt(c, index)->stepText = step;
  if (c->stopped) return;
  const char *t = Lexer_next(lx);
  if (Lexer_isPunct(lx, '{')) return;  // a block body ends at its "}"
  lx->pos = t;
  c->pendingCloses--;  // the body is the next single statement
}

// A native call, its name read and its "(" taken. Each argument goes into
// a temporary of its own; the call lists them. An argument list that ends
// with the text, or an argument that yields no name, drops the call.
static bool nativeCall(Compiler *c, const char *name, int32_t nameLen) {
  Lexer *lx = c->lexer;
  Buf *out = c->out;
  int32_t mark = Buf_len(*out);
  Buf call = Buf_empty;
  Buf_printf(&call, "%.*s(", (int)nameLen, name);
  bool ok = true;
  const char *t = Lexer_next(lx);
  for (;;) {
    if (lx->len == 0) { ok = false; break; }
    if (Lexer_isPunct(lx, ')')) break;
    if (Lexer_isPunct(lx, ',')) { t = Lexer_next(lx); continue; }
    lx->pos = t;
    const char *arg = Compiler_translate(c, COMPILER_CLAUSE);
    if (!arg) { ok = false; break; }
    const char *k = Compiler_newTemp(c);
    Buf_printf(out, "Let(%s, %s);\n", k, arg);
    Buf_printf(&call, "%s,", k);
    t = Lexer_next(lx);
  }
  if (ok) {
    int32_t len = Buf_len(call);
    if (call[len - 1] == ',') len--;
    Buf_printf(out, "%.*s);\n", (int)len, call);
  } else {
    dropFrom(out, mark);
  }
  Buf_free(&call);
  return ok;
}

// The operator loop over the result so far, *r. Returns true when a ";"
// ended the statement at statement level (reading goes on with the next
// statement); false when *r is the result to return (none once the
// translation has to end).
static bool operators(Compiler *c, int level, const char **r) {
  Lexer *lx = c->lexer;
  for (;;) {
    if (c->stopped) { *r = nullptr; return false; }
    const char *o = Lexer_next(lx);
    if (lx->len == 0) return false;
    if (Lexer_isPunct(lx, ';')) {
      if (level == COMPILER_STATEMENTS) { endStatement(c); return true; }
      lx->pos = o;
      return false;
    }
    int32_t kind = lx->cls == CLS_OP ? lx->kind : 0;
    if (kind == KIND_INC) {
      const char *t = Compiler_newTemp(c);
      Buf_printf(c->out, "Let(%s, %s); Add(%s, %s, CInt:1);\n", t, *r, *r, *r);
      *r = t;  // the value before the increment
      continue;
    }
    if (kind == '=' && level >= COMPILER_ASSIGN) {
      const char *rhs = Compiler_translate(c, COMPILER_ASSIGN);
      if (!rhs) { *r = stop(c); return false; }
      Buf_printf(c->out, "Let(%s, %s);\n", *r, rhs);
      continue;
    }
    const BinaryOp *op = nullptr;
    for (const BinaryOp &b : binaryOps)
      if (kind != 0 && b.kind == kind) op = &b;
    if (!op || level < op->number + 1) {
      lx->pos = o;
      return false;
    }
    const char *rhs = Compiler_translate(c, op->number);
    if (!rhs) { *r = stop(c); return false; }
    const char *t = Compiler_newTemp(c);
    Buf_printf(c->out, op->format, t, *r, rhs);
    *r = t;
  }
}

// The word after a token T that is not an operator or bracket: a label,
// if-goto, for, a Mul64Shr_RRRI line, a native call, a declaration or an
// operand. Returns 1 to read the next statement, 0 with *r set to go on to
// the operator loop, -1 to return none.
static int wordStatement(Compiler *c, const char *t, int32_t tlen, const char **r) {
  Lexer *lx = c->lexer;
  const char *l = Lexer_next(lx);
  if (lx->cls == CLS_OP && lx->kind == ':') {
    Buf_printf(c->out, "Lbl_T(%.*s);\n", (int)tlen, t);
    Buf_printf(&c->labelDefs, "#defineX %.*s  defEnum(1)\n", (int)tlen, t);
    return 1;
  }
  if (Text_wordIs(t, tlen, "if") && Lexer_isPunct(lx, '(')) {
    const char *cond = Compiler_translate(c, COMPILER_STATEMENTS);
    if (c->stopped) return -1;
    Lexer_next(lx);  // the ")"
    const char *g = Lexer_next(lx);
    if (!Text_wordIs(g, lx->len, "goto") || !cond) {
      lx->pos = t;
      stop(c);
      return -1;
    }
    const char *target = Lexer_next(lx);
    if (lx->len == 0) { stop(c); return -1; }
    Buf_printf(c->out, "Jne(%s, CInt:0, Txt:%.*s);\n", cond, (int)lx->len, target);
    return 1;
  }
  if (Text_wordIs(t, tlen, "for") && Lexer_isPunct(lx, '(')) {
    forStatement(c);
    return 1;
  }
  if (Text_wordIs(t, tlen, "Mul64Shr_RRRI")) {
    // Passed through as written, up to and including its ";".
    do {
      Lexer_next(lx);
      if (lx->len == 0) { stop(c); return -1; }
    } while (!Lexer_isPunct(lx, ';'));
    Buf_printf(c->out, "%.*s\n", (int)(lx->pos - t), t);
    return 1;
  }
  for (const char *native : nativeNames) {
    if (!Text_wordIs(t, tlen, native)) continue;
    if (!nativeCall(c, t, tlen)) { stop(c); return -1; }
    *r = callResult;
    return 0;
  }
  lx->pos = l;
  if (Text_wordIs(t, tlen, "int")) {
    // One define line per declared name; the ";" is left for the caller.
    int32_t mark = Buf_len(*c->out);
    for (;;) {
      const char *d = Lexer_next(lx);
      if (lx->len == 0) { dropFrom(c->out, mark); stop(c); return -1; }
      if (*d == ';') { lx->pos = d; return 1; }
      if (*d != ',') Buf_printf(c->out, "#defineX %.*s  Int:defEnum(0)\n", (int)lx->len, d);
    }
  }
  *r = operandName(c, t, tlen);
  return 0;
}

static const char *translate(Compiler *c, int level) {
  Lexer *lx = c->lexer;
  for (;;) {
    if (c->stopped) return nullptr;
    const char *t = Lexer_next(lx);
    int32_t tlen = lx->len;
    if (c->pendingCloses > 0) {
      lx->pos = t;
      c->pendingCloses--;
      if (!closeLoop(c, t)) return stop(c);
      continue;
    }
    if (Lexer_isPunct(lx, '}')) {
      if (!closeLoop(c, t)) return stop(c);
      continue;
    }
    if (tlen == 0) return nullptr;
    const char *r = nullptr;
    if (lx->cls == CLS_OP && lx->kind == '-') {
      const char *x = Compiler_translate(c, COMPILER_UNARY);
      if (!x) return stop(c);
      r = Compiler_newTemp(c);
      Buf_printf(c->out, "Mul(%s, %s, CInt:-1);\n", r, x);
    } else if (Lexer_isPunct(lx, ';')) {
      if (level == COMPILER_CLAUSE) {
        lx->pos = t;
        return nullptr;  // an empty for-header clause
      }
      endStatement(c);
      continue;
    } else if (Lexer_isPunct(lx, '(')) {
      r = Compiler_translate(c, COMPILER_STATEMENTS);
      if (!r) return stop(c);
      Lexer_next(lx);  // the ")"
    } else if (level == COMPILER_CLAUSE && Lexer_isPunct(lx, ')')) {
      lx->pos = t;
      return nullptr;  // an empty step clause
    } else {
      int k = wordStatement(c, t, tlen, &r);
      if (k > 0) continue;
      if (k < 0) return nullptr;
    }
    if (operators(c, level, &r)) continue;
    return r;
  }
}

const char *Compiler_translate(Compiler *c, int level) {
  if (c->stopped) return nullptr;
  if (c->depth >= COMPILER_MAX_DEPTH) return stop(c);
  c->depth++;
  const char *r = translate(c, level);
  c->depth--;
  return r;
}
