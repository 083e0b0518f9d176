// Expressions. An operand comes first (a number, a string, a variable, a
// native call, a parenthesised expression or a unary minus), then every
// operator that binds tighter than the level: the right operand is read
// first, so its temporaries come before the result's.
#include "cc/cc_expr.h"

#include <cstring>

#include "base/text.h"
#include "cc/cc_names.h"
#include "lex/operators.h"

namespace {

// The instruction macro of each binary operator the compiler translates.
struct OpMacro {
  int32_t kind;
  const char *format;
  bool comparison;
};

const OpMacro opMacros[] = {
    {'*', "Mul(%s, %s, %s);\n", false},      {'/', "Div(%s, %s, %s);\n", false},
    {'%', "Mod(%s, %s, %s);\n", false},      {'+', "Add(%s, %s, %s);\n", false},
    {'-', "Sub(%s, %s, %s);\n", false},      {KIND_SHL, "Shl(%s, %s, %s);\n", false},
    {KIND_SHR, "Shr(%s, %s, %s);\n", false}, {'<', "Clt(%s, %s, %s);\n", true},
    {KIND_LE, "Cle(%s, %s, %s);\n", true},   {'>', "Cgt(%s, %s, %s);\n", true},
    {KIND_GE, "Cge(%s, %s, %s);\n", true},   {KIND_EQ, "Ceq(%s, %s, %s);\n", true},
    {KIND_NE, "Cne(%s, %s, %s);\n", true},   {'&', "And(%s, %s, %s);\n", false},
    {'^', "Xor(%s, %s, %s);\n", false},      {'|', "Or_(%s, %s, %s);\n", false},
};

const OpMacro *macroOf(int32_t kind) {
  for (const OpMacro &m : opMacros)
    if (m.kind == kind) return &m;
  return nullptr;
}

const CcValue none = {nullptr, nullptr, 0};

// Operators of C that the compiler does not translate, and the lowest
// level at which each would be taken (so that "a + b && c" reaches "&&" at
// the level that owns it).
struct Unsupported {
  int32_t kind;
  int level;
};

const Unsupported unsupportedOps[] = {
    {KIND_AND_AND, 12},          {KIND_OR_OR, 13},           {Lexer_opKind("+="), 15},
    {Lexer_opKind("-="), 15},    {Lexer_opKind("*="), 15},   {Lexer_opKind("/="), 15},
    {Lexer_opKind("%="), 15},    {Lexer_opKind("<<="), 15},  {Lexer_opKind(">>="), 15},
    {Lexer_opKind("^="), 15},    {Lexer_opKind("|="), 15},   {Lexer_opKind("--"), 0},
    {Lexer_opKind("->"), 0},     {'.', 0},
};

bool isDigit(char ch) { return Text_digitValue(ch, 10) >= 0; }
bool isHex(char ch) { return Text_digitValue(ch, 16) >= 0; }

// Checks that a number token is an integer constant of C; true when it is.
bool checkNumber(Compiler *c, const CcTok &t) {
  const char *p = t.p, *end = t.p + t.len;
  const char *digits = p;
  int base = 10;
  if (p + 1 < end && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) base = 16, digits = p + 2;
  else if (p[0] == '0') base = 8;
  const char *q = digits;
  while (q < end && (base == 16 ? isHex(*q) : isDigit(*q))) q++;
  bool floating = false;
  for (const char *r = q; r < end; r++)
    if (*r == '.' || (base != 16 && (*r == 'e' || *r == 'E')) || (base == 16 && (*r == 'p' || *r == 'P')))
      floating = true;
  if (floating) {
    CcOut_fail(c, t.p, "floating-point constants are not supported");
    return false;
  }
  bool bad = q == digits && base == 16;
  if (base == 8)
    for (const char *r = digits; r < q; r++) bad = bad || *r > '7';
  // Suffixes u and l as C has them; they change nothing for a 32-bit int.
  int32_t suffix = (int32_t)(end - q);
  for (const char *r = q; r < end; r++) bad = bad || !(*r == 'u' || *r == 'U' || *r == 'l' || *r == 'L');
  bad = bad || suffix > 3;
  if (bad) {
    CcOut_fail(c, t.p, "invalid number '%.*s'", (int)t.len, t.p);
    return false;
  }
  uint64_t v = 0;
  for (const char *r = digits; r < q && v <= 0xFFFFFFFFull; r++)
    v = v * (uint64_t)base + (uint64_t)Text_digitValue(*r, 16);
  if (v > 0x7FFFFFFFull)
    CcOut_report(c, DIAG_WARNING, t.p, "'%.*s' does not fit in an int: it reads as 2147483647",
                 (int)t.len, t.p);
  return true;
}

CcValue parseExpr(Compiler *c, int level);

CcValue nativeCall(Compiler *c, const CcTok &name) {
  CcTok open = CcOut_next(c);
  if (!CcOut_isPunct(open, '(')) {
    CcOut_failAt(c, open, "expected '(' after '%.*s'", (int)name.len,
               name.p);
    return none;
  }
  Buf call = Buf_empty;
  Buf_printf(&call, "%.*s(", (int)name.len, name.p);
  int32_t count = 0;
  bool ok = true;
  if (CcOut_isPunct(CcOut_peek(c), ')')) {
    CcOut_next(c);
  } else {
    for (;;) {
      CcTok at = CcOut_peek(c);
      if (++count > 9) {
        CcOut_fail(c, at.p, "too many arguments to '%.*s': it takes at most 9", (int)name.len, name.p);
        ok = false;
        break;
      }
      CcValue arg = parseExpr(c, COMPILER_CLAUSE);
      const char *k = arg.name ? CcNames_newTemp(c, at.p) : nullptr;
      if (!k) { ok = false; break; }
      CcOut_emit(c, "Let(%s, %s);\n", k, arg.name);
      Buf_printf(&call, "%s,", k);
      CcTok sep = CcOut_next(c);
      if (CcOut_isPunct(sep, ',')) continue;
      if (CcOut_isPunct(sep, ')')) break;
      CcOut_back(c, sep);
      CcOut_failAt(c, sep, "expected ',' or ')' in the arguments of '%.*s'", (int)name.len, name.p);
      ok = false;
      break;
    }
  }
  if (ok) {
    int32_t len = Buf_len(call);
    if (call[len - 1] == ',') len--;
    CcOut_from(c, name.p);
    CcOut_emit(c, "%.*s);\n", (int)len, call);
  }
  Buf_free(&call);
  // The natives leave their result in tmp0.
  return ok ? CcValue{"tmp0", nullptr, 0} : none;
}

CcValue identifier(Compiler *c, const CcTok &t) {
  if (CcNames_isNative(t.p, t.len)) return nativeCall(c, t);
  if (CcOut_isWord(t, "Mul64Shr_RRRI")) {
    CcOut_fail(c, t.p, "Mul64Shr_RRRI has no value: write it as a statement of its own");
    return none;
  }
  if (CcNames_isKeyword(t.p, t.len)) {
    CcOut_fail(c, t.p, "expected an expression before '%.*s'", (int)t.len, t.p);
    return none;
  }
  if (CcVar *v = CcNames_lookup(c, t)) return CcValue{v->spelling, v, 0};
  bool called = CcOut_isPunct(CcOut_peek(c), '(');
  CcNames_undeclared(c, t, called);
  // Going on as if the name were known keeps later errors coming.
  if (called) return nativeCall(c, t);
  CcValue v = {CcOut_copy(c, "", t.p, t.len), nullptr, CC_UNKNOWN};
  return v;
}

CcValue operand(Compiler *c) {
  CcTok t = CcOut_next(c);
  if (CcOut_isEnd(t)) {
    CcOut_failAfterLast(c, "expected an expression");
    return none;
  }
  if (CcOut_isOp(t, '-')) {
    CcValue x = parseExpr(c, COMPILER_UNARY);
    if (!x.name) return none;
    const char *r = CcNames_newTemp(c, t.p);
    if (!r) return none;
    CcOut_from(c, t.p);
    CcOut_emit(c, "Mul(%s, %s, CInt:-1);\n", r, x.name);
    return CcValue{r, nullptr, 0};
  }
  if (t.cls == CLS_OP && t.kind != 0) {
    const char *text = t.p;
    if (t.kind == '!' || t.kind == '~' || t.kind == '+' || t.kind == KIND_INC ||
        t.kind == Lexer_opKind("--")) {
      CcOut_fail(c, text, "operator '%.*s' is not supported", (int)t.len, t.p);
      return none;
    }
    CcOut_fail(c, text, "expected an expression");
    return none;
  }
  if (CcOut_isPunct(t, '(')) {
    CcValue v = parseExpr(c, COMPILER_STATEMENTS);
    if (!v.name || !CcExpr_close(c, t.p)) return none;
    return v;
  }
  if (CcOut_isPunct(t, '"')) {
    if (t.len < 2 || t.p[t.len - 1] != '"') {
      CcOut_fail(c, t.p, "missing terminating '\"' character");
      return none;
    }
    return CcValue{CcOut_copy(c, "CInt:", t.p, t.len), nullptr, 0};
  }
  if (CcOut_isPunct(t, '\'')) {
    CcOut_fail(c, t.p, "character constants are not supported");
    return none;
  }
  if (t.cls == CLS_WORD && isDigit(t.p[0])) {
    if (!checkNumber(c, t)) return none;
    return CcValue{CcOut_copy(c, "CInt:", t.p, t.len), nullptr, CC_CONST};
  }
  if (CcOut_isIdentifier(t)) return identifier(c, t);
  CcOut_fail(c, t.p, "expected an expression");
  return none;
}

// Reports an operator of C that the compiler does not translate, when the
// level would take it.
bool unsupported(Compiler *c, const CcTok &o, int level) {
  if (o.cls == CLS_BADOP && *o.p == '?') {
    if (level < 14) return false;
    CcOut_fail(c, o.p, "operator '?' is not supported");
    return true;
  }
  if (o.cls != CLS_OP) return false;
  for (const Unsupported &u : unsupportedOps) {
    if (u.kind != o.kind || level < u.level) continue;
    CcOut_fail(c, o.p, "operator '%.*s' is not supported", (int)o.len, o.p);
    return true;
  }
  return false;
}

bool assignable(Compiler *c, const CcValue &v, const CcTok &op) {
  if (v.var || (v.flags & CC_UNKNOWN)) return true;
  CcOut_report(c, DIAG_ERROR, op.p, "expression is not assignable");
  return false;
}

CcValue operators(Compiler *c, int level, CcValue v) {
  for (;;) {
    if (CcOut_stopped(c)) return none;
    CcTok o = CcOut_next(c);
    if (CcOut_isOp(o, KIND_INC)) {
      assignable(c, v, o);
      const char *t = CcNames_newTemp(c, o.p);
      if (!t) return none;
      CcOut_from(c, o.p);
      CcOut_emit(c, "Let(%s, %s); Add(%s, %s, CInt:1);\n", t, v.name, v.name, v.name);
      v = CcValue{t, nullptr, 0};  // the value before the increment
      continue;
    }
    if (CcOut_isOp(o, '=') && level >= COMPILER_ASSIGN) {
      assignable(c, v, o);
      CcValue rhs = parseExpr(c, COMPILER_ASSIGN);
      if (!rhs.name) return none;
      CcOut_from(c, o.p);
      CcOut_emit(c, "Let(%s, %s);\n", v.name, rhs.name);
      v.var = nullptr;  // an assignment's value is no variable
      v.flags = rhs.flags & CC_BOOL;
      continue;
    }
    const BinaryOp *op = o.cls == CLS_OP ? BinaryOp_find(o.kind) : nullptr;
    const OpMacro *m = op ? macroOf(op->kind) : nullptr;
    if (!m || level < op->precedence + 1) {
      CcOut_back(c, o);
      if (unsupported(c, o, level)) return none;
      return v;
    }
    CcValue rhs = parseExpr(c, op->precedence);
    if (!rhs.name) return none;
    const char *t = CcNames_newTemp(c, o.p);
    if (!t) return none;
    CcOut_from(c, o.p);
    CcOut_emit(c, m->format, t, v.name, rhs.name);
    v = CcValue{t, nullptr, m->comparison ? CC_BOOL : 0};
  }
}

CcValue parseExpr(Compiler *c, int level) {
  CompilerState *s = c->state;
  if (CcOut_stopped(c)) return none;
  if (s->depth >= COMPILER_MAX_DEPTH) {
    CcOut_fail(c, c->lexer->pos, "expression nested too deeply");
    return none;
  }
  s->depth++;
  CcValue v = operand(c);
  if (v.name) v = operators(c, level, v);
  s->depth--;
  return CcOut_stopped(c) ? none : v;
}

}  // namespace

CcValue CcExpr_parse(Compiler *c, int level) { return parseExpr(c, level); }

bool CcExpr_close(Compiler *c, const char *open) {
  CcTok t = CcOut_next(c);
  if (CcOut_isPunct(t, ')')) return true;
  CcOut_back(c, t);
  CcOut_failAt(c, t, "expected ')'");
  CcOut_report(c, DIAG_NOTE, open, "to match this '('");
  return false;
}
