// Statements. The translation reads one statement after another at one
// level and keeps the constructs that are still open on a stack, as the
// instruction text of a loop is only complete when its body is: a for
// loop's condition and step are emitted after the body.
//
// A for loop whose body is a single statement is closed through
// pendingCloses: -k while k such loops wait for their statement, negated
// at the ";" that ends one, after which the k innermost loops are closed.
// A block body is closed by its "}".
#include "cc/compiler.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/alloc.h"
#include "cc/cc_expr.h"
#include "cc/cc_names.h"
#include "cc/cc_out.h"

namespace {

int32_t loopCount(Compiler *c) { return Buf_len(c->loops) / (int32_t)sizeof(Compiler_Loop); }
Compiler_Loop *loopAt(Compiler *c, int32_t i) { return (Compiler_Loop *)c->loops + i; }
Compiler_Loop *innermost(Compiler *c) {
  int32_t n = loopCount(c);
  return n ? loopAt(c, n - 1) : nullptr;
}

void freeLoop(Compiler_Loop *lp) {
  Buf_free4(&lp->condText, &lp->stepText, &lp->condOrigins, &lp->stepOrigins);
}

Compiler_Loop *pushLoop(Compiler *c, int32_t type, const char *open) {
  Compiler_Loop lp;
  std::memset(&lp, 0, sizeof lp);
  lp.type = type;
  lp.condText = lp.stepText = lp.condOrigins = lp.stepOrigins = Buf_empty;
  lp.open = open;
  lp.varsAtOpen = CcNames_varCount(c);
  lp.regsAtOpen = c->state->nextReg;
  lp.outerScope = CcNames_openScope(c);
  Buf_append(&c->loops, &lp, sizeof lp);
  return innermost(c);
}

// Closes the innermost loop, a for loop: its step, then the condition test
// that jumps back to the body, then the exit label; its variables end.
void closeFor(Compiler *c, const char *at) {
  Compiler_Loop lp = *innermost(c);
  Buf_addLen(&c->loops, -(int64_t)sizeof(Compiler_Loop));
  CcOut_from(c, at);
  CcOut_emit(c, "Lbl_T(LT%04d);\n", (int)lp.label + 1);
  CcOut_emitText(c, lp.stepText, lp.stepOrigins);
  CcOut_emitText(c, lp.condText, lp.condOrigins);
  CcOut_from(c, at);
  CcOut_emit(c, "Lbl_T(LT%04d);\n", (int)lp.label + 3);
  freeLoop(&lp);
  CcNames_closeScope(c, lp.varsAtOpen, lp.outerScope, lp.regsAtOpen);
}

// The loops whose single statement has ended close now, innermost first.
// When a waiting loop lies below a loop with a block body, the count closes
// that block loop instead (the body of the outer loop then goes on until
// the "}"): the statement after it is told about it.
void closePending(Compiler *c, const char *at) {
  while (c->pendingCloses > 0) {
    c->pendingCloses--;
    Compiler_Loop *lp = innermost(c);
    if (!lp || lp->type != COMPILER_FOR) {
      CcOut_fail(c, at, "no for loop is left for this statement to end");
      return;
    }
    if (lp->block) c->state->afterQuirk = lp->open;
    closeFor(c, at);
  }
}

// A statement's ";": waiting single-statement loop bodies end, and
// temporaries start again from tmp0.
void statementEnd(Compiler *c, const char *at) {
  CcOut_from(c, at);
  CcOut_emit(c, "Semi();\n");
  c->pendingCloses = -c->pendingCloses;
  c->tempCount = 0;
  closePending(c, at);
}

// Reads the ";" that ends a statement.
bool endOfStatement(Compiler *c) {
  CcTok t = CcOut_next(c);
  if (CcOut_isPunct(t, ';')) {
    statementEnd(c, t.p);
    return true;
  }
  CcOut_back(c, t);
  CcOut_failAfterLast(c, "expected ';'");
  return false;
}

void closeBrace(Compiler *c, const CcTok &t) {
  Compiler_Loop *lp = innermost(c);
  if (lp && lp->type == COMPILER_FOR) {
    if (lp->block && c->pendingCloses < 0)
      CcOut_report(c, DIAG_WARNING, t.p,
                   "the for loop around this one goes on past this '}': its body without braces "
                   "ends at the next ';'");
    closeFor(c, t.p);
    return;
  }
  CcOut_fail(c, t.p, "'}' without an open block");
}

void label(Compiler *c, const CcTok &t) {
  CcOut_next(c);  // the ":"
  CcNames_defineLabel(c, t);
  CcOut_from(c, t.p);
  CcOut_emit(c, "Lbl_T(%.*s);\n", (int)t.len, t.p);
  Buf_printf(&c->labelDefs, "#defineX %.*s  defEnum(1)\n", (int)t.len, t.p);
}

// int a, b, c; one define line per name.
void declaration(Compiler *c) {
  for (;;) {
    CcTok name = CcOut_next(c);
    if (CcOut_isEnd(name)) {
      CcOut_failAfterLast(c, "expected a variable name");
      return;
    }
    if (!CcNames_declare(c, name)) return;
    CcTok sep = CcOut_next(c);
    if (CcOut_isPunct(sep, ',')) continue;
    if (CcOut_isPunct(sep, ';')) {
      statementEnd(c, sep.p);
      return;
    }
    CcOut_back(c, sep);
    if (CcOut_isOp(sep, '=')) CcOut_fail(c, sep.p, "initializers are not supported");
    else CcOut_failAfterLast(c, "expected ';'");
    return;
  }
}

// The ";" or ")" that ends a clause of a for header.
bool headerPunct(Compiler *c, char p, const char *open) {
  if (p == ')') return CcExpr_close(c, open);
  CcTok t = CcOut_next(c);
  if (CcOut_isPunct(t, p)) return true;
  CcOut_back(c, t);
  CcOut_failAt(c, t, "expected ';' in the for header");
  return false;
}

bool isClauseEnd(const CcTok &t, char p) { return CcOut_isPunct(t, p); }

// The for statement: the initialisation in place, a jump to the condition
// test, the body's label; the condition and the step are kept in the loop
// record until the body ends.
void forStatement(Compiler *c, const CcTok &kw) {
  CcTok open = CcOut_next(c);
  if (!CcOut_isPunct(open, '(')) {
    CcOut_failAt(c, open, "expected '(' after 'for'");
    return;
  }
  Compiler_Loop *lp = pushLoop(c, COMPILER_FOR, kw.p);
  if (!isClauseEnd(CcOut_peek(c), ';') && !CcExpr_parse(c, COMPILER_CLAUSE).name) return;
  if (!headerPunct(c, ';', open.p)) return;
  int32_t n = c->labelCount;
  c->labelCount += 4;
  lp = innermost(c);
  lp->label = n;
  CcOut_from(c, kw.p);
  CcOut_emit(c, "Jmp_T(LT%04d);\nLbl_T(LT%04d);\n", (int)n + 2, (int)n);

  // The header's texts go into buffers of their own first: a loop opened
  // meanwhile could move the records.
  Buf *savedOut = c->out, *savedOrigins = c->state->origins;
  Buf cond = Buf_empty, condOrigins = Buf_empty, step = Buf_empty, stepOrigins = Buf_empty;
  c->out = &cond;
  c->state->origins = &condOrigins;
  CcOut_from(c, kw.p);
  CcOut_emit(c, "Lbl_T(LT%04d);\n", (int)n + 2);
  bool ok = true;
  CcValue test = {nullptr, nullptr, 0};
  if (!isClauseEnd(CcOut_peek(c), ';')) {
    test = CcExpr_parse(c, COMPILER_CLAUSE);
    ok = test.name != nullptr;
  }
  ok = ok && headerPunct(c, ';', open.p);
  if (ok) {
    CcOut_from(c, kw.p);
    if (test.name) CcOut_emit(c, "Jne(%s, CInt:0, Txt:LT%04d);\n", test.name, (int)n);
    else CcOut_emit(c, "Jmp_T(LT%04d);\n", (int)n);
    c->out = &step;
    c->state->origins = &stepOrigins;
    if (!isClauseEnd(CcOut_peek(c), ')')) ok = CcExpr_parse(c, COMPILER_CLAUSE).name != nullptr;
    ok = ok && headerPunct(c, ')', open.p);
  }
  c->out = savedOut;
  c->state->origins = savedOrigins;
  c->tempCount = 0;
  lp = innermost(c);
  lp->condText = cond;
  lp->condOrigins = condOrigins;
  lp->stepText = step;
  lp->stepOrigins = stepOrigins;
  if (!ok) return;
  CcTok t = CcOut_next(c);
  if (CcOut_isPunct(t, '{')) {
    lp->block = 1;
    lp->open = t.p;
    CcNames_openScope(c);  // the block's own scope, inside the header's
    return;
  }
  CcOut_back(c, t);
  c->pendingCloses--;  // the body is the next single statement
}

// if (condition) goto label;
void ifStatement(Compiler *c, const CcTok &kw) {
  CcTok open = CcOut_next(c);
  if (!CcOut_isPunct(open, '(')) {
    CcOut_failAt(c, open, "expected '(' after 'if'");
    return;
  }
  CcValue cond = CcExpr_parse(c, COMPILER_STATEMENTS);
  if (!cond.name || !CcExpr_close(c, open.p)) return;
  CcTok g = CcOut_next(c);
  if (!CcOut_isWord(g, "goto")) {
    CcOut_failAt(c, g, "expected 'goto': an if statement is 'if (...) goto label;'");
    return;
  }
  CcTok target = CcOut_next(c);
  if (!CcOut_isIdentifier(target)) {
    CcOut_failAt(c, target, "expected a label name after 'goto'");
    return;
  }
  CcNames_useLabel(c, target);
  CcOut_from(c, kw.p);
  CcOut_emit(c, "Jne(%s, CInt:0, Txt:%.*s);\n", cond.name, (int)target.len, target.p);
  endOfStatement(c);
}

// Mul64Shr_RRRI(d, a, b, s); passed through as written. d, a and b name
// registers (variables); s is a number.
void mul64Statement(Compiler *c, const CcTok &kw) {
  CcTok open = CcOut_next(c);
  if (!CcOut_isPunct(open, '(')) {
    CcOut_failAt(c, open, "expected '(' after 'Mul64Shr_RRRI'");
    return;
  }
  for (int i = 1; i <= 4; i++) {
    CcTok t = CcOut_next(c);
    if (i < 4 && CcOut_isWord(t, "Int") && CcOut_isOp(CcOut_peek(c), ':')) {
      CcOut_next(c);
      t = CcOut_next(c);  // a register number, as the header writes them
      if (!(t.cls == CLS_WORD && t.p[0] >= '0' && t.p[0] <= '9')) {
        CcOut_failAt(c, t, "expected a register number after 'Int:'");
        return;
      }
    } else if (i < 4) {
      if (!CcOut_isIdentifier(t) || CcNames_isKeyword(t.p, t.len)) {
        CcOut_failAt(c, t,
                   "operand %d of Mul64Shr_RRRI must be a variable", i);
        return;
      }
      if (!CcNames_lookup(c, t)) CcNames_undeclared(c, t, false);
    } else if (!(t.cls == CLS_WORD && t.p[0] >= '0' && t.p[0] <= '9')) {
      CcOut_failAt(c, t, "the shift of Mul64Shr_RRRI must be a number");
      return;
    }
    CcTok sep = CcOut_next(c);
    if (CcOut_isPunct(sep, i < 4 ? ',' : ')')) continue;
    CcOut_back(c, sep);
    CcOut_failAt(c, sep, i < 4 ? "expected ','" : "expected ')'");
    return;
  }
  CcTok semi = CcOut_next(c);
  if (!CcOut_isPunct(semi, ';')) {
    CcOut_back(c, semi);
    CcOut_failAfterLast(c, "expected ';'");
    return;
  }
  if (c->pendingCloses < 0)
    CcOut_report(c, DIAG_WARNING, kw.p,
                 "Mul64Shr_RRRI does not end the body without braces of a for loop: the next "
                 "statement belongs to the loop too");
  CcOut_from(c, kw.p);
  CcOut_emit(c, "%.*s\n", (int)(semi.p + 1 - kw.p), kw.p);
}

void expressionStatement(Compiler *c) {
  if (!CcExpr_parse(c, COMPILER_STATEMENTS).name) return;
  endOfStatement(c);
}

void statement(Compiler *c, const CcTok &t) {
  if (CcOut_isPunct(t, ';')) return statementEnd(c, t.p);
  if (CcOut_isPunct(t, '}')) return closeBrace(c, t);
  if (CcOut_isPunct(t, '{')) {
    CcOut_fail(c, t.p, "a block can only be the body of a for loop");
    return;
  }
  if (CcOut_isIdentifier(t)) {
    CcTok l = CcOut_peek(c);
    if (CcOut_isOp(l, ':') && !CcNames_isKeyword(t.p, t.len)) return label(c, t);
    if (CcOut_isWord(t, "int")) return declaration(c);
    if (CcOut_isWord(t, "for")) return forStatement(c, t);
    if (CcOut_isWord(t, "if")) return ifStatement(c, t);
    if (CcOut_isWord(t, "Mul64Shr_RRRI")) return mul64Statement(c, t);
    if (CcNames_isKeyword(t.p, t.len)) {
      CcOut_fail(c, t.p, "'%.*s' is not supported", (int)t.len, t.p);
      return;
    }
  }
  CcOut_back(c, t);
  expressionStatement(c);
}

// What is still open when the text ends.
void checkEnd(Compiler *c) {
  Compiler_Loop *lp = innermost(c);
  if (!lp) return;
  if (lp->block) {
    CcOut_failAfterLast(c, "expected '}'");
    CcOut_report(c, DIAG_NOTE, lp->open, "to match this '{'");
  } else {
    CcOut_failAfterLast(c, "expected a statement");
    CcOut_report(c, DIAG_NOTE, lp->open, "the body of this for loop is missing");
  }
}

void program(Compiler *c) {
  CompilerState *s = c->state;
  for (;;) {
    if (s->stopped) return;
    CcTok t = CcOut_next(c);
    if (s->afterQuirk) {
      if (!CcOut_isEnd(t) && !CcOut_isPunct(t, '}'))
        CcOut_report(c, DIAG_WARNING, t.p,
                     "this statement runs in the outer for loop only: the for loop that holds it "
                     "is the body without braces of another and ended after its first statement");
      s->afterQuirk = nullptr;
    }
    if (CcOut_isEnd(t)) break;
    if (t.cls == CLS_BADOP) {
      CcOut_fail(c, t.p, "expected a statement");
      return;
    }
    CcOut_from(c, t.p);
    statement(c, t);
  }
  checkEnd(c);
  if (!s->stopped) CcNames_checkLabels(c);
}

}  // namespace

void Compiler_init(Compiler *c, Lexer *lexer, Buf *out) {
  std::memset(c, 0, sizeof *c);
  c->lexer = lexer;
  c->pool = c->loops = c->labelDefs = c->lineOrigins = Buf_empty;
  c->out = out;
  CompilerState *s = (CompilerState *)malloc_(sizeof(CompilerState));
  std::memset(s, 0, sizeof *s);
  c->state = s;
  s->text = lexer->pos;
  s->end = lexer->end;
  s->lineStart = s->text;
  s->origins = &c->lineOrigins;
  Diag_init(&s->ownDiag, stderr);
  CcNames_init(c);
}

void Compiler_free(Compiler *c) {
  Pool_freeAll(&c->pool);
  Buf_free(&c->pool);
  // Loops still open when the translation ended keep their texts here.
  for (int32_t i = 0; i < loopCount(c); i++) freeLoop(loopAt(c, i));
  Buf_free4(&c->loops, &c->labelDefs, &c->lineOrigins, nullptr);
  c->pool = c->loops = c->labelDefs = c->lineOrigins = Buf_empty;
  if (c->state) {
    CcNames_free(c);
    std::free(c->state);
    c->state = nullptr;
  }
}

const char *Compiler_translate(Compiler *c, int level) {
  if (level >= COMPILER_STATEMENTS) {
    program(c);
    return nullptr;
  }
  return CcExpr_parse(c, level).name;
}

const char *Compiler_newTemp(Compiler *c) {
  char name[16];
  int n = std::snprintf(name, sizeof name, "tmp%d", c->tempCount);
  c->tempCount++;
  return CcOut_copy(c, "", name, n);
}

void Compiler_prependLabelDefs(Compiler *c) {
  int32_t n = Buf_len(c->labelDefs);
  if (n == 0) return;
  Buf_splice(c->out, 0, 0, c->labelDefs, n);
  Buf front = Buf_empty;
  const int32_t none = -1;
  for (int32_t i = 0; i < n; i++)
    if (c->labelDefs[i] == '\n') Buf_append(&front, &none, sizeof none);
  Buf_splice(&c->lineOrigins, 0, 0, front, Buf_len(front));
  Buf_free(&front);
}
