// Statements. The translation reads one statement after another at one
// level and keeps the constructs that are still open on a stack: the
// instruction text of a loop is only complete when its body is (a loop's
// condition is emitted after the body), and an if only knows whether an
// else follows when its statement is over.
//
// Every construct closes when its body ends: its statement, or the "}" of
// its block. The older subset closed a for loop whose body is a single
// statement through pendingCloses instead: -k while k such loops wait for
// their statement, negated at the ";" that ends one, after which the k
// innermost loops close, whatever they are; a "}" closes the innermost
// loop. The two agree but for a for loop whose single statement is a for
// loop with a block, or a Mul64Shr_RRRI (which ends no statement there):
// a program that the older subset could translate and that holds such a
// loop is translated again that way (see CompilerState.legacy), so that
// it keeps its meaning. Then the other constructs (while, do, if, else,
// blocks and main) cannot occur, and each has a count of its own.
#include "cc/compiler.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/alloc.h"
#include "cc/cc_expr.h"
#include "cc/cc_flow.h"
#include "cc/cc_names.h"
#include "cc/cc_out.h"
#include "lex/calc.h"

namespace {

enum LoopType {
  LOOP_FOR = COMPILER_FOR,
  LOOP_WHILE,
  LOOP_DO,
  LOOP_IF,     // label: where a false condition goes
  LOOP_ELSE,   // label: the end, or -1 after "if (...) goto L;"
  LOOP_BLOCK,
  LOOP_MAIN,
  LOOP_FUNC,   // the body of a function routine
};

const char *const typeNames[] = {"for loop", "while loop", "do loop", "if", "else", "block", "main", "function"};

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
  lp.endLabel = -1;
  lp.condText = lp.stepText = lp.condOrigins = lp.stepOrigins = Buf_empty;
  lp.open = open;
  lp.varsAtOpen = CcNames_varCount(c);
  lp.regsAtOpen = c->state->nextReg;
  lp.outerScope = CcNames_openScope(c);
  if (type != LOOP_FOR || !c->state->legacy) {
    // A count of waiting for loops of its own.
    lp.savedPending = c->pendingCloses;
    c->pendingCloses = 0;
  }
  Buf_append(&c->loops, &lp, sizeof lp);
  return innermost(c);
}

// Removes the innermost construct; its variables end with it.
void popLoop(Compiler *c) {
  Compiler_Loop lp = *innermost(c);
  Buf_truncate(&c->loops, Buf_len(c->loops) - (int64_t)sizeof(Compiler_Loop));
  freeLoop(&lp);
  CcNames_closeScope(c, lp.varsAtOpen, lp.outerScope, lp.regsAtOpen);
  if (lp.type != LOOP_FOR || !c->state->legacy) c->pendingCloses = lp.savedPending;
}

// Closes the innermost loop, a for loop: its step, then the condition test
// that jumps back to the body, then the exit label.
void closeFor(Compiler *c, const char *at) {
  Compiler_Loop *lp = innermost(c);
  CcOut_from(c, at);
  CcOut_label(c, lp->label + 1);
  CcOut_emitText(c, lp->stepText, lp->stepOrigins);
  CcOut_emitText(c, lp->condText, lp->condOrigins);
  CcOut_from(c, at);
  CcOut_label(c, lp->label + 3);
  popLoop(c);
}

// The loops whose single statement has ended close now, innermost first.
// When a waiting loop lies below a loop with a block body, the count closes
// that block loop instead (the body of the outer loop then goes on until
// the "}"): the statement after it is told about it.
void closePending(Compiler *c, const char *at) {
  while (c->pendingCloses > 0) {
    c->pendingCloses--;
    Compiler_Loop *lp = innermost(c);
    if (!lp || lp->type != LOOP_FOR) {
      CcOut_fail(c, at, "no for loop is left for this statement to end");
      return;
    }
    if (lp->block) c->state->afterQuirk = lp->open;
    closeFor(c, at);
  }
}

void bodyStart(Compiler *c, Compiler_Loop *lp);
void makeInnerArrays(Compiler *c);
// The end of a function's body: its returns jump here, and its frame is
// left. Its Ent_III gets the local words its calls needed.
void closeFunction(Compiler *c, const char *at) {
  CompilerState *s = c->state;
  CcFunc *f = (CcFunc *)s->funcs + s->func;
  CcOut_from(c, at);
  if (f->mayFallOff) {
    // Running off the end (or a "return;") while the caller uses the value
    // stops the program: the caller's word after the arguments says so.
    bool reaches = CcFlow_reachesEnd(*c->out + s->funcStart, Buf_end(*c->out), nullptr);
    if (reaches)
      CcOut_report(c, DIAG_WARNING, at, "the %s function '%.*s' can reach its end without returning a value",
                   f->isDouble ? "double" : "int", (int)f->nameLen, f->name);
    if (reaches || s->bareReturns) {
      CcOut_label(c, s->noValueLabel);
      CcOut_emit(c, "orka_Get(tmp0, CInt:%d);\nJne(tmp0, CInt:1, Txt:LT%04d);\n", 256 + (int)s->funcParamWords,
                 (int)s->funcEnd);
      CcOut_emit(c, "orka_Fail(CInt:\"'%.*s' ended without returning the value its caller uses\");\n",
                 (int)f->nameLen, f->name);
    }
  }
  CcOut_label(c, s->funcEnd);
  CcOut_emit(c, "Lev_III(0,0,0);\n");
  makeInnerArrays(c);
  char digits[8];
  std::snprintf(digits, sizeof digits, "%3d", (int)s->funcLocals);
  std::memcpy(*c->out + s->entMark, digits, 3);
  // A function that uses doubles has a frame with double registers.
  if (s->funcDoubles) Buf_splice(c->out, s->entMark - 2, 1, "256", 3);
  s->func = -1;
}

bool finishBody(Compiler *c, const char *at);

// A statement of the innermost count has ended; trigger: it is one that
// counts for waiting for loops (a ";" statement or a whole construct). A
// construct whose single-statement body this was ends too, and is then
// itself a statement that has ended.
void statementDone(Compiler *c, const char *at, bool trigger) {
  for (;;) {
    if (trigger) {
      c->pendingCloses = -c->pendingCloses;
      closePending(c, at);
    }
    if (CcOut_stopped(c)) return;
    Compiler_Loop *lp = innermost(c);
    if (!lp || lp->block || (lp->type == LOOP_FOR && c->state->legacy)) return;
    if (!finishBody(c, at)) return;
    trigger = true;
  }
}

// A statement's ";": waiting single-statement bodies end, and temporaries
// start again from tmp0.
void statementEnd(Compiler *c, const char *at) {
  CcOut_from(c, at);
  CcOut_emit(c, "Semi();\n");
  c->tempCount = 0;
  statementDone(c, at, true);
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

// Reads the "(" after a keyword.
bool openParen(Compiler *c, const CcTok &kw, CcTok *open) {
  *open = CcOut_next(c);
  if (CcOut_isPunct(*open, '(')) return true;
  CcOut_failAt(c, *open, "expected '(' after '%.*s'", (int)kw.len, kw.p);
  return false;
}

// The body of a construct opens: a block, or the next single statement.
bool inForBody(Compiler *c);

void bodyStart(Compiler *c, Compiler_Loop *lp) {
  CcTok t = CcOut_next(c);
  if (CcOut_isPunct(t, '{')) {
    if (lp->type == LOOP_FOR && loopCount(c) >= 2) {
      Compiler_Loop *parent = lp - 1;
      if (parent->type == LOOP_FOR && !parent->block) c->state->quirky = 1;
    }
    lp->block = 1;
    lp->open = t.p;
    CcNames_openScope(c);  // the block's own scope
    return;
  }
  CcOut_back(c, t);
  lp->block = 0;
  if (lp->type == LOOP_FOR && c->state->legacy) c->pendingCloses--;
  if (lp->type == LOOP_ELSE && CcOut_isWord(t, "if")) lp->flags |= COMPILER_ELSE_IF;
}

// Whether the innermost construct is a for loop waiting for its single
// statement: a for loop with a block or a Mul64Shr_RRRI that is that
// statement reads differently in the older subset.
bool inForBody(Compiler *c) {
  Compiler_Loop *lp = innermost(c);
  return lp && lp->type == LOOP_FOR && !lp->block;
}

// do ... while (condition);
bool doWhile(Compiler *c) {
  Compiler_Loop *lp = innermost(c);
  CcTok w = CcOut_next(c);
  if (!CcOut_isWord(w, "while")) {
    CcOut_back(c, w);
    CcOut_failAt(c, w, "expected 'while' after the body of 'do'");
    CcOut_report(c, DIAG_NOTE, lp->open, "the do statement is here");
    return false;
  }
  CcTok open;
  if (!openParen(c, w, &open)) return false;
  int32_t n = lp->label;
  CcOut_from(c, w.p);
  if (lp->flags & COMPILER_CONTINUED) CcOut_label(c, n + 1);
  if (!CcExpr_branch(c, true, CcOut_labelName(c, n), ')') || !CcExpr_close(c, open.p)) return false;
  CcTok semi = CcOut_next(c);
  if (!CcOut_isPunct(semi, ';')) {
    CcOut_back(c, semi);
    CcOut_failAfterLast(c, "expected ';' after do/while");
    return false;
  }
  CcOut_from(c, semi.p);
  CcOut_emit(c, "Semi();\n");
  c->tempCount = 0;
  if (lp->flags & COMPILER_BROKEN) CcOut_label(c, n + 2);
  return true;
}

// The body of the innermost construct (not a for loop) has ended. Returns
// true when the construct is over, false when it goes on (an else part) or
// the translation stopped.
bool finishBody(Compiler *c, const char *at) {
  Compiler_Loop *lp = innermost(c);
  CcOut_from(c, at);
  switch (lp->type) {
    case LOOP_IF: {
      CcTok t = CcOut_peek(c);
      if (!CcOut_isWord(t, "else")) {
        CcOut_label(c, lp->label);
        break;
      }
      CcOut_next(c);
      // An if that is the statement of an else ends where that else does.
      bool inherited = lp->endLabel >= 0;
      int32_t end = inherited ? lp->endLabel : CcOut_newLabels(c, 1);
      CcOut_from(c, t.p);
      CcOut_jump(c, end);
      CcOut_label(c, lp->label);
      // The else part: a construct of its own in the place of the if.
      int32_t saved = lp->savedPending;
      popLoop(c);
      lp = pushLoop(c, LOOP_ELSE, t.p);
      lp->savedPending = saved;
      lp->label = inherited ? -1 : end;
      lp->endLabel = end;
      bodyStart(c, lp);
      return false;
    }
    case LOOP_ELSE:
      if (lp->label >= 0) CcOut_label(c, lp->label);
      break;
    case LOOP_WHILE:
      if (lp->flags & COMPILER_ALWAYS) {
        // No test: the jump back, and the label only where continue needs it.
        if (lp->flags & COMPILER_CONTINUED) CcOut_label(c, lp->label + 1);
        CcOut_jump(c, lp->label);
      } else {
        CcOut_emitText(c, lp->condText, lp->condOrigins);
      }
      CcOut_from(c, at);
      if (lp->flags & COMPILER_BROKEN) CcOut_label(c, lp->label + 2);
      break;
    case LOOP_DO:
      if (!doWhile(c)) return false;
      break;
    case LOOP_FOR:
      closeFor(c, at);
      return true;
    case LOOP_FUNC:
      closeFunction(c, at);
      break;
    case LOOP_MAIN: {
      // Leaving main is leaving the program.
      CcTok t = CcOut_peek(c);
      if (!CcOut_isEnd(t)) {
        if (c->state->endLabel < 0) c->state->endLabel = CcOut_newLabels(c, 1);
        CcOut_jump(c, c->state->endLabel);
      }
      break;
    }
    default:
      break;
  }
  popLoop(c);
  return true;
}

void closeBrace(Compiler *c, const CcTok &t) {
  Compiler_Loop *lp = innermost(c);
  if (lp && lp->type == LOOP_FOR && c->state->legacy) {
    if (lp->block && c->pendingCloses < 0)
      CcOut_quirk(c, t.p,
                  "the for loop around this one goes on past this '}': its body without braces "
                  "ends at the next ';'");
    closeFor(c, t.p);
    statementDone(c, t.p, false);
    return;
  }
  if (lp && lp->block) {
    if (finishBody(c, t.p)) statementDone(c, t.p, true);
    return;
  }
  if (lp) {
    CcOut_fail(c, t.p, "expected a statement");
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

// A number for a global's initial value: a constant, or a minus and one,
// before a ',', ';' or '}'. Returns its CInt: text, or nullptr after
// reporting at.
// Reads a floating constant when one comes next: true with its value, or
// false (nothing read; *bad after a malformed one, reported).
bool floatingNumber(Compiler *c, double *d, bool *bad) {
  CcTok t = CcOut_next(c);
  if (((t.cls == CLS_WORD && t.p[0] >= '0' && t.p[0] <= '9') || CcOut_isOp(t, '.')) &&
      CcExpr_floating(c, t, d, bad))
    return true;
  if (!*bad) CcOut_back(c, t);
  return false;
}

// A floating constant given to an int, as the machine converts it: toward
// zero, -2147483648 when that is no int.
const char *floatingToInt(Compiler *c, double d) {
  int32_t k = d > -2147483649.0 && d < 2147483648.0 ? (int32_t)d : INT32_MIN;
  char text[24];
  int n = k == INT32_MIN ? std::snprintf(text, sizeof text, "-2147483647-1") : std::snprintf(text, sizeof text, "%d", (int)k);
  return CcOut_copy(c, "CInt:", text, n);
}

const char *globalNumber(Compiler *c, const char *at) {
  bool minus = CcOut_isOp(CcOut_peek(c), '-');
  if (minus) CcOut_next(c);
  double d;
  bool bad = false;
  if (floatingNumber(c, &d, &bad)) {
    CcTok after = CcOut_peek(c);
    if (CcOut_isPunct(after, ',') || CcOut_isPunct(after, ';') || CcOut_isPunct(after, '}'))
      return floatingToInt(c, minus ? -d : d);
    CcOut_fail(c, at, "the initial value of a global variable must be a number");
    return nullptr;
  }
  if (bad) return nullptr;
  CcValue init = CcExpr_parse(c, COMPILER_UNARY);
  if (!init.name) return nullptr;
  CcTok after = CcOut_peek(c);
  if (!(init.flags & CC_CONST) ||
      !(CcOut_isPunct(after, ',') || CcOut_isPunct(after, ';') || CcOut_isPunct(after, '}'))) {
    CcOut_fail(c, at, "the initial value of a global variable must be a number");
    return nullptr;
  }
  const char *value = init.name;
  if (minus) value = CcOut_copy(c, "CInt:-", value + 5, (int32_t)std::strlen(value + 5));
  return value;
}

// Where the token end stands when everything from the lexer's position up
// to it is numbers, operators and parentheses (a constant expression), or
// nullptr. Nothing is read.
const char *constantUpTo(Compiler *c, char end) {
  CompilerState *s = c->state;
  const char *pos = c->lexer->pos;
  CcTok saved = s->last, before = s->beforeLast;
  const char *found = nullptr;
  int32_t depth = 0;
  for (;;) {
    CcTok t = CcOut_next(c);
    if (CcOut_isEnd(t) || t.len == 0) break;
    if (depth == 0 && CcOut_isPunct(t, end)) {
      found = t.p;
      break;
    }
    if (CcOut_isPunct(t, '(')) depth++;
    else if (CcOut_isPunct(t, ')') && depth > 0) depth--;
    else if (!(t.cls == CLS_OP || (t.cls == CLS_WORD && t.p[0] >= '0' && t.p[0] <= '9'))) break;
  }
  c->lexer->pos = pos;
  s->last = saved;
  s->beforeLast = before;
  return found;
}

// Whether a declaration here is in a block inside a function (or inside
// the program without functions), not in its outermost one.
bool inInnerBlock(Compiler *c) {
  CompilerState *s = c->state;
  if (s->hasFuncs && s->func < 0) return false;
  Compiler_Loop *lp = innermost(c);
  return lp && lp->type != LOOP_FUNC && lp->type != LOOP_MAIN;
}

// Sets the elements from to size - 1 of the array named by operand to 0:
// a store each for a few, else a loop that counts down.
bool zeroFrom(Compiler *c, const char *at, const char *operand, int32_t from, int32_t size, int32_t type) {
  CcOut_from(c, at);
  // A double array stores 0.0 from a double register.
  const char *zero = "CInt:0", *store = "StI";
  if (type == CC_DOUBLE && from < size) {
    zero = CcNames_newDoubleTemp(c, at);
    if (!zero) return false;
    CcOut_emit(c, "Let(%s, CInt:0, CInt:0);\n", zero);
    store = "StD";
  }
  if (size - from <= 4) {
    for (int32_t i = from; i < size; i++) CcOut_emit(c, "%s(%s, CInt:%d, %s);\n", store, operand, (int)i, zero);
    return true;
  }
  const char *t = CcNames_newTemp(c, at);
  if (!t) return false;
  int32_t loop = CcOut_newLabels(c, 1);
  CcOut_emit(c, "Let(%s, CInt:%d);\n", t, (int)size);
  CcOut_label(c, loop);
  CcOut_emit(c, "Sub(%s, %s, CInt:1);\n%s(%s, %s, %s);\nJne(%s, CInt:%d, Txt:LT%04d);\n", t, t, store,
             operand, t, zero, t, (int)from, (int)loop);
  return true;
}

// The arrays of the inner blocks of the function just translated: their
// registers lie above every register its variables took and below its
// temporaries, and they are made where the function starts.
void makeInnerArrays(Compiler *c) {
  CompilerState *s = c->state;
  int32_t n = Buf_len(s->innerArrays) / (int32_t)sizeof(CcInnerArray);
  if (n == 0) return;
  CcInnerArray *arrays = (CcInnerArray *)s->innerArrays;
  // tmp0 holds every native call's value, so it counts as taken.
  int32_t temps = s->peakTemps > 1 ? s->peakTemps : 1;
  if (s->peakRegs + n + temps > COMPILER_REGISTERS) {
    CcOut_report(c, DIAG_ERROR, arrays[0].declPos,
                 "out of registers: the variables, temporaries and arrays of inner blocks here need "
                 "more than %d", COMPILER_REGISTERS);
    Buf_truncate(&s->innerArrays, 0);
    return;
  }
  Buf text = Buf_empty, origins = Buf_empty;
  for (int32_t i = 0; i < n; i++) {
    Buf_printf(&c->labelDefs, "#define %s Int:%d\n", arrays[i].spelling, (int)(s->peakRegs + i));
    Buf_printf(&text, "%s(%s, CInt:%d);\n", arrays[i].type == CC_DOUBLE ? "NewD" : "NewI", arrays[i].spelling,
               (int)arrays[i].size);
    int32_t origin = CcOut_lineOf(c, arrays[i].declPos);
    Buf_append(&origins, &origin, sizeof origin);
  }
  Buf_splice(c->out, s->arrayMark, 0, text, Buf_len(text));
  Buf_splice(s->origins, s->arrayOriginMark, 0, origins, Buf_len(origins));
  Buf_free(&text);
  Buf_free(&origins);
  Buf_truncate(&s->innerArrays, 0);
}

// Where the function that starts now makes the arrays of its inner blocks.
void startInnerArrays(Compiler *c) {
  CompilerState *s = c->state;
  s->arrayMark = Buf_len(*c->out);
  s->arrayOriginMark = Buf_len(*s->origins);
  s->peakRegs = s->nextReg;
  s->peakTemps = 0;
  Buf_truncate(&s->innerArrays, 0);
}

// A number for a double global's initial value (or an element of a global
// double array): an int or floating constant, with an optional minus, before
// a ',', ';' or '}'. Returns its two words as CcExpr_doubleWords writes
// them, or nullptr after reporting at.
const char *globalDouble(Compiler *c, const char *at) {
  bool minus = CcOut_isOp(CcOut_peek(c), '-');
  if (minus) CcOut_next(c);
  double d = 0;
  bool bad = false, ok = false;
  if (floatingNumber(c, &d, &bad)) {
    ok = true;
  } else if (!bad) {
    CcValue n = CcExpr_parse(c, COMPILER_UNARY);
    if (!n.name) return nullptr;
    if (n.flags & CC_CONST) {
      ok = true;
      d = (double)std::strtoll(n.name + 5, nullptr, 0);
      if (d > 2147483647.0) d = 2147483647.0;
    }
  }
  if (bad) return nullptr;
  CcTok after = CcOut_peek(c);
  if (!ok || !(CcOut_isPunct(after, ',') || CcOut_isPunct(after, ';') || CcOut_isPunct(after, '}'))) {
    CcOut_fail(c, at, "the initial value of a global variable must be a number");
    return nullptr;
  }
  return CcExpr_doubleWords(c, minus ? -d : d);
}

// int a[10], b[] = {1, 2, 3}, c[4] = {5}: after the name and the "[". An
// array of a function (or of the program without functions) is made where
// it is declared, into its register, which keeps the array's number; it
// can only be declared in the outermost block, so that it is made once per
// call. A global array of a program with functions is array 1, 2, ... of
// the outermost frame, made before main is called.
bool arrayDeclarator(Compiler *c, const CcTok &name, CcVar *v) {
  CompilerState *s = c->state;
  CcOut_markNew(c);
  // An array of an inner block exists already: its values are stored again.
  bool inner = v->reg < 0 && !v->global;
  int64_t size = -1;
  const char *close = constantUpTo(c, ']');
  CcTok t = CcOut_next(c);
  if (close && close > t.p) {
    // A constant expression (LIMIT + 1, N * N): the evaluator computes it.
    Lexer lx = *c->lexer;
    Lexer_set(&lx, t.p, close);
    Calc calc;
    Calc_init(&calc);
    int32_t value = Calc_eval(&calc, &lx, CALC_WHOLE);
    bool whole = !calc.error && Lexer_next(&lx) && lx.len == 0;
    Buf_free(&calc.scratch);
    if (!whole) {
      CcOut_fail(c, t.p, "the size of an array must be a number");
      return false;
    }
    if (value < 1 || value > (1 << 26)) {
      CcOut_fail(c, t.p, "the size of an array must be from 1 to %d", 1 << 26);
      return false;
    }
    size = value;
    c->lexer->pos = close;
    t = CcOut_next(c);  // the "]"
  } else if (!CcOut_isPunct(t, ']')) {
    CcOut_back(c, t);
    CcValue n = CcExpr_parse(c, COMPILER_STATEMENTS);
    if (!n.name) return false;
    if (!(n.flags & CC_CONST)) {
      CcOut_fail(c, t.p, "the size of an array must be a number");
      return false;
    }
    size = std::strtoll(n.name + 5, nullptr, 0);
    if (size < 1 || size > (1 << 26)) {
      CcOut_fail(c, t.p, "the size of an array must be from 1 to %d", 1 << 26);
      return false;
    }
    t = CcOut_next(c);
    if (!CcOut_isPunct(t, ']')) {
      CcOut_back(c, t);
      CcOut_failAt(c, t, "expected ']'");
      return false;
    }
  }
  bool global = v->global != 0;
  // Values first: the size may come from them.
  Buf values = Buf_empty;
  bool ok = true;
  if (CcOut_isOp(CcOut_peek(c), '=')) {
    CcOut_next(c);
    CcTok brace = CcOut_next(c);
    if (!CcOut_isPunct(brace, '{')) {
      CcOut_back(c, brace);
      CcOut_failAt(c, brace, "expected '{' to begin the values of the array '%.*s'", (int)name.len,
                   name.p);
      return false;
    }
    if (!global) {
      // Made before its values are computed and stored.
      if (size < 0) {
        // The count is known after the list: read it twice.
        const char *pos = c->lexer->pos;
        int32_t depth = 0, count = 0;
        bool any = false;
        for (;;) {
          CcTok u = CcOut_next(c);
          if (CcOut_isEnd(u) || u.len == 0) break;
          if (CcOut_isPunct(u, '(') || CcOut_isPunct(u, '[') || CcOut_isPunct(u, '{')) depth++;
          if (CcOut_isPunct(u, ')') || CcOut_isPunct(u, ']')) depth--;
          if (CcOut_isPunct(u, '}') && depth-- == 0) break;
          if (depth == 0 && CcOut_isPunct(u, ',')) count++;
          else any = true;
        }
        c->lexer->pos = pos;
        size = count + (any ? 1 : 0);
        if (size < 1) {
          CcOut_fail(c, brace.p, "an array needs at least one element");
          return false;
        }
      }
      CcOut_from(c, name.p);
      if (!inner) CcOut_emit(c, "%s(%s, CInt:%d);\n", v->type == CC_DOUBLE ? "NewD" : "NewI", v->spelling, (int)size);
    }
    int32_t count = 0;
    if (CcOut_isPunct(CcOut_peek(c), '}')) {
      CcOut_next(c);
    } else {
      for (;;) {
        CcTok at = CcOut_peek(c);
        const char *value;
        bool zero = false;
        if (global) {
          value = v->type == CC_DOUBLE ? globalDouble(c, at.p) : globalNumber(c, at.p);
          zero = value && (std::strcmp(value, "CInt:0") == 0 || std::strcmp(value, "CInt:0, CInt:0") == 0);
        } else {
          CcValue e = CcExpr_parse(c, COMPILER_CLAUSE);
          if (e.name && v->type == CC_DOUBLE) {
            // 0.0 needs no store (but -0.0 does).
            zero = (e.flags & CC_CONST) ? std::strtoll(e.name + 5, nullptr, 0) == 0
                                        : (e.flags & CC_DCONST) && e.dvalue == 0 && !std::signbit(e.dvalue);
            e = CcExpr_toDouble(c, e, at.p);
          } else if (e.name) {
            e = CcExpr_toInt(c, e, at.p);
            zero = std::strcmp(e.name, "CInt:0") == 0;
          }
          value = e.name;
        }
        if (!value) { ok = false; break; }
        if (size >= 0 && count >= size) {
          CcOut_report(c, DIAG_ERROR, at.p, "more values than the %d elements of '%.*s'", (int)size,
                       (int)name.len, name.p);
        } else if (!global && (inner || !zero)) {
          CcOut_from(c, at.p);
          CcOut_emit(c, "%s(%s, CInt:%d, %s);\n", v->type == CC_DOUBLE ? "StD" : "StI", v->spelling,
                     (int)count, value);
        }
        Buf_append(&values, &value, sizeof value);
        count++;
        CcTok sep = CcOut_next(c);
        if (CcOut_isPunct(sep, ',') && CcOut_isPunct(CcOut_peek(c), '}')) sep = CcOut_next(c);
        if (CcOut_isPunct(sep, '}')) break;
        if (CcOut_isPunct(sep, ',')) continue;
        CcOut_back(c, sep);
        CcOut_failAt(c, sep, "expected ',' or '}' in the values of '%.*s'", (int)name.len, name.p);
        ok = false;
        break;
      }
    }
    if (size < 0) size = count;
    if (ok && size < 1) {
      CcOut_fail(c, brace.p, "an array needs at least one element");
      ok = false;
    }
  } else if (size < 0) {
    CcOut_failAfterLast(c, "the array '%.*s' needs a size or values", (int)name.len, name.p);
    ok = false;
  } else if (!global && !inner) {
    CcOut_from(c, name.p);
    CcOut_emit(c, "%s(%s, CInt:%d);\n", v->type == CC_DOUBLE ? "NewD" : "NewI", v->spelling, (int)size);
  }
  if (ok && inner) {
    int32_t given = Buf_len(values) / (int32_t)sizeof(const char *);
    if (!zeroFrom(c, name.p, v->spelling, given < size ? given : (int32_t)size, (int32_t)size, v->type))
      ok = false;
    CcInnerArray ia = {v->spelling, (int32_t)size, name.p, v->type};
    Buf_append(&s->innerArrays, &ia, sizeof ia);
  }
  v->arraySize = (int32_t)size;
  if (ok && global) {
    // Not an element of array 0 after all.
    v->global = 0;
    s->globalCount--;
    int32_t k = Buf_len(s->globalArrays) / 4 + 1;
    int32_t n32 = (int32_t)size, kind = v->type;
    Buf_append(&s->globalArrays, &n32, sizeof n32);
    Buf_append(&s->globalArrayTypes, &kind, sizeof kind);
    char number[24];
    int len = std::snprintf(number, sizeof number, "%d", (int)k);
    v->arrayOperand = CcOut_copy(c, "CInt:", number, len);
    int32_t n = Buf_len(values) / (int32_t)sizeof(const char *);
    for (int32_t i = 0; i < n && i < size; i++) {
      const char *value = ((const char **)values)[i];
      if (std::strcmp(value, "CInt:0") == 0 || std::strcmp(value, "CInt:0, CInt:0") == 0) continue;
      CcGlobalInit gi = {name.p, k, i, value, v->type};
      Buf_append(&s->globalInits, &gi, sizeof gi);
    }
  } else {
    v->arrayOperand = v->spelling;
  }
  Buf_free(&values);
  return ok;
}

// int a, b = 2, c; one define line per name, each initialised in turn.
// Returns false after an error; the token after the list is left to read.
bool declarators(Compiler *c) {
  for (;;) {
    CcTok name = CcOut_next(c);
    if (CcOut_isEnd(name)) {
      CcOut_failAfterLast(c, "expected a variable name");
      return false;
    }
    // An array's register holds its number, an int, whatever its elements.
    int32_t type = c->state->declType;
    CcVar *v;
    if (CcOut_isPunct(CcOut_peek(c), '[') && inInnerBlock(c)) {
      char spelling[24];
      int n = std::snprintf(spelling, sizeof spelling, "orka_a%d", (int)c->state->innerArrayCount++);
      v = CcNames_declareNamed(c, name, CcOut_copy(c, "", spelling, n));
    } else {
      v = CcNames_declare(c, name, CcOut_isPunct(CcOut_peek(c), '[') ? CC_INT : type);
    }
    if (!v) return false;
    v->type = type;
    CcTok t = CcOut_next(c);
    if (CcOut_isPunct(t, '[')) {
      if (!arrayDeclarator(c, name, v)) return false;
      t = CcOut_next(c);
      if (CcOut_isPunct(t, ',')) continue;
      CcOut_back(c, t);
      return true;
    }
    if (CcOut_isOp(t, '=')) {
      CcOut_markNew(c);
      if (v->global && v->type == CC_DOUBLE) {
        const char *value = globalDouble(c, t.p);
        if (!value) return false;
        CcGlobalInit gi = {name.p, c->state->doubleGlobals, v->global - 1, value, CC_DOUBLE};
        Buf_append(&c->state->globalInits, &gi, sizeof gi);
        t = CcOut_next(c);
        if (CcOut_isPunct(t, ',')) continue;
        CcOut_back(c, t);
        return true;
      }
      if (v->global) {
        // A number, or a minus and a number.
        bool minus = CcOut_isOp(CcOut_peek(c), '-');
        if (minus) CcOut_next(c);
        double d;
        bool bad = false;
        bool floating = floatingNumber(c, &d, &bad);
        if (bad) return false;
        CcValue init = floating ? CcValue{floatingToInt(c, minus ? -d : d), nullptr, CC_CONST}
                                : CcExpr_parse(c, COMPILER_UNARY);
        if (!init.name) return false;
        CcTok after = CcOut_peek(c);
        if (!(init.flags & CC_CONST) || !(CcOut_isPunct(after, ',') || CcOut_isPunct(after, ';'))) {
          CcOut_fail(c, t.p, "the initial value of a global variable must be a number");
          return false;
        }
        const char *value = init.name;
        if (minus && !floating) value = CcOut_copy(c, "CInt:-", value + 5, (int32_t)std::strlen(value + 5));
        CcGlobalInit gi = {name.p, 0, v->global, value, CC_INT};
        Buf_append(&c->state->globalInits, &gi, sizeof gi);
        t = CcOut_next(c);
        if (CcOut_isPunct(t, ',')) continue;
        CcOut_back(c, t);
        return true;
      }
      CcValue init = CcExpr_parse(c, COMPILER_ASSIGN);
      if (!init.name) return false;
      CcOut_from(c, t.p);
      CcExpr_assign(c, v->spelling, v->type, init, t.p);
      t = CcOut_next(c);
    }
    if (CcOut_isPunct(t, ',')) continue;
    CcOut_back(c, t);
    return true;
  }
}

bool isMain(Compiler *c, const CcTok &name) {
  if (!CcOut_isIdentifier(name)) return false;
  const char *pos = c->lexer->pos;
  CcOut_next(c);
  bool call = CcOut_isPunct(CcOut_peek(c), '(');
  c->lexer->pos = pos;
  return call;
}

// int main(void) { ... } and int main() { ... }: the body runs where it
// stands, and its return ends the program.
void mainFunction(Compiler *c, const CcTok &name) {
  CcOut_markNew(c);
  CcOut_next(c);  // the name
  CcOut_next(c);  // the "("
  if (!CcOut_isWord(name, "main")) {
    CcOut_fail(c, name.p, "functions other than main are not supported yet");
    return;
  }
  if (innermost(c)) {
    CcOut_fail(c, name.p, "main can only be defined outside every block");
    return;
  }
  CcTok t = CcOut_next(c);
  if (CcOut_isWord(t, "void")) t = CcOut_next(c);
  if (!CcOut_isPunct(t, ')')) {
    CcOut_back(c, t);
    CcOut_failAt(c, t, "main takes no parameters here: write 'int main(void)'");
    return;
  }
  CcTok brace = CcOut_next(c);
  if (!CcOut_isPunct(brace, '{')) {
    CcOut_back(c, brace);
    CcOut_failAt(c, brace, "expected '{' to begin the body of main");
    return;
  }
  Compiler_Loop *lp = pushLoop(c, LOOP_MAIN, brace.p);
  lp->block = 1;
}

// int f(int a, int b) { ... }, void g(void) { ... } and their prototypes
// (already in the function table from the first look at the program). A
// body is a routine: its label, Ent_III with the local words its calls
// need, the parameters loaded from the caller's local words, and at its end
// Lev_III. main's return value goes to element 0 of the outermost frame's
// array 0, which the program's first lines read after calling it.
void functionDefinition(Compiler *c, const CcTok &name, bool isVoid) {
  CompilerState *s = c->state;
  CcOut_markNew(c);
  CcOut_next(c);  // the name
  CcOut_next(c);  // the "("
  if (innermost(c)) {
    CcOut_fail(c, name.p, "a function can only be defined outside every block");
    return;
  }
  CcFunc *f = CcNames_function(c, name);
  if (!f) {
    CcOut_fail(c, name.p, "expected a function");
    return;
  }
  if (CcNames_isNative(name.p, name.len) || CcOut_isWord(name, "Mul64Shr_RRRI") ||
      CcNames_fixedFunction(name.p, name.len))
    CcOut_report(c, DIAG_ERROR, name.p, "'%.*s' is reserved: it names a native function",
                 (int)name.len, name.p);
  Buf params = Buf_empty, kinds = Buf_empty;
  Buf types = Buf_empty;  // 'i' or 'd' for each parameter
  bool isDouble = !isVoid && s->declType == CC_DOUBLE;
  CcTok t = CcOut_next(c);
  if (CcOut_isWord(t, "void") && CcOut_isPunct(CcOut_peek(c), ')')) t = CcOut_next(c);
  bool ok = true;
  if (!CcOut_isPunct(t, ')')) {
    for (;;) {
      if (!CcOut_isWord(t, "int") && !CcOut_isWord(t, "double")) {
        CcOut_failAt(c, t, "expected 'int' or 'double' before a parameter name");
        ok = false;
        break;
      }
      char type = CcOut_isWord(t, "double") ? 'd' : 'i';
      Buf_append(&types, &type, 1);
      CcTok p = CcOut_next(c);
      if (!CcOut_isIdentifier(p) || CcNames_isKeyword(p.p, p.len)) {
        CcOut_failAt(c, p, "expected a parameter name");
        ok = false;
        break;
      }
      Buf_append(&params, &p, sizeof p);
      CcTok sep = CcOut_next(c);
      bool array = CcOut_isPunct(sep, '[');
      if (array) {
        // int a[] or int a[N]: the caller's array, whatever N says.
        const char *close = constantUpTo(c, ']');
        if (close) c->lexer->pos = close;
        CcTok n = CcOut_next(c);
        if (!CcOut_isPunct(n, ']')) {
          CcOut_failAt(c, n, "expected ']' after the array parameter '%.*s'", (int)p.len, p.p);
          ok = false;
          break;
        }
        sep = CcOut_next(c);
      }
      Buf_append(&kinds, array ? "a" : "i", 1);
      if (CcOut_isPunct(sep, ')')) break;
      if (!CcOut_isPunct(sep, ',')) {
        CcOut_failAt(c, sep, "expected ',' or ')' after a parameter");
        ok = false;
        break;
      }
      t = CcOut_next(c);
    }
  }
  int32_t count = Buf_len(params) / (int32_t)sizeof(CcTok);
  if (ok && count > 100) {
    CcOut_fail(c, name.p, "too many parameters: a function takes at most 100");
    ok = false;
  }
  if (ok && CcOut_isWord(name, "main") && count > 0) {
    CcOut_fail(c, name.p, "main takes no parameters here: write 'int main(void)'");
    ok = false;
  }
  bool sameKinds = Buf_len(kinds) == (int32_t)std::strlen(f->paramKinds) &&
                   std::memcmp(kinds, f->paramKinds, (size_t)Buf_len(kinds)) == 0;
  bool sameTypes = (f->isDouble != 0) == isDouble;
  for (int32_t i = 0; i < count && i < f->params && f->paramTypes; i++)
    sameTypes = sameTypes && f->paramTypes[i] == types[i];
  if (ok && (count != f->params || (f->isVoid != 0) != isVoid || !sameTypes || !sameKinds)) {
    CcOut_report(c, DIAG_ERROR, name.p, "conflicting types for '%.*s'", (int)name.len, name.p);
    CcOut_report(c, DIAG_NOTE, f->declPos, "the first declaration is here");
  }
  CcTok brace = ok ? CcOut_next(c) : CcTok{};
  if (ok && CcOut_isPunct(brace, ';')) {
    Buf_free(&params);
    Buf_free(&kinds);
    Buf_free(&types);
    statementEnd(c, brace.p);
    return;
  }
  if (ok && !CcOut_isPunct(brace, '{')) {
    CcOut_back(c, brace);
    CcOut_failAt(c, brace, "expected '{' or ';' after the parameters of '%.*s'", (int)name.len,
                 name.p);
    ok = false;
  }
  if (!ok) {
    Buf_free(&params);
    Buf_free(&kinds);
    Buf_free(&types);
    return;
  }
  if (f->bodySeen) {
    CcOut_report(c, DIAG_ERROR, name.p, "redefinition of '%.*s'", (int)name.len, name.p);
  }
  f->bodySeen = 1;
  s->func = (int32_t)(f - (CcFunc *)s->funcs);
  s->funcEnd = CcOut_newLabels(c, 1);
  s->funcLocals = 0;
  s->funcDoubles = 0;
  if (f->mayFallOff) s->noValueLabel = CcOut_newLabels(c, 1);
  s->bareReturns = 0;
  CcOut_from(c, name.p);
  s->funcStart = Buf_len(*c->out);
  CcOut_label(c, f->label);
  s->entMark = Buf_len(*c->out) + (int32_t)std::strlen("Ent_III(256,0,");
  CcOut_emit(c, "Ent_III(256,0,  0);\n");
  Compiler_Loop *lp = pushLoop(c, LOOP_FUNC, brace.p);
  lp->block = 1;
  // A double parameter takes two of the caller's words.
  int32_t word = 256;
  for (int32_t i = 0; i < count; i++) {
    CcTok p = ((CcTok *)params)[i];
    CcVar *v = CcNames_declare(c, p, types[i] == 'd' && kinds[i] != 'a' ? CC_DOUBLE : CC_INT);
    if (!v) break;
    v->type = types[i] == 'd' ? CC_DOUBLE : CC_INT;
    if (kinds[i] == 'a') {
      // Its register holds the number of the caller's array.
      v->arraySize = CC_ARRAY_PARAM;
      v->arrayOperand = v->spelling;
    }
    CcOut_emit(c, "orka_Get(%s, CInt:%d);\n", v->spelling, (int)word);
    word += types[i] == 'd' && kinds[i] != 'a' ? 2 : 1;
  }
  s->funcParamWords = word - 256;
  Buf_free(&params);
  Buf_free(&kinds);
  Buf_free(&types);
  startInnerArrays(c);
}

// Whether the body ahead (its "{" not read yet) may end without returning a
// value: its last statement is no "return value;", or it has a "return;".
// Nothing is read.
bool mayEndWithoutValue(Compiler *c) {
  CompilerState *s = c->state;
  const char *pos = c->lexer->pos;
  CcTok saved = s->last, before = s->beforeLast;
  int32_t depth = 0;
  bool startsReturn = false, atStart = false, bare = false;
  for (;;) {
    CcTok t = CcOut_next(c);
    if (CcOut_isEnd(t)) break;
    if (t.cls == CLS_BADOP) {
      c->lexer->pos = t.p + 1;
      continue;
    }
    if (depth == 1 && CcOut_isPunct(t, '}')) break;  // the body's end
    if (atStart && depth == 1) startsReturn = CcOut_isWord(t, "return");
    atStart = false;
    if (CcOut_isWord(t, "return") && CcOut_isPunct(CcOut_peek(c), ';')) bare = true;
    if (CcOut_isPunct(t, '{') || CcOut_isPunct(t, '(') || CcOut_isPunct(t, '[')) depth++;
    if (CcOut_isPunct(t, '}') || CcOut_isPunct(t, ')') || CcOut_isPunct(t, ']')) {
      if (--depth <= 0) break;
    }
    // A statement of the body's own list starts after these.
    if (depth == 1 && (CcOut_isPunct(t, '{') || CcOut_isPunct(t, ';') || CcOut_isPunct(t, '}')))
      atStart = true;
  }
  c->lexer->pos = pos;
  s->last = saved;
  s->beforeLast = before;
  return bare || !startsReturn;
}

// The first look at the program: every "int name(" or "void name(" outside
// the braces of a body is a function, with its parameter count and whether
// a body follows its ")".
void findFunctions(Compiler *c) {
  CompilerState *s = c->state;
  const char *pos = c->lexer->pos;
  CcTok saved = s->last, before = s->beforeLast;
  int32_t depth = 0;
  CcTok prev = {nullptr, 0, 0, 0};
  for (;;) {
    CcTok t = CcOut_next(c);
    if (t.cls == CLS_BADOP) {
      // A "?" (no token of the tables): step over it.
      c->lexer->pos = t.p + 1;
      prev = t;
      continue;
    }
    if (CcOut_isEnd(t) || t.len == 0) break;
    if (CcOut_isPunct(t, '{')) depth++;
    if (CcOut_isPunct(t, '}')) depth--;
    bool typed = prev.len > 0 && (CcOut_isWord(prev, "int") || CcOut_isWord(prev, "void") ||
                                  CcOut_isWord(prev, "double"));
    if (depth == 0 && typed && CcOut_isIdentifier(t) && !CcNames_isKeyword(t.p, t.len) &&
        CcOut_isPunct(CcOut_peek(c), '(')) {
      CcOut_next(c);
      int32_t parens = 1, params = 0;
      bool any = false, onlyVoid = true, array = false, first = true;
      Buf kinds = Buf_empty;  // 'a' for a parameter with "[", else 'i'
      Buf types = Buf_empty;  // a parameter's type is its first word
      CcTok u = {nullptr, 0, 0, 0};
      while (parens > 0) {
        u = CcOut_next(c);
        if (CcOut_isEnd(u) || u.len == 0) break;
        if (CcOut_isPunct(u, '(')) parens++;
        if (CcOut_isPunct(u, ')') && --parens == 0) break;
        if (parens == 1 && CcOut_isPunct(u, ',')) {
          params++;
          Buf_append(&kinds, array ? "a" : "i", 1);
          array = false;
          first = true;
          continue;
        }
        if (parens == 1 && CcOut_isPunct(u, '[')) array = true;
        if (first) {
          char type = CcOut_isWord(u, "double") ? 'd' : 'i';
          Buf_append(&types, &type, 1);
          first = false;
        }
        any = true;
        if (!CcOut_isWord(u, "void")) onlyVoid = false;
      }
      if (any && !onlyVoid) {
        params++;
        Buf_append(&kinds, array ? "a" : "i", 1);
      }
      bool body = CcOut_isPunct(CcOut_peek(c), '{');
      CcFunc *f = CcNames_function(c, t);
      if (!f) {
        CcFunc nf;
        std::memset(&nf, 0, sizeof nf);
        nf.name = t.p;
        nf.nameLen = t.len;
        nf.params = params;
        nf.paramKinds = CcOut_copy(c, "", kinds, Buf_len(kinds));
        nf.isVoid = CcOut_isWord(prev, "void");
        nf.isDouble = CcOut_isWord(prev, "double");
        nf.paramTypes = CcOut_copy(c, "", types ? types : "", Buf_len(types));
        nf.declPos = t.p;
        Buf_append(&s->funcs, &nf, sizeof nf);
        f = CcNames_function(c, t);
        int32_t args;
        if (CcNames_mathFunction(t, &args)) f->library = 1;
        else if (!CcOut_isWord(t, "main")) s->hasFuncs = 1;
      }
      Buf_free(&types);
      if (body) {
        f->hasBody = 1;
        if (!f->isVoid && !CcOut_isWord(t, "main") && mayEndWithoutValue(c)) f->mayFallOff = 1;
      }
      Buf_free(&kinds);
      // A function of <math.h> that the program defines is its own.
      if (body && f->library) f->library = 0, s->hasFuncs = 1;
      prev = u;
      continue;
    }
    prev = t;
  }
  c->lexer->pos = pos;
  s->last = saved;
  s->beforeLast = before;
}

// The last lines of a program with functions: the globals' initial values,
// the call of main, and its result as the program's.
void callMainEnd(Compiler *c) {
  CompilerState *s = c->state;
  char digits[16];
  std::snprintf(digits, sizeof digits, "%6d", (int)s->globalCount + 1);
  std::memcpy(*c->out + s->newMark, digits, 6);
  CcOut_from(c, s->end);
  CcOut_label(c, s->endLabel);
  int32_t arrays = Buf_len(s->globalArrays) / 4;
  for (int32_t i = 0; i < arrays; i++)
    CcOut_emit(c, "%s(tmp0, CInt:%d);\n", ((int32_t *)s->globalArrayTypes)[i] == CC_DOUBLE ? "NewD" : "NewI",
               (int)((int32_t *)s->globalArrays)[i]);
  int32_t n = Buf_len(s->globalInits) / (int32_t)sizeof(CcGlobalInit);
  for (int32_t i = 0; i < n; i++) {
    CcGlobalInit gi = ((CcGlobalInit *)s->globalInits)[i];
    CcOut_from(c, gi.p);
    if (gi.type == CC_DOUBLE)
      CcOut_emit(c, "Let(Dbl:254, %s);\nStD(CInt:%d, CInt:%d, Dbl:254);\n", gi.value, (int)gi.array,
                 (int)gi.element);
    else
      CcOut_emit(c, "StI(CInt:%d, CInt:%d, %s);\n", (int)gi.array, (int)gi.element, gi.value);
  }
  CcTok mainName = {"main", 4, CLS_WORD, 0};
  CcFunc *m = CcNames_function(c, mainName);
  CcOut_from(c, s->end);
  CcOut_emit(c, "orka_Call(%s);\nLdI(tmp0, CInt:0, CInt:0);\nPut(CInt:256, tmp0);\n",
             CcOut_labelName(c, m->label));
}

// The first lines of a program with functions: make array 0 (main's
// result and the globals) and jump over the functions to the end, where
// main is called.
void callMain(Compiler *c) {
  CompilerState *s = c->state;
  CcOut_markNew(c);
  int32_t n = Buf_len(s->funcs) / (int32_t)sizeof(CcFunc);
  for (int32_t i = 0; i < n; i++) ((CcFunc *)s->funcs)[i].label = CcOut_newLabels(c, 1);
  CcTok mainName = {"main", 4, CLS_WORD, 0};
  CcFunc *m = CcNames_function(c, mainName);
  if (!m || !m->hasBody) {
    CcOut_report(c, DIAG_ERROR, ((CcFunc *)s->funcs)[0].declPos,
                 "a program with functions needs a 'main' function to run");
    return;
  }
  s->endLabel = CcOut_newLabels(c, 1);
  CcOut_from(c, s->text);
  s->newMark = Buf_len(*c->out) + (int32_t)std::strlen("NewI(tmp0, CInt:");
  CcOut_emit(c, "NewI(tmp0, CInt:     1);\n");
  CcOut_jump(c, s->endLabel);
}

void declaration(Compiler *c) {
  CcTok name = CcOut_peek(c);
  CcFunc *lib = isMain(c, name) ? CcNames_function(c, name) : nullptr;
  if (lib && lib->library) {
    // A prototype of <math.h>: its calls are the machine's instructions.
    for (;;) {
      CcTok t = CcOut_next(c);
      if (CcOut_isPunct(t, ';')) return;
      if (CcOut_isEnd(t) || t.len == 0 || CcOut_isPunct(t, '{')) {
        CcOut_failAt(c, t, "expected ';' after the declaration of '%.*s'", (int)name.len, name.p);
        return;
      }
    }
  }
  if (isMain(c, name)) {
    if (c->state->hasFuncs) return functionDefinition(c, name, false);
    return mainFunction(c, name);
  }
  if (!declarators(c)) return;
  CcTok t = CcOut_next(c);
  if (CcOut_isPunct(t, ';')) return statementEnd(c, t.p);
  CcOut_back(c, t);
  CcOut_failAfterLast(c, "expected ';'");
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
  CcTok open;
  if (!openParen(c, kw, &open)) return;
  Compiler_Loop *lp = pushLoop(c, LOOP_FOR, kw.p);
  CcTok first = CcOut_peek(c);
  if (CcOut_isWord(first, "int") || CcOut_isWord(first, "double")) {
    CcOut_markNew(c);
    CcOut_next(c);
    c->state->declType = CcOut_isWord(first, "double") ? CC_DOUBLE : CC_INT;
    if (!declarators(c)) return;
  } else if (!isClauseEnd(first, ';')) {
    CcValue init = CcExpr_parse(c, COMPILER_STATEMENTS);
    if (!init.name) return;
    CcExpr_drop(c, init);
  }
  if (!headerPunct(c, ';', open.p)) return;
  int32_t n = CcOut_newLabels(c, 4);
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
  CcOut_label(c, n + 2);
  bool ok = true;
  if (isClauseEnd(CcOut_peek(c), ';')) {
    CcOut_jump(c, n);
  } else if (CcExpr_isChain(c, ';')) {
    ok = CcExpr_branch(c, true, CcOut_labelName(c, n), ';');
  } else {
    CcValue test = CcExpr_parse(c, COMPILER_STATEMENTS);
    ok = test.name != nullptr;
    CcOut_from(c, kw.p);
    if (ok && test.type == CC_DOUBLE) ok = CcExpr_jump(c, test, true, CcOut_labelName(c, n));
    else if (ok) CcOut_emit(c, "Jne(%s, CInt:0, Txt:LT%04d);\n", test.name, (int)n);
  }
  ok = ok && headerPunct(c, ';', open.p);
  if (ok) {
    c->out = &step;
    c->state->origins = &stepOrigins;
    if (!isClauseEnd(CcOut_peek(c), ')')) {
      CcValue step = CcExpr_parse(c, COMPILER_STATEMENTS);
      ok = step.name != nullptr;
      if (ok) CcExpr_drop(c, step);
    }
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
  if (ok) bodyStart(c, lp);
}

// Whether the condition ahead is one number or character constant that is
// not 0, followed by the ")" (nothing is read).
bool alwaysTrue(Compiler *c) {
  const char *pos = c->lexer->pos;
  CcTok saved = c->state->last, before = c->state->beforeLast;
  CcTok t = CcOut_next(c);
  bool number = t.cls == CLS_WORD && t.p[0] >= '0' && t.p[0] <= '9';
  bool always = number && CcOut_isPunct(CcOut_next(c), ')') && Calc_readNumber(t.p, t.p + t.len) != 0;
  c->lexer->pos = pos;
  c->state->last = saved;
  c->state->beforeLast = before;
  return always;
}

// while (condition) body: the condition is tested at the bottom, after a
// first jump to it. A condition that is always true needs no test: the
// body starts the loop and the jump back ends it.
void whileStatement(Compiler *c, const CcTok &kw) {
  CcOut_markNew(c);
  CcTok open;
  if (!openParen(c, kw, &open)) return;
  int32_t n = CcOut_newLabels(c, 3);  // body, condition, exit
  bool always = alwaysTrue(c);
  Buf *savedOut = c->out, *savedOrigins = c->state->origins;
  Buf cond = Buf_empty, condOrigins = Buf_empty;
  c->out = &cond;
  c->state->origins = &condOrigins;
  CcOut_from(c, kw.p);
  CcOut_label(c, n + 1);
  bool ok = CcExpr_branch(c, true, CcOut_labelName(c, n), ')') && CcExpr_close(c, open.p);
  c->out = savedOut;
  c->state->origins = savedOrigins;
  c->tempCount = 0;
  CcOut_from(c, kw.p);
  if (!always) CcOut_jump(c, n + 1);
  CcOut_label(c, n);
  Compiler_Loop *lp = pushLoop(c, LOOP_WHILE, kw.p);
  lp->label = n;
  lp->condText = cond;
  lp->condOrigins = condOrigins;
  if (always) lp->flags |= COMPILER_ALWAYS;
  if (ok) bodyStart(c, lp);
}

void doStatement(Compiler *c, const CcTok &kw) {
  CcOut_markNew(c);
  int32_t n = CcOut_newLabels(c, 3);  // body, condition, exit
  CcOut_from(c, kw.p);
  CcOut_label(c, n);
  Compiler_Loop *lp = pushLoop(c, LOOP_DO, kw.p);
  lp->label = n;
  bodyStart(c, lp);
}

// break; and continue; leave or go on with the innermost loop.
void jumpStatement(Compiler *c, const CcTok &kw, bool isBreak) {
  CcOut_markNew(c);
  for (int32_t i = loopCount(c) - 1; i >= 0; i--) {
    Compiler_Loop *lp = loopAt(c, i);
    if (lp->type != LOOP_FOR && lp->type != LOOP_WHILE && lp->type != LOOP_DO) continue;
    CcOut_from(c, kw.p);
    if (lp->type == LOOP_FOR) {
      CcOut_jump(c, lp->label + (isBreak ? 3 : 1));
    } else {
      CcOut_jump(c, lp->label + (isBreak ? 2 : 1));
      lp->flags |= isBreak ? COMPILER_BROKEN : COMPILER_CONTINUED;
    }
    endOfStatement(c);
    return;
  }
  CcOut_fail(c, kw.p, "'%.*s' outside a loop", (int)kw.len, kw.p);
}

// Moves the lexer past the ")" that closes the condition it stands in.
void skipCondition(Compiler *c) {
  int32_t depth = 0;
  for (;;) {
    CcTok t = CcOut_next(c);
    if (CcOut_isEnd(t)) return;
    if (t.cls == CLS_BADOP) {
      c->lexer->pos = t.p + 1;
      continue;
    }
    if (t.cls == CLS_PUNCT && (t.kind == '(' || t.kind == '[' || t.kind == '{')) depth++;
    if (t.cls == CLS_PUNCT && (t.kind == ')' || t.kind == ']' || t.kind == '}') && depth-- == 0) return;
  }
}

// What the body of an if is, seen before its condition is translated:
// "goto label;" (the label's name is given), a lone "break;" or
// "continue;" with no else after it (the loop's label is given), or
// anything else (nullptr).
struct IfBody {
  bool isGoto;
  const char *target;
};

IfBody ifBody(Compiler *c) {
  const char *pos = c->lexer->pos;
  CcTok saved = c->state->last, before = c->state->beforeLast;
  IfBody body = {false, nullptr};
  skipCondition(c);
  CcTok kw = CcOut_next(c);
  bool isBreak = CcOut_isWord(kw, "break");
  if (CcOut_isWord(kw, "goto")) {
    body.isGoto = true;
  } else if ((isBreak || CcOut_isWord(kw, "continue")) && CcOut_isPunct(CcOut_next(c), ';') &&
             !CcOut_isWord(CcOut_peek(c), "else")) {
    for (int32_t i = loopCount(c) - 1; i >= 0 && !body.target; i--) {
      Compiler_Loop *lp = loopAt(c, i);
      if (lp->type == LOOP_FOR) body.target = CcOut_labelName(c, lp->label + (isBreak ? 3 : 1));
      if (lp->type == LOOP_WHILE || lp->type == LOOP_DO) {
        body.target = CcOut_labelName(c, lp->label + (isBreak ? 2 : 1));
        lp->flags |= isBreak ? COMPILER_BROKEN : COMPILER_CONTINUED;
      }
    }
  }
  c->lexer->pos = pos;
  c->state->last = saved;
  c->state->beforeLast = before;
  return body;
}

// The ";" of "if (...) goto L;" or "if (...) break;": the statement ends
// unless an else follows, whose statement then runs where the if falls
// through.
void ifJumpEnd(Compiler *c) {
  CcTok semi = CcOut_next(c);
  if (!CcOut_isPunct(semi, ';')) {
    CcOut_back(c, semi);
    CcOut_failAfterLast(c, "expected ';'");
    return;
  }
  CcOut_from(c, semi.p);
  CcOut_emit(c, "Semi();\n");
  c->tempCount = 0;
  CcTok e = CcOut_peek(c);
  if (CcOut_isWord(e, "else")) {
    CcOut_markNew(c);
    CcOut_next(c);
    Compiler_Loop *lp = pushLoop(c, LOOP_ELSE, e.p);
    lp->label = -1;
    bodyStart(c, lp);
    return;
  }
  statementDone(c, semi.p, true);
}

// if (condition) goto label; keeps its one Jne on the condition's value
// (a chain of && and || jumps to the label from its parts); an if whose
// body is a lone break or continue jumps there from the condition; any
// other if jumps over its statement when the condition is false.
void ifStatement(Compiler *c, const CcTok &kw) {
  CcTok open;
  if (!openParen(c, kw, &open)) return;
  bool chain = CcExpr_isChain(c, ')');
  IfBody body = ifBody(c);
  CcOut_from(c, kw.p);
  if (body.isGoto) {
    CcValue cond = {nullptr, nullptr, 0};
    const char *condAt = c->lexer->pos;
    if (!chain) {
      cond = CcExpr_parse(c, COMPILER_STATEMENTS);
      if (!cond.name || !CcExpr_close(c, open.p)) return;
    } else {
      // The label's name comes after the condition: read it first.
      skipCondition(c);
    }
    CcOut_next(c);  // goto
    CcTok target = CcOut_next(c);
    if (!CcOut_isIdentifier(target)) {
      CcOut_failAt(c, target, "expected a label name after 'goto'");
      return;
    }
    CcNames_useLabel(c, target);
    if (chain) {
      const char *after = c->lexer->pos;
      c->lexer->pos = condAt;
      const char *name = CcOut_copy(c, "", target.p, target.len);
      if (!CcExpr_branch(c, true, name, ')') || !CcExpr_close(c, open.p)) return;
      c->lexer->pos = after;
    } else {
      CcOut_from(c, kw.p);
      if (cond.type == CC_DOUBLE)
        CcExpr_jump(c, cond, true, CcOut_copy(c, "", target.p, target.len));
      else
        CcOut_emit(c, "Jne(%s, CInt:0, Txt:%.*s);\n", cond.name, (int)target.len, target.p);
    }
    ifJumpEnd(c);
    return;
  }
  if (body.target) {
    CcOut_markNew(c);
    if (!CcExpr_branch(c, true, body.target, ')') || !CcExpr_close(c, open.p)) return;
    CcOut_next(c);  // break or continue
    ifJumpEnd(c);
    return;
  }
  // The if after an else takes over the end label of that else's chain.
  Compiler_Loop *outer = innermost(c);
  int32_t chainEnd = -1;
  if (outer && outer->type == LOOP_ELSE && (outer->flags & COMPILER_ELSE_IF)) chainEnd = outer->endLabel;
  if (outer) outer->flags &= ~COMPILER_ELSE_IF;
  CcOut_markNew(c);
  int32_t skip = CcOut_newLabels(c, 1);
  if (!CcExpr_branch(c, false, CcOut_labelName(c, skip), ')') || !CcExpr_close(c, open.p)) return;
  c->tempCount = 0;
  Compiler_Loop *lp = pushLoop(c, LOOP_IF, kw.p);
  lp->label = skip;
  lp->endLabel = chainEnd;
  bodyStart(c, lp);
}

// goto label;
void gotoStatement(Compiler *c, const CcTok &kw) {
  CcOut_markNew(c);
  CcTok target = CcOut_next(c);
  if (!CcOut_isIdentifier(target)) {
    CcOut_failAt(c, target, "expected a label name after 'goto'");
    return;
  }
  CcNames_useLabel(c, target);
  CcOut_from(c, kw.p);
  CcOut_emit(c, "Jmp_T(%.*s);\n", (int)target.len, target.p);
  endOfStatement(c);
}

// return; and return value; end the program, the value its exit status.
void returnStatement(Compiler *c, const CcTok &kw) {
  CompilerState *s = c->state;
  CcOut_markNew(c);
  bool bare = CcOut_isPunct(CcOut_peek(c), ';');
  if (!bare) {
    CcValue v = CcExpr_parse(c, COMPILER_STATEMENTS);
    if (!v.name) return;
    CcOut_from(c, kw.p);
    // The value converted to the function's type (an int for the program).
    CcFunc *rf = s->func >= 0 ? (CcFunc *)s->funcs + s->func : nullptr;
    v = rf && rf->isDouble ? CcExpr_toDouble(c, v, kw.p) : CcExpr_toInt(c, v, kw.p);
    if (!v.name) return;
    if (s->func >= 0) {
      CcFunc *f = (CcFunc *)s->funcs + s->func;
      if (f->isVoid) {
        CcOut_report(c, DIAG_ERROR, kw.p, "a void function returns no value");
      } else if (CcOut_isWord(CcTok{f->name, f->nameLen, CLS_WORD, 0}, "main")) {
        // main's result word starts at 0 too.
        if (std::strcmp(v.name, "CInt:0") != 0) CcOut_emit(c, "StI(CInt:0, CInt:0, %s);\n", v.name);
      } else {
        CcOut_emit(c, "Put(CInt:256, %s);\n", v.name);
      }
    } else if (std::strcmp(v.name, "CInt:0") != 0) {
      // The result word is 0 until a return stores into it, and every
      // return ends the program: a 0 needs no store.
      CcOut_emit(c, "Put(CInt:256, %s);\n", v.name);
    }
  }
  CcFunc *inFunc = s->func >= 0 ? (CcFunc *)s->funcs + s->func : nullptr;
  if (inFunc && inFunc->mayFallOff && bare) {
    // "return;" in an int function: as if it ran off the end.
    CcOut_report(c, DIAG_WARNING, kw.p, "'return' with no value in the %s function '%.*s'",
                 inFunc->isDouble ? "double" : "int", (int)inFunc->nameLen, inFunc->name);
    CcOut_from(c, kw.p);
    CcOut_jump(c, s->noValueLabel);
    s->bareReturns = 1;
    endOfStatement(c);
    return;
  }
  if (s->func >= 0) {
    // A return just before the end of its function needs no jump.
    const char *pos = c->lexer->pos;
    CcTok saved = s->last, before = s->beforeLast;
    // (Not where the check of a missing value comes before the end.)
    bool last = CcOut_isPunct(CcOut_next(c), ';') && CcOut_isPunct(CcOut_next(c), '}') &&
                innermost(c) && innermost(c)->type == LOOP_FUNC && !(inFunc && inFunc->mayFallOff);
    c->lexer->pos = pos;
    s->last = saved;
    s->beforeLast = before;
    if (!last) {
      CcOut_from(c, kw.p);
      CcOut_jump(c, s->funcEnd);
    }
    endOfStatement(c);
    return;
  }
  // A return that the end of the program follows needs no jump.
  bool last = false;
  {
    const char *pos = c->lexer->pos;
    CcTok saved = s->last, before = s->beforeLast;
    if (CcOut_isPunct(CcOut_next(c), ';')) {
      CcTok t = CcOut_next(c);
      Compiler_Loop *lp = innermost(c);
      last = CcOut_isEnd(t) || (CcOut_isPunct(t, '}') && lp && lp->type == LOOP_MAIN &&
                                loopCount(c) == 1 && CcOut_isEnd(CcOut_next(c)));
    }
    c->lexer->pos = pos;
    s->last = saved;
    s->beforeLast = before;
  }
  if (!last) {
    if (s->endLabel < 0) s->endLabel = CcOut_newLabels(c, 1);
    CcOut_from(c, kw.p);
    CcOut_jump(c, s->endLabel);
  }
  endOfStatement(c);
}

// Mul64Shr_RRRI(d, a, b, s); passed through as written. d, a and b name
// registers (variables); s is a number.
void mul64Statement(Compiler *c, const CcTok &kw) {
  CcTok open;
  if (!openParen(c, kw, &open)) return;
  const char *names[3] = {nullptr, nullptr, nullptr};
  bool renamed = false;
  const char *numbers[4] = {nullptr, nullptr, nullptr, nullptr};
  int32_t numberLens[4] = {0, 0, 0, 0};
  for (int i = 1; i <= 4; i++) {
    CcTok t = CcOut_next(c);
    if (i < 4 && CcOut_isWord(t, "Int") && CcOut_isOp(CcOut_peek(c), ':')) {
      CcOut_next(c);
      t = CcOut_next(c);  // a register number, as the header writes them
      if (!(t.cls == CLS_WORD && t.p[0] >= '0' && t.p[0] <= '9')) {
        CcOut_failAt(c, t, "expected a register number after 'Int:'");
        return;
      }
      numbers[i - 1] = t.p;
      numberLens[i - 1] = t.len;
    } else if (i < 4) {
      if (!CcOut_isIdentifier(t) || CcNames_isKeyword(t.p, t.len)) {
        CcOut_failAt(c, t, "operand %d of Mul64Shr_RRRI must be a variable", i);
        return;
      }
      CcVar *v = CcNames_lookup(c, t);
      if (!v) CcNames_undeclared(c, t, false);
      if (v && v->type == CC_DOUBLE && !v->arraySize) {
        CcOut_fail(c, t.p, "operand %d of Mul64Shr_RRRI must be an int, not a double", i);
        return;
      }
      if (v && (v->global || v->arraySize)) {
        CcOut_fail(c, t.p, "operand %d of Mul64Shr_RRRI must be a variable of a function", i);
        return;
      }
      names[i - 1] = v ? v->spelling : CcOut_copy(c, "", t.p, t.len);
      renamed = renamed || (v && std::strncmp(v->spelling, t.p, (size_t)t.len) != 0);
    } else if (!(t.cls == CLS_WORD && t.p[0] >= '0' && t.p[0] <= '9')) {
      CcOut_failAt(c, t, "the shift of Mul64Shr_RRRI must be a number");
      return;
    } else {
      numbers[3] = t.p;
      numberLens[3] = t.len;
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
  bool legacy = c->state->legacy;
  if (!legacy && inForBody(c)) c->state->quirky = 1;
  if (legacy && c->pendingCloses < 0 && inForBody(c))
    CcOut_quirk(c, kw.p,
                "Mul64Shr_RRRI does not end the body without braces of a for loop: the next "
                "statement belongs to the loop too");
  CcOut_from(c, kw.p);
  if (!renamed) {
    CcOut_emit(c, "%.*s\n", (int)(semi.p + 1 - kw.p), kw.p);
  } else {
    // A variable spelled apart from its name (one that shadows another).
    Buf text = Buf_empty;
    Buf_printf(&text, "Mul64Shr_RRRI(");
    for (int i = 0; i < 3; i++) {
      if (names[i]) Buf_printf(&text, "%s, ", names[i]);
      else Buf_printf(&text, "Int:%.*s, ", (int)numberLens[i], numbers[i]);
    }
    Buf_printf(&text, "%.*s);", (int)numberLens[3], numbers[3]);
    CcOut_emit(c, "%s\n", text);
    Buf_free(&text);
  }
  // The older subset does not count it as a statement of a for loop's body.
  statementDone(c, semi.p, !legacy);
}

void expressionStatement(Compiler *c) {
  CcValue v = CcExpr_parse(c, COMPILER_STATEMENTS);
  if (!v.name) return;
  CcExpr_drop(c, v);
  endOfStatement(c);
}

void statement(Compiler *c, const CcTok &t) {
  if (c->state->hasFuncs && !innermost(c) && !CcOut_isPunct(t, ';') && !CcOut_isWord(t, "int") &&
      !CcOut_isWord(t, "void") && !CcOut_isWord(t, "double")) {
    CcOut_fail(c, t.p, "expected a function or a declaration outside the functions");
    return;
  }
  if (CcOut_isPunct(t, ';')) return statementEnd(c, t.p);
  if (CcOut_isPunct(t, '}')) return closeBrace(c, t);
  if (CcOut_isPunct(t, '{')) {
    CcOut_markNew(c);
    Compiler_Loop *lp = pushLoop(c, LOOP_BLOCK, t.p);
    lp->block = 1;
    return;
  }
  if (CcOut_isIdentifier(t)) {
    CcTok l = CcOut_peek(c);
    if (CcOut_isOp(l, ':') && !CcNames_isKeyword(t.p, t.len)) return label(c, t);
    if (CcOut_isWord(t, "int") || CcOut_isWord(t, "double")) {
      c->state->declType = CcOut_isWord(t, "double") ? CC_DOUBLE : CC_INT;
      return declaration(c);
    }
    if (CcOut_isWord(t, "void") && c->state->hasFuncs && isMain(c, l))
      return functionDefinition(c, l, true);
    if (CcOut_isWord(t, "for")) return forStatement(c, t);
    if (CcOut_isWord(t, "while")) return whileStatement(c, t);
    if (CcOut_isWord(t, "do")) return doStatement(c, t);
    if (CcOut_isWord(t, "if")) return ifStatement(c, t);
    if (CcOut_isWord(t, "goto")) return gotoStatement(c, t);
    if (CcOut_isWord(t, "break")) return jumpStatement(c, t, true);
    if (CcOut_isWord(t, "continue")) return jumpStatement(c, t, false);
    if (CcOut_isWord(t, "return")) return returnStatement(c, t);
    if (CcOut_isWord(t, "Mul64Shr_RRRI")) return mul64Statement(c, t);
    if (CcOut_isWord(t, "else")) {
      CcOut_fail(c, t.p, "'else' without a previous 'if'");
      return;
    }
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
    CcOut_report(c, DIAG_NOTE, lp->open, "the body of this %s is missing", typeNames[lp->type]);
  }
}

void statements(Compiler *c) {
  CompilerState *s = c->state;
  for (;;) {
    if (s->stopped) return;
    CcTok t = CcOut_next(c);
    if (s->afterQuirk) {
      if (!CcOut_isEnd(t) && !CcOut_isPunct(t, '}'))
        CcOut_quirk(c, t.p,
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
  if (s->stopped) return;
  if (!s->hasFuncs) makeInnerArrays(c);
  CcNames_checkLabels(c);
  if (s->hasFuncs && s->endLabel >= 0) {
    callMainEnd(c);
  } else if (s->endLabel >= 0) {
    CcOut_from(c, s->end);
    CcOut_label(c, s->endLabel);
  }
}

// Forgets everything the translation of the text did, to start it again.
void restart(Compiler *c, int32_t outMark) {
  CompilerState *s = c->state;
  Buf_truncate(c->out, outMark);
  Buf_truncate(&c->lineOrigins, 0);
  Buf_truncate(&c->labelDefs, 0);
  for (int32_t i = 0; i < loopCount(c); i++) freeLoop(loopAt(c, i));
  Buf_truncate(&c->loops, 0);
  c->tempCount = c->labelCount = c->pendingCloses = 0;
  CcNames_free(c);
  CcNames_init(c);
  c->lexer->pos = s->text;
  s->lineStart = s->text;
  s->lineIndex = 0;
  s->origin = 0;
  s->last = s->beforeLast = CcTok{nullptr, 0, 0, 0};
  s->depth = 0;
  s->afterQuirk = nullptr;
  s->endLabel = -1;
  s->usedNew = s->quirky = s->regsReused = 0;
  s->innerArrayCount = 0;
  startInnerArrays(c);
}

void program(Compiler *c) {
  CompilerState *s = c->state;
  int32_t outMark = Buf_len(*c->out);
  findFunctions(c);
  startInnerArrays(c);
  if (s->hasFuncs) callMain(c);
  statements(c);
  if (s->stopped || c->errors > 0 || s->usedNew || !(s->quirky || s->regsReused)) {
    CcNames_reportLateUses(c);
    return;
  }
  // The older subset's reading. Should it fail (a loop it leaves open),
  // the first translation stands.
  Buf keepOut = Buf_empty, keepOrigins = Buf_empty, keepDefs = Buf_empty;
  Buf_append(&keepOut, *c->out + outMark, Buf_len(*c->out) - outMark);
  Buf_append(&keepOrigins, c->lineOrigins, Buf_len(c->lineOrigins));
  Buf_append(&keepDefs, c->labelDefs, Buf_len(c->labelDefs));
  restart(c, outMark);
  s->legacy = 1;
  s->quirksOnly = 1;
  statements(c);
  s->quirksOnly = 0;
  if (s->legacyErrors == 0) {
    CcOut_printQuirks(c);
    Buf_truncate(&s->lateUses, 0);
  } else {
    Buf_truncate(c->out, outMark);
    Buf_append(c->out, keepOut, Buf_len(keepOut));
    Buf_truncate(&c->lineOrigins, 0);
    Buf_append(&c->lineOrigins, keepOrigins, Buf_len(keepOrigins));
    Buf_truncate(&c->labelDefs, 0);
    Buf_append(&c->labelDefs, keepDefs, Buf_len(keepDefs));
    for (int32_t i = 0; i < loopCount(c); i++) freeLoop(loopAt(c, i));
    Buf_truncate(&c->loops, 0);
    s->stopped = 0;
    CcNames_reportLateUses(c);
  }
  Buf_free4(&keepOut, &keepOrigins, &keepDefs, nullptr);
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
  s->endLabel = -1;
  s->quirks = s->lateUses = s->funcs = s->globalInits = s->globalArrays = Buf_empty;
  s->innerArrays = Buf_empty;
  s->globalArrayTypes = Buf_empty;
  s->func = -1;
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
    Buf_free4(&c->state->quirks, &c->state->lateUses, &c->state->funcs, &c->state->globalInits);
    Buf_free4(&c->state->globalArrays, &c->state->innerArrays, nullptr, nullptr);
    Buf_free(&c->state->globalArrayTypes);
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
  if (c->state && c->tempCount > c->state->peakTemps) c->state->peakTemps = c->tempCount;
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
