// Tokens, lines, emitted text with its origins, and positioned reports.
#include "cc/cc_out.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/text.h"

// Reads one token and keeps a two-token history in the state. The end of the text and a bad byte
// have length 0 and never enter it, so last still names the last real token when an error must be
// placed after it.
CcTok CcOut_next(Compiler *c) {
  Lexer *lx = c->lexer;
  CcTok t;
  t.p = Lexer_next(lx);
  t.len = lx->len;
  t.cls = lx->cls;
  t.kind = lx->kind;
  if (t.len == 0 && t.cls != CLS_BADOP) t.p = lx->end;  // a comment that runs to the end
  if (t.len > 0) {
    c->state->beforeLast = c->state->last;
    c->state->last = t;
  }
  return t;
}

// Rewinds the lexer to the start of t. The history goes back one step only, because beforeLast
// itself is not rewound; a token of length 0 was never recorded and leaves last alone.
void CcOut_back(Compiler *c, const CcTok &t) {
  c->lexer->pos = t.p;
  if (t.len > 0 && c->state->last.p == t.p) c->state->last = c->state->beforeLast;
}

// Saves both history tokens because CcOut_next shifts them, then restores them with the position.
// The lexer's len, cls and kind still describe the peeked token afterwards.
CcTok CcOut_peek(Compiler *c) {
  CcTok saved = c->state->last, savedBefore = c->state->beforeLast;
  const char *pos = c->lexer->pos;
  CcTok t = CcOut_next(c);
  c->lexer->pos = pos;
  c->state->last = saved;
  c->state->beforeLast = savedBefore;
  return t;
}

bool CcOut_isWord(const CcTok &t, const char *word) {
  return t.cls == CLS_WORD && Text_wordIs(t.p, t.len, word);
}

bool CcOut_isIdentifier(const CcTok &t) {
  // A word can also begin with a digit, so the first byte decides: x1 passes, 1x does not. The
  // length test comes first to guard that byte.
  if (t.cls != CLS_WORD || t.len == 0) return false;
  return !(t.p[0] >= '0' && t.p[0] <= '9');
}

// Walks from the cached line to the line of p, backwards or forwards, so nearby queries are cheap.
// lineStart and lineIndex must always change together.
int32_t CcOut_lineOf(Compiler *c, const char *p) {
  CompilerState *s = c->state;
  if (p < s->text) p = s->text;
  if (p > s->end) p = s->end;
  while (p < s->lineStart) {
    // Back to the start of the line before.
    const char *q = s->lineStart - 1;  // the newline that ends it
    while (q > s->text && q[-1] != '\n') q--;
    s->lineStart = q;
    s->lineIndex--;
  }
  for (;;) {
    const char *nl = (const char *)std::memchr(s->lineStart, '\n', (size_t)(s->end - s->lineStart));
    // A newline belongs to the line it ends: in "ab\ncd", offset 2 gives index 0 and offset 3
    // gives index 1.
    if (!nl || nl >= p) break;
    s->lineStart = nl + 1;
    s->lineIndex++;
  }
  return s->lineIndex;
}

namespace {

// Adds one origin per newline, so a line emitted in pieces gets its origin from the call that ends
// it.
void pushOrigins(Compiler *c, const char *from, const char *to) {
  CompilerState *s = c->state;
  for (const char *p = from; p < to; p++) {
    p = (const char *)std::memchr(p, '\n', (size_t)(to - p));
    if (!p) break;
    Buf_append(s->origins, &s->origin, sizeof s->origin);
  }
}

}  // namespace

void CcOut_emit(Compiler *c, const char *format, ...) {
  // An offset, not a pointer, because appending may move the buffer.
  int32_t mark = Buf_len(*c->out);
  va_list ap;
  va_start(ap, format);
  Buf_vprintf(c->out, format, ap);
  va_end(ap);
  pushOrigins(c, *c->out + mark, Buf_end(*c->out));
}

const char *CcOut_labelName(Compiler *c, int32_t k) {
  char name[24];
  // Must match the format in CcOut_label and CcOut_jump: 7 gives LT0007, 12345 gives LT12345.
  int n = std::snprintf(name, sizeof name, "LT%04d", (int)k);
  return CcOut_copy(c, "", name, n);
}

void CcOut_label(Compiler *c, int32_t k) { CcOut_emit(c, "Lbl_T(LT%04d);\n", (int)k); }

void CcOut_jump(Compiler *c, int32_t k) { CcOut_emit(c, "Jmp_T(LT%04d);\n", (int)k); }

// The origins are taken over as they are, not stamped with the current one, so they must hold one
// entry per newline in text.
void CcOut_emitText(Compiler *c, Buf text, Buf origins) {
  if (Buf_len(text) > 0) Buf_append(c->out, text, Buf_len(text));
  if (Buf_len(origins) > 0) Buf_append(c->state->origins, origins, Buf_len(origins));
}

namespace {

// The column of p, moved right by shift once mapped to the source line.
void vreport(Compiler *c, DiagKind kind, const char *p, int32_t shift, const char *format,
             va_list ap) {
  CompilerState *s = c->state;
  if (s->quirksOnly) {
    if (kind == DIAG_ERROR) s->legacyErrors++;
    return;
  }
  // This call also moves s->lineStart to the line of p, which the next statement relies on.
  int32_t index = CcOut_lineOf(c, p);
  const char *lineStart = s->lineStart;
  const char *nl = (const char *)std::memchr(lineStart, '\n', (size_t)(s->end - lineStart));
  int32_t lineLen = (int32_t)((nl ? nl : s->end) - lineStart);
  int32_t col = (int32_t)(p - lineStart) + 1;
  DiagPos pos;
  if (c->map && PreproLineMap_count(c->map) > 0) {
    PreproLinePos at = PreproLineMap_at(c->map, index);
    pos.name = at.name;
    pos.nameLen = at.nameLen;
    pos.line = at.line;
    pos.text = at.text;
    pos.textLen = at.textLen;
    // The shift is added after mapping, since it counts characters of the source token: column 5
    // with shift 2 reports column 7.
    pos.col = Diag_sourceColumn(at.text, at.textLen, lineStart, lineLen, col) + shift;
  } else {
    pos.name = c->sourceName ? c->sourceName : "";
    pos.nameLen = (int32_t)std::strlen(pos.name);
    pos.line = index + 1;
    pos.col = col + shift;
    pos.text = lineStart;
    pos.textLen = lineLen;
  }
  Diag *d = c->diag ? c->diag : &s->ownDiag;
  if (kind == DIAG_ERROR) c->errors++;
  Diag_vreport(d, kind, &pos, format, ap);
  if (kind != DIAG_NOTE) s->noteOk = 1;
}

}  // namespace

void CcOut_report(Compiler *c, DiagKind kind, const char *p, const char *format, ...) {
  // Once the translation stopped nothing more is reported; a note goes
  // with the message before it.
  CompilerState *s = c->state;
  if (kind == DIAG_NOTE && !s->noteOk) return;
  // A dropped message clears noteOk, so the notes that belong to it are dropped too.
  if ((kind != DIAG_NOTE && s->stopped) || (kind == DIAG_WARNING && s->quirksOnly)) {
    s->noteOk = 0;
    return;
  }
  va_list ap;
  va_start(ap, format);
  vreport(c, kind, p, 0, format, ap);
  va_end(ap);
}

void CcOut_quirk(Compiler *c, const char *p, const char *format, ...) {
  CompilerState *s = c->state;
  if (s->stopped) return;
  va_list ap;
  va_start(ap, format);
  if (s->quirksOnly) {
    // Kept until the translation is known to stand.
    Buf text = Buf_empty;
    Buf_vprintf(&text, format, ap);
    // The pool copy outlives the temporary buffer freed next.
    CcQuirk q = {p, CcOut_copy(c, "", text, Buf_len(text))};
    Buf_free(&text);
    Buf_append(&s->quirks, &q, sizeof q);
  } else {
    vreport(c, DIAG_WARNING, p, 0, format, ap);
  }
  va_end(ap);
}

namespace {

void reportText(Compiler *c, const char *p, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  vreport(c, DIAG_WARNING, p, 0, format, ap);
  va_end(ap);
}

}  // namespace

// Must run with quirksOnly cleared, or vreport discards every warning.
void CcOut_printQuirks(Compiler *c) {
  CompilerState *s = c->state;
  int32_t n = Buf_len(s->quirks) / (int32_t)sizeof(CcQuirk);
  for (int32_t i = 0; i < n; i++) {
    CcQuirk q = ((CcQuirk *)s->quirks)[i];
    // Passing the text through "%s" keeps a percent sign in it from being read as a format.
    reportText(c, q.p, "%s", q.text);
  }
}

void CcOut_fail(Compiler *c, const char *p, const char *format, ...) {
  if (c->state->stopped) {
    c->state->noteOk = 0;
    return;
  }
  va_list ap;
  va_start(ap, format);
  vreport(c, DIAG_ERROR, p, 0, format, ap);
  va_end(ap);
  // Set after reporting, so only the first structural error is shown.
  c->state->stopped = 1;
}

void CcOut_failAfterLast(Compiler *c, const char *format, ...) {
  if (c->state->stopped) {
    c->state->noteOk = 0;
    return;
  }
  CcTok last = c->state->last;
  // Before any token is read last.p is null, and the report falls on the start of the text.
  const char *p = last.p ? last.p : c->state->text;
  va_list ap;
  va_start(ap, format);
  vreport(c, DIAG_ERROR, p, last.p ? last.len : 0, format, ap);
  va_end(ap);
  c->state->stopped = 1;
}

void CcOut_failAt(Compiler *c, const CcTok &t, const char *format, ...) {
  if (c->state->stopped) {
    c->state->noteOk = 0;
    return;
  }
  bool end = CcOut_isEnd(t);
  CcTok last = c->state->last;
  const char *p = end ? (last.p ? last.p : c->state->text) : t.p;
  va_list ap;
  va_start(ap, format);
  vreport(c, DIAG_ERROR, p, end && last.p ? last.len : 0, format, ap);
  va_end(ap);
  c->state->stopped = 1;
}

// text needs no terminator, as len bounds it; the extra byte holds the one added here.
const char *CcOut_copy(Compiler *c, const char *prefix, const char *text, int32_t len) {
  size_t pre = std::strlen(prefix);
  char *p = (char *)Pool_alloc(&c->pool, (int64_t)pre + len + 1);
  std::memcpy(p, prefix, pre);
  std::memcpy(p + pre, text, (size_t)len);
  p[pre + len] = 0;
  return p;
}
