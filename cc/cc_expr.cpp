// Expressions. An operand comes first (a number, a character constant, a
// string, a variable, a native call, a parenthesised expression or a unary
// operator with its operand), then every operator that binds tighter than
// the level: a binary operator's right operand is read first, so its
// temporaries come before the result's.
#include "cc/cc_expr.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/text.h"
#include "cc/cc_names.h"
#include "lex/calc.h"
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

constexpr int32_t KIND_DEC = Lexer_opKind("--");
constexpr int32_t KIND_NOT_NOT = Lexer_opKind("!!");
constexpr int32_t KIND_NOT_NOT_TILDE = Lexer_opKind("~~");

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
    CcOut_fail(c, t.p, "invalid number '%.*s'", (int)t.len, t.p);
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
const char *result(Compiler *c, const char *at);

// Whether the last line emitted is the one that loaded the number v into
// its temporary; if so, the line is taken back.
bool dropLoad(Compiler *c, const CcValue &v) {
  Buf *out = c->out;
  int32_t len = Buf_len(*out), start = len - 1;
  while (start > 0 && (*out)[start - 1] != '\n') start--;
  std::string load = std::string("Let(") + v.name + ", CInt:";
  if (start < 0 || len - start <= (int32_t)load.size() || std::strncmp(*out + start, load.c_str(), load.size()) != 0)
    return false;
  Buf_truncate(out, start);
  Buf_truncate(c->state->origins, Buf_len(*c->state->origins) - 4);
  return true;
}

// A double number loaded into a temporary of its own.
CcValue doubleConst(Compiler *c, double d, const char *at) {
  const char *t = CcNames_newDoubleTemp(c, at);
  if (!t) return none;
  CcOut_from(c, at);
  CcOut_emit(c, "Let(%s, %s);\n", t, CcExpr_doubleWords(c, d));
  CcValue v;
  v.name = t;
  v.flags = CC_TEMP | CC_DCONST;
  v.type = CC_DOUBLE;
  v.dvalue = d;
  return v;
}

// The value of an int constant as the machine reads it ("CInt:0x1F").
double intConstValue(const char *name) {
  long long k = std::strtoll(name + 5, nullptr, 0);
  if (k > 2147483647) k = 2147483647;
  return (double)k;
}

// A double register's name with the value 0.0 for a double, or the
// constant 0 for an int: what a value is compared with for its truth.
const char *zeroFor(Compiler *c, const CcValue &v, const char *at) {
  if (v.type != CC_DOUBLE) return "CInt:0";
  return doubleConst(c, 0.0, at).name;
}

const char *typeName(const CcValue &v) { return v.type == CC_DOUBLE ? "double" : "int"; }

// A value that is no variable any more (the result of a conversion).
CcValue valueOf(const char *name, int32_t type, int32_t flags) {
  CcValue v;
  v.name = name;
  v.type = type;
  v.flags = flags;
  return v;
}

CcValue nativeCall(Compiler *c, const CcTok &name) {
  CcTok open = CcOut_next(c);
  if (!CcOut_isPunct(open, '(')) {
    CcOut_failAt(c, open, "expected '(' after '%.*s'", (int)name.len,
               name.p);
    return none;
  }
  Buf call = Buf_empty;
  Buf_printf(&call, "%.*s(", (int)name.len, name.p);
  // With a double among the values, the call passes them with CallNativeV.
  Buf values = Buf_empty;
  bool doubles = false;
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
      bool dbl = arg.type == CC_DOUBLE;
      const char *k = !arg.name ? nullptr : dbl ? CcNames_newDoubleTemp(c, at.p) : CcNames_newTemp(c, at.p);
      if (!k) { ok = false; break; }
      doubles = doubles || dbl;
      CcOut_emit(c, "Let(%s, %s);\n", k, arg.name);
      Buf_printf(&call, "%s,", k);
      Buf_printf(&values, ", %s", k);
      CcTok sep = CcOut_next(c);
      if (CcOut_isPunct(sep, ',')) continue;
      if (CcOut_isPunct(sep, ')')) break;
      CcOut_back(c, sep);
      CcOut_failAt(c, sep, "expected ',' or ')' in the arguments of '%.*s'", (int)name.len, name.p);
      ok = false;
      break;
    }
  }
  if (ok && doubles) {
    CcOut_from(c, name.p);
    CcOut_emit(c, "CallNativeV(%.*s%s);\n", (int)name.len, name.p, values);
  } else if (ok) {
    int32_t len = Buf_len(call);
    if (call[len - 1] == ',') len--;
    CcOut_from(c, name.p);
    CcOut_emit(c, "%.*s);\n", (int)len, call);
  }
  Buf_free(&call);
  Buf_free(&values);
  // The natives leave their result in tmp0.
  return ok ? CcValue{"tmp0", nullptr, 0} : none;
}

// An argument that is an array's name alone: it is read, and its operand
// (the register with its number, or the number itself) returned; otherwise
// nothing is read and nullptr returned.
const char *arrayArgument(Compiler *c, const CcTok &at) {
  if (!CcOut_isIdentifier(at)) return nullptr;
  CcVar *v = CcNames_lookup(c, at);
  if (!v || !v->arraySize) return nullptr;
  const char *pos = c->lexer->pos;
  CcTok saved = c->state->last, before = c->state->beforeLast;
  CcOut_next(c);
  CcTok after = CcOut_peek(c);
  if (CcOut_isPunct(after, ',') || CcOut_isPunct(after, ')')) return v->arrayOperand;
  c->lexer->pos = pos;
  c->state->last = saved;
  c->state->beforeLast = before;
  return nullptr;
}

// A call of a function of the program: the arguments are computed first
// (a native call's value is kept from the next one), then stored in the
// caller's local words 0, 1, ..., which are the callee's words 256, 257,
// ...; the callee leaves its value in word 0.
CcValue userCall(Compiler *c, const CcTok &name, CcFunc *f) {
  CompilerState *s = c->state;
  CcOut_next(c);  // the "("
  Buf args = Buf_empty;
  int32_t count = 0;
  bool ok = true;
  if (CcOut_isPunct(CcOut_peek(c), ')')) {
    CcOut_next(c);
  } else {
    for (;;) {
      CcTok at = CcOut_peek(c);
      bool wantArray = count < f->params && f->paramKinds[count] == 'a';
      const char *array = arrayArgument(c, at);
      const char *k;  // the argument's register
      if (array || wantArray) {
        // An array is passed by its number; an int does not stand for one.
        if (!array) {
          CcValue arg = parseExpr(c, COMPILER_CLAUSE);
          if (!arg.name) { ok = false; break; }
          if (!(arg.flags & CC_UNKNOWN))
            CcOut_report(c, DIAG_ERROR, at.p, "argument %d of '%.*s' must be an array of %s",
                         (int)count + 1, (int)name.len, name.p,
                         f->paramTypes && f->paramTypes[count] == 'd' ? "doubles" : "ints");
          array = arg.name;
        } else if (!wantArray) {
          CcOut_report(c, DIAG_ERROR, at.p, "argument %d of '%.*s' is an int, but '%.*s' is an array",
                       (int)count + 1, (int)name.len, name.p, (int)at.len, at.p);
        } else if (f->paramTypes && (f->paramTypes[count] == 'd') != (CcNames_lookup(c, at)->type == CC_DOUBLE)) {
          bool wantDouble = f->paramTypes[count] == 'd';
          CcOut_report(c, DIAG_ERROR, at.p, "argument %d of '%.*s' must be an array of %s, but '%.*s' is an array of %s",
                       (int)count + 1, (int)name.len, name.p, wantDouble ? "doubles" : "ints", (int)at.len, at.p,
                       wantDouble ? "ints" : "doubles");
        }
        k = array;
      } else {
        CcValue arg = parseExpr(c, COMPILER_CLAUSE);
        if (!arg.name) { ok = false; break; }
        // Converted to the parameter's type, as by an assignment.
        if (count < f->params && f->paramTypes && f->paramTypes[count] == 'd')
          arg = CcExpr_toDouble(c, arg, at.p);
        else if (arg.type == CC_DOUBLE)
          arg = CcExpr_toInt(c, arg, at.p);
        if (!arg.name) { ok = false; break; }
        k = arg.name;
        if (std::strcmp(k, "tmp0") == 0) {
          k = CcNames_newTemp(c, at.p);
          if (!k) { ok = false; break; }
          CcOut_emit(c, "Let(%s, tmp0);\n", k);
        }
      }
      Buf_append(&args, &k, sizeof k);
      count++;
      CcTok sep = CcOut_next(c);
      if (CcOut_isPunct(sep, ',')) continue;
      if (CcOut_isPunct(sep, ')')) break;
      CcOut_back(c, sep);
      CcOut_failAt(c, sep, "expected ',' or ')' in the arguments of '%.*s'", (int)name.len, name.p);
      ok = false;
      break;
    }
  }
  const char *result = !ok ? nullptr : f->isDouble ? CcNames_newDoubleTemp(c, name.p) : CcNames_newTemp(c, name.p);
  if (!result) {
    Buf_free(&args);
    return none;
  }
  if (count != f->params) {
    CcOut_report(c, DIAG_ERROR, name.p, "too %s arguments to '%.*s': it takes %d, not %d",
                 count > f->params ? "many" : "few", (int)name.len, name.p, (int)f->params, (int)count);
    CcOut_report(c, DIAG_NOTE, f->declPos, "'%.*s' is declared here", (int)name.len, name.p);
  } else if (!f->hasBody) {
    CcOut_report(c, DIAG_ERROR, name.p, "'%.*s' is declared but never defined", (int)name.len, name.p);
  } else if (CcOut_isWord(name, "main")) {
    CcOut_report(c, DIAG_ERROR, name.p, "main cannot be called");
  }
  CcOut_from(c, name.p);
  // A double takes two words.
  int32_t words = 0;
  for (int32_t i = 0; i < count; i++) {
    const char *k = ((const char **)args)[i];
    CcOut_emit(c, "Put(CInt:%d, %s);\n", (int)words, k);
    words += i < f->params && f->paramTypes && f->paramTypes[i] == 'd' && f->paramKinds[i] != 'a' ? 2 : 1;
  }
  Buf_free(&args);
  // The callee may write its word 256 even with no parameters (and 257
  // with a double).
  int32_t need = words > 1 ? words : 1;
  if (f->isDouble && need < 2) need = 2;
  int32_t usedMark = -1;
  if (f->mayFallOff && count == f->params) {
    // One word more, after the arguments: 1 while the value is used (the
    // text is changed to 0 when it is dropped).
    char head[32];
    std::snprintf(head, sizeof head, "Put(CInt:%d, CInt:", (int)words);
    usedMark = Buf_len(*c->out) + (int32_t)std::strlen(head);
    CcOut_emit(c, "%s1);\n", head);
    if (need < words + 1) need = words + 1;
  }
  CcOut_emit(c, "orka_Call(%s);\n", CcOut_labelName(c, f->label));
  if (s->funcLocals < need) s->funcLocals = need;
  if (!f->isVoid) CcOut_emit(c, "orka_Get(%s, CInt:0);\n", result);
  CcValue v;
  v.name = result;
  v.flags = CC_TEMP;
  v.type = f->isDouble ? CC_DOUBLE : CC_INT;
  v.usedMark = usedMark;
  return v;
}

// A function of <math.h>: the machine's instruction, its arguments and
// result doubles.
CcValue mathCall(Compiler *c, const CcTok &name, const char *macro, int32_t params) {
  CcOut_next(c);  // the "("
  const char *args[2] = {nullptr, nullptr};
  int32_t count = 0;
  if (CcOut_isPunct(CcOut_peek(c), ')')) {
    CcOut_next(c);
  } else {
    for (;;) {
      CcTok at = CcOut_peek(c);
      CcValue arg = parseExpr(c, COMPILER_CLAUSE);
      if (!arg.name) return none;
      arg = CcExpr_toDouble(c, arg, at.p);
      if (!arg.name) return none;
      if (count < 2) args[count] = arg.name;
      count++;
      CcTok sep = CcOut_next(c);
      if (CcOut_isPunct(sep, ',')) continue;
      if (CcOut_isPunct(sep, ')')) break;
      CcOut_back(c, sep);
      CcOut_failAt(c, sep, "expected ',' or ')' in the arguments of '%.*s'", (int)name.len, name.p);
      return none;
    }
  }
  if (count != params) {
    CcOut_report(c, DIAG_ERROR, name.p, "too %s arguments to '%.*s': it takes %d, not %d",
                 count > params ? "many" : "few", (int)name.len, name.p, (int)params, (int)count);
    return none;
  }
  const char *r = CcNames_newDoubleTemp(c, name.p);
  if (!r) return none;
  CcOut_from(c, name.p);
  if (params == 2) CcOut_emit(c, "%s(%s, %s, %s);\n", macro, r, args[0], args[1]);
  else CcOut_emit(c, "%s(%s, %s);\n", macro, r, args[0]);
  return valueOf(r, CC_DOUBLE, CC_TEMP);
}

// a[i]: the element read into a temporary, which stands for it; a write to
// it is stored back to the element.
CcValue element(Compiler *c, const CcTok &name, CcVar *v) {
  CcTok open = CcOut_next(c);
  if (!CcOut_isPunct(open, '[')) {
    CcOut_back(c, open);
    CcOut_fail(c, name.p, "'%.*s' is an array: use it with an index, as in '%.*s[0]'", (int)name.len,
               name.p, (int)name.len, name.p);
    return none;
  }
  CcValue idx = parseExpr(c, COMPILER_STATEMENTS);
  if (!idx.name) return none;
  CcTok close = CcOut_next(c);
  if (!CcOut_isPunct(close, ']')) {
    CcOut_back(c, close);
    CcOut_failAt(c, close, "expected ']'");
    CcOut_report(c, DIAG_NOTE, open.p, "to match this '['");
    return none;
  }
  const char *index = idx.name;
  if (idx.type == CC_DOUBLE) {
    CcOut_report(c, DIAG_ERROR, open.p + 1, "array subscript is not an integer");
  } else if (idx.flags & CC_CONST) {
    long long k = std::strtoll(index + 5, nullptr, 0);
    // An array parameter's count is only known at run time.
    if (v->arraySize != CC_ARRAY_PARAM && (k < 0 || k >= v->arraySize))
      CcOut_report(c, DIAG_ERROR, open.p, "index %d is outside '%.*s', which has %d elements",
                   k > 2147483647 ? 2147483647 : (int)k, (int)name.len, name.p, (int)v->arraySize);
  } else if (std::strcmp(index, "tmp0") == 0) {
    index = CcNames_newTemp(c, open.p);
    if (!index) return none;
    CcOut_emit(c, "Let(%s, tmp0);\n", index);
  }
  bool dbl = v->type == CC_DOUBLE;
  const char *k = dbl ? CcNames_newDoubleTemp(c, name.p) : CcNames_newTemp(c, name.p);
  if (!k) return none;
  CcOut_from(c, name.p);
  CcOut_emit(c, "%s(%s, %s, %s);\n", dbl ? "LdD" : "LdI", k, v->arrayOperand, index);
  CcValue r;
  r.name = k;
  r.var = v;
  r.array = v->arrayOperand;
  r.index = index;
  r.type = v->type;
  return r;
}

// Cos_RR(angle), Sin_RR(angle) and Sqrt_RR(x): the machine's 16.16
// instructions, as functions of one int that give an int.
CcValue fixedCall(Compiler *c, const CcTok &name, const char *macro) {
  CcTok open = CcOut_next(c);
  if (!CcOut_isPunct(open, '(')) {
    CcOut_back(c, open);
    CcOut_fail(c, name.p, "%s is a function of one int: call it as in '%s(x)'", macro, macro);
    return none;
  }
  CcValue arg = parseExpr(c, COMPILER_CLAUSE);
  if (!arg.name) return none;
  CcTok close = CcOut_next(c);
  if (!CcOut_isPunct(close, ')')) {
    CcOut_back(c, close);
    if (CcOut_isPunct(close, ','))
      CcOut_fail(c, close.p, "too many arguments to '%s': it takes 1", macro);
    else
      CcOut_failAt(c, close, "expected ')'");
    return none;
  }
  arg = CcExpr_toInt(c, arg, name.p);  // a double is truncated, as for an int parameter
  if (!arg.name) return none;
  const char *x = arg.name;
  if (std::strncmp(x, "CInt:", 5) == 0) {
    // The instruction reads a register.
    x = result(c, name.p);
    if (!x) return none;
    CcOut_emit(c, "Let(%s, %s);\n", x, arg.name);
  }
  const char *t = result(c, name.p);
  if (!t) return none;
  CcOut_emit(c, "%s(%s, %s);\n", macro, t, x);
  return CcValue{t, nullptr, CC_TEMP};
}

CcValue identifier(Compiler *c, const CcTok &t) {
  if (CcNames_isNative(t.p, t.len)) return nativeCall(c, t);
  if (const char *macro = CcNames_fixedFunction(t.p, t.len)) {
    CcOut_markNew(c);
    return fixedCall(c, t, macro);
  }
  if (CcOut_isWord(t, "Mul64Shr_RRRI")) {
    CcOut_fail(c, t.p, "Mul64Shr_RRRI has no value: write it as a statement of its own");
    return none;
  }
  if (CcNames_isKeyword(t.p, t.len)) {
    CcOut_fail(c, t.p, "expected an expression before '%.*s'", (int)t.len, t.p);
    return none;
  }
  if (CcVar *v = CcNames_lookup(c, t)) {
    if (v->arraySize) return element(c, t, v);
    if (v->global && v->type == CC_DOUBLE) {
      const char *k = CcNames_newDoubleTemp(c, t.p);
      if (!k) return none;
      CcOut_from(c, t.p);
      CcOut_emit(c, "LdD(%s, %s, CInt:%d);\n", k, v->arrayOperand, (int)v->global - 1);
      CcValue r = valueOf(k, CC_DOUBLE, 0);
      r.var = v;
      return r;
    }
    if (v->global) {
      // A global is read into a temporary, which stands for it in the
      // expression; what is written to it is stored back (storeBack).
      const char *k = CcNames_newTemp(c, t.p);
      if (!k) return none;
      CcOut_from(c, t.p);
      CcOut_emit(c, "LdI(%s, CInt:0, CInt:%d);\n", k, (int)v->global);
      return CcValue{k, v, 0};
    }
    CcValue r = CcValue{v->spelling, v, 0};
    r.type = v->type;
    return r;
  }
  bool called = CcOut_isPunct(CcOut_peek(c), '(');
  if (called) {
    CcFunc *f = CcNames_function(c, t);
    int32_t params = 0;
    const char *macro = CcNames_mathFunction(t, &params);
    if (f && f->library && macro) return mathCall(c, t, macro, params);
    if (f && c->state->hasFuncs) return userCall(c, t, f);
    if (!f && macro) {
      CcOut_report(c, DIAG_ERROR, t.p, "call to undeclared library function '%.*s': include <math.h>",
                   (int)t.len, t.p);
      return mathCall(c, t, macro, params);
    }
  }
  CcNames_undeclared(c, t, called);
  // Going on as if the name were known keeps later errors coming.
  if (called) return nativeCall(c, t);
  CcValue v = {CcOut_copy(c, "", t.p, t.len), nullptr, CC_UNKNOWN};
  return v;
}

// The value of a character constant as C gives it (a char is signed), or
// false after reporting it.
bool charValue(Compiler *c, const CcTok &t, int32_t *value) {
  const char *p = t.p + 1, *end = t.p + t.len;
  if (t.len < 2 || end[-1] != '\'' || (t.len >= 3 && end[-2] == '\\' && (t.len == 3 || end[-3] != '\\'))) {
    CcOut_fail(c, t.p, "missing terminating ' character");
    return false;
  }
  end--;  // the closing quote
  if (p == end) {
    CcOut_fail(c, t.p, "empty character constant");
    return false;
  }
  int32_t v;
  if (*p != '\\') {
    v = (uint8_t)*p++;
  } else {
    p++;
    char e = *p++;
    switch (e) {
      case 'n': v = '\n'; break;
      case 't': v = '\t'; break;
      case 'r': v = '\r'; break;
      case 'a': v = '\a'; break;
      case 'b': v = '\b'; break;
      case 'f': v = '\f'; break;
      case 'v': v = '\v'; break;
      case '\\': case '\'': case '"': case '?': v = (uint8_t)e; break;
      case 'x':
        if (p == end || !isHex(*p)) {
          CcOut_fail(c, t.p, "\\x used with no following hex digits");
          return false;
        }
        for (v = 0; p < end && isHex(*p); p++) v = (v * 16 + Text_digitValue(*p, 16)) & 0xFFFF;
        break;
      default:
        if (e >= '0' && e <= '7') {
          v = e - '0';
          for (int k = 0; k < 2 && p < end && *p >= '0' && *p <= '7'; k++, p++) v = v * 8 + (*p - '0');
          break;
        }
        CcOut_fail(c, t.p, "unknown escape sequence '\\%c'", e);
        return false;
    }
    if (v > 255) {
      CcOut_fail(c, t.p, "escape sequence out of range");
      return false;
    }
  }
  if (p != end) {
    CcOut_fail(c, t.p, "character constants hold one character");
    return false;
  }
  *value = (int32_t)(int8_t)(uint8_t)v;
  return true;
}

// A string literal and the ones right after it, joined into one as C joins
// them.
CcValue stringLiteral(Compiler *c, const CcTok &first) {
  auto closed = [](const CcTok &t) {
    return t.len >= 2 && t.p[t.len - 1] == '"' && !(t.len >= 3 && t.p[t.len - 2] == '\\' &&
                                                    (t.len == 3 || t.p[t.len - 3] != '\\'));
  };
  if (!closed(first)) {
    CcOut_fail(c, first.p, "missing terminating '\"' character");
    return none;
  }
  CcTok next = CcOut_peek(c);
  if (!(next.cls == CLS_PUNCT && next.kind == '"')) return CcValue{CcOut_copy(c, "CInt:", first.p, first.len), nullptr, 0};
  CcOut_markNew(c);
  Buf joined = Buf_empty;
  Buf_append(&joined, first.p, first.len - 1);
  while (next.cls == CLS_PUNCT && next.kind == '"') {
    CcOut_next(c);
    if (!closed(next)) {
      Buf_free(&joined);
      CcOut_fail(c, next.p, "missing terminating '\"' character");
      return none;
    }
    // An escape that would read on into the next literal's first bytes
    // must keep to the one it is written in.
    int32_t n = Buf_len(joined);
    int32_t bs = n - 1;
    while (bs > 0 && joined[bs] != '\\' && (isHex(joined[bs]) || joined[bs] == 'x')) bs--;
    bool open = bs > 0 && joined[bs] == '\\' && (joined[bs + 1] == 'x' || (joined[bs + 1] >= '0' && joined[bs + 1] <= '7'));
    if (open && next.len > 2 && isHex(next.p[1])) {
      int32_t backslashes = 0;
      for (int32_t k = bs; k >= 0 && joined[k] == '\\'; k--) backslashes++;
      if (backslashes % 2 == 1) {
        Buf_free(&joined);
        CcOut_fail(c, next.p, "this string cannot follow an escape sequence that ends the one before");
        return none;
      }
    }
    Buf_append(&joined, next.p + 1, next.len - 2);
    next = CcOut_peek(c);
  }
  Buf_append(&joined, "\"", 1);
  CcValue v = {CcOut_copy(c, "CInt:", joined, Buf_len(joined)), nullptr, 0};
  Buf_free(&joined);
  return v;
}

CcValue operand(Compiler *c);
CcValue operators(Compiler *c, int level, CcValue v);

// The operand of a unary operator: the operand and its postfix operators.
CcValue unaryOperand(Compiler *c) {
  CompilerState *s = c->state;
  if (s->depth >= COMPILER_MAX_DEPTH) {
    CcOut_fail(c, c->lexer->pos, "expression nested too deeply");
    return none;
  }
  s->depth++;
  CcValue v = operand(c);
  if (v.name) v = operators(c, COMPILER_UNARY, v);
  s->depth--;
  return CcOut_stopped(c) ? none : v;
}

// After a write to v: a global's new value goes back to its element.
void storeBack(Compiler *c, const CcValue &v) {
  bool dbl = v.type == CC_DOUBLE;
  if (v.var && v.array)
    CcOut_emit(c, "%s(%s, %s, %s);\n", dbl ? "StD" : "StI", v.array, v.index, v.name);
  else if (v.var && v.var->global && dbl)
    CcOut_emit(c, "StD(%s, CInt:%d, %s);\n", v.var->arrayOperand, (int)v.var->global - 1, v.name);
  else if (v.var && v.var->global) CcOut_emit(c, "StI(CInt:0, CInt:%d, %s);\n", (int)v.var->global, v.name);
}

bool assignable(Compiler *c, const CcValue &v, const CcTok &op) {
  if (v.var || (v.flags & CC_UNKNOWN)) return true;
  CcOut_report(c, DIAG_ERROR, op.p, "expression is not assignable");
  return false;
}

// A temporary for the result of an operation at token at.
const char *result(Compiler *c, const char *at) {
  const char *t = CcNames_newTemp(c, at);
  if (t) CcOut_from(c, at);
  return t;
}

CcValue applyUnary(Compiler *c, const CcTok &t, const CcValue &x);

// -x, !x, ~x, +x, ++x and --x.
CcValue unary(Compiler *c, const CcTok &t) {
  if (t.kind != '-') CcOut_markNew(c);
  if (t.kind == KIND_NOT_NOT || t.kind == KIND_NOT_NOT_TILDE) {
    // "!!" and "~~" are single tokens of the tables: two operators here.
    CcTok first = t, second = t;
    first.kind = second.kind = t.kind == KIND_NOT_NOT ? '!' : '~';
    second.p = t.p + 1;
    CcValue inner = unary(c, second);
    if (!inner.name) return none;
    return applyUnary(c, first, inner);
  }
  CcValue x = unaryOperand(c);
  if (!x.name) return none;
  return applyUnary(c, t, x);
}

// The unary operators on a double.
CcValue applyUnaryDouble(Compiler *c, const CcTok &t, const CcValue &x) {
  if (t.kind == '~') {
    CcOut_report(c, DIAG_ERROR, t.p, "invalid argument type 'double' to unary expression");
    return x;
  }
  if (t.kind == KIND_INC || t.kind == KIND_DEC) {
    assignable(c, x, t);
    CcValue one = doubleConst(c, 1.0, t.p);
    if (!one.name) return none;
    CcOut_emit(c, "%s(%s, %s, %s);\n", t.kind == KIND_INC ? "Add" : "Sub", x.name, x.name, one.name);
    storeBack(c, x);
    return valueOf(x.name, CC_DOUBLE, 0);
  }
  if (t.kind == '!') {
    const char *zero = zeroFor(c, x, t.p);
    const char *r = zero ? result(c, t.p) : nullptr;
    if (!r) return none;
    CcOut_emit(c, "Ceq(%s, %s, %s);\n", r, x.name, zero);
    return valueOf(r, CC_INT, CC_TEMP | CC_BOOL);
  }
  // -x of a number is the number with the other sign.
  if ((x.flags & CC_DCONST) && dropLoad(c, x)) return doubleConst(c, -x.dvalue, t.p);
  // -x flips the sign bit, of a zero and of a NaN too, as in C.
  const char *r = CcNames_newDoubleTemp(c, t.p);
  if (!r) return none;
  CcOut_emit(c, "orka_Neg(%s, %s);\n", r, x.name);
  return valueOf(r, CC_DOUBLE, CC_TEMP);
}

CcValue applyUnary(Compiler *c, const CcTok &t, const CcValue &x) {
  if (t.kind == '+') {
    CcValue r = CcValue{x.name, nullptr, x.flags & ~CC_UNKNOWN};
    r.type = x.type;
    r.dvalue = x.dvalue;
    return r;
  }
  if (x.type == CC_DOUBLE) return applyUnaryDouble(c, t, x);
  if (t.kind == KIND_INC || t.kind == KIND_DEC) {
    assignable(c, x, t);
    CcOut_from(c, t.p);
    CcOut_emit(c, "%s(%s, %s, CInt:1);\n", t.kind == KIND_INC ? "Add" : "Sub", x.name, x.name);
    storeBack(c, x);
    return CcValue{x.name, nullptr, 0};
  }
  const char *r = result(c, t.p);
  if (!r) return none;
  if (t.kind == '-') CcOut_emit(c, "Mul(%s, %s, CInt:-1);\n", r, x.name);
  else if (t.kind == '!') CcOut_emit(c, "Ceq(%s, %s, CInt:0);\n", r, x.name);
  else CcOut_emit(c, "Xor(%s, %s, CInt:-1);\n", r, x.name);
  return CcValue{r, nullptr, CC_TEMP | (t.kind == '!' ? CC_BOOL : 0)};
}

CcValue operand(Compiler *c) {
  CcTok t = CcOut_next(c);
  if (CcOut_isEnd(t)) {
    CcOut_failAfterLast(c, "expected an expression");
    return none;
  }
  if (t.cls == CLS_OP && (t.kind == '-' || t.kind == '!' || t.kind == '~' || t.kind == '+' ||
                          t.kind == KIND_INC || t.kind == KIND_DEC || t.kind == KIND_NOT_NOT ||
                          t.kind == KIND_NOT_NOT_TILDE))
    return unary(c, t);
  if (t.cls == CLS_OP && (t.kind == '*' || t.kind == '&')) {
    CcOut_fail(c, t.p, "pointers are not supported: unary '%c' has nothing to act on", (char)t.kind);
    return none;
  }
  if (CcOut_isPunct(t, '(')) {
    CcTok type = CcOut_peek(c);
    if (CcOut_isWord(type, "int") || CcOut_isWord(type, "double")) {
      // A cast: (int) and (double) convert the operand that follows.
      CcOut_next(c);
      if (!CcExpr_close(c, t.p)) return none;
      CcOut_markNew(c);
      CcValue x = unaryOperand(c);
      if (!x.name) return none;
      bool toDouble = CcOut_isWord(type, "double");
      CcValue r = toDouble ? CcExpr_toDouble(c, x, t.p) : CcExpr_toInt(c, x, t.p);
      r.var = nullptr;  // a cast's value is no variable
      r.array = r.index = nullptr;
      r.equal = 0;
      return r;
    }
    CcValue v = parseExpr(c, COMPILER_STATEMENTS);
    if (!v.name || !CcExpr_close(c, t.p)) return none;
    return v;
  }
  if (t.cls == CLS_PUNCT && t.kind == '"') return stringLiteral(c, t);
  if (t.cls == CLS_PUNCT && t.kind == '\'') {
    CcOut_markNew(c);
    int32_t v;
    if (!charValue(c, t, &v)) return none;
    char text[16];
    int n = std::snprintf(text, sizeof text, "%d", (int)v);
    return CcValue{CcOut_copy(c, "CInt:", text, n), nullptr, CC_CONST};
  }
  if ((t.cls == CLS_WORD && isDigit(t.p[0])) || CcOut_isOp(t, '.')) {
    double d;
    bool bad = false;
    if (CcExpr_floating(c, t, &d, &bad)) return doubleConst(c, d, t.p);
    if (bad) return none;
  }
  if (t.cls == CLS_WORD && isDigit(t.p[0])) {
    if (!checkNumber(c, t)) return none;
    return CcValue{CcOut_copy(c, "CInt:", t.p, t.len), nullptr, CC_CONST};
  }
  if (CcOut_isIdentifier(t)) return identifier(c, t);
  if (CcOut_isPunct(t, '[') || CcOut_isPunct(t, '{')) {
    CcOut_fail(c, t.p, "expected an expression: arrays and initializer lists are not supported");
    return none;
  }
  CcOut_fail(c, t.p, "expected an expression");
  return none;
}

// The instruction macro of each compound assignment.
struct CompoundOp {
  int32_t kind;
  const char *macro;
};

const CompoundOp compoundOps[] = {
    {Lexer_opKind("+="), "Add"},  {Lexer_opKind("-="), "Sub"},  {Lexer_opKind("*="), "Mul"},
    {Lexer_opKind("/="), "Div"},  {Lexer_opKind("%="), "Mod"},  {Lexer_opKind("<<="), "Shl"},
    {Lexer_opKind(">>="), "Shr"}, {Lexer_opKind("&="), "And"},  {Lexer_opKind("^="), "Xor"},
    {Lexer_opKind("|="), "Or_"},
};

const CompoundOp andAssign = {'&', "And"};

// The compound assignment at o; "&=" is no token of the tables but a "&"
// with a "=" right after it.
const CompoundOp *compoundOf(const CcTok &o, const char *end) {
  if (o.cls != CLS_OP) return nullptr;
  if (o.kind == '&' && o.p + 1 < end && o.p[1] == '=' && !(o.p + 2 < end && o.p[2] == '='))
    return &andAssign;
  for (const CompoundOp &k : compoundOps)
    if (k.kind == o.kind) return &k;
  return nullptr;
}

bool isQuestion(const CcTok &t) { return t.cls == CLS_BADOP && *t.p == '?'; }

// Operators of C that the compiler does not translate.
bool unsupported(Compiler *c, const CcTok &o) {
  if (o.cls == CLS_OP && (o.kind == '.' || o.kind == Lexer_opKind("->"))) {
    CcOut_fail(c, o.p, "structures are not supported: '%.*s' has nothing to act on", (int)o.len, o.p);
    return true;
  }
  if (CcOut_isPunct(o, '[')) {
    CcOut_fail(c, o.p, "arrays are not supported");
    return true;
  }
  return false;
}

// The value of a && b or a || b as C gives it (0 or 1), the right side
// read only when the left one does not decide. The left value is in v.
CcValue logical(Compiler *c, const CcTok &o, CcValue v) {
  CcOut_markNew(c);
  bool isAnd = o.kind == KIND_AND_AND;
  const char *t = v.name;
  if (!((v.flags & CC_BOOL) && (v.flags & CC_TEMP))) {
    const char *zero = zeroFor(c, v, o.p);
    t = zero ? result(c, o.p) : nullptr;
    if (!t) return none;
    CcOut_emit(c, "Cne(%s, %s, %s);\n", t, v.name, zero);
  }
  int32_t done = CcOut_newLabels(c, 1);
  CcOut_from(c, o.p);
  CcOut_emit(c, "Jne(%s, CInt:%d, Txt:LT%04d);\n", t, isAnd ? 1 : 0, (int)done);
  CcValue rhs = parseExpr(c, isAnd ? 11 : 12);
  if (!rhs.name) return none;
  const char *zero = zeroFor(c, rhs, o.p);
  if (!zero) return none;
  CcOut_from(c, o.p);
  CcOut_emit(c, "Cne(%s, %s, %s);\n", t, rhs.name, zero);
  CcOut_label(c, done);
  return CcValue{t, nullptr, CC_BOOL | CC_TEMP};
}

// c ? a : b with the condition in v: only the chosen side is evaluated.
CcValue conditional(Compiler *c, const CcTok &q, CcValue v) {
  CcOut_markNew(c);
  c->lexer->pos = q.p + 1;  // "?" is no token of the tables: step over it
  int32_t labels = CcOut_newLabels(c, 2);
  if (!CcExpr_jump(c, v, false, CcOut_labelName(c, labels))) return none;
  // The result's register is taken before either side's, so that an int
  // one keeps the number it always had; a double side takes its own.
  const char *t = result(c, q.p);
  if (!t) return none;
  CcValue a = parseExpr(c, COMPILER_STATEMENTS);
  if (!a.name) return none;
  if (a.type == CC_DOUBLE) {
    t = CcNames_newDoubleTemp(c, q.p);
    if (!t) return none;
  }
  int32_t aLine = Buf_len(*c->out);
  CcOut_emit(c, "Let(%s, %s);\n", t, a.name);
  int32_t aEnd = Buf_len(*c->out);
  CcTok colon = CcOut_next(c);
  if (!CcOut_isOp(colon, ':')) {
    CcOut_back(c, colon);
    CcOut_failAt(c, colon, "expected ':'");
    CcOut_report(c, DIAG_NOTE, q.p, "to match this '?'");
    return none;
  }
  CcOut_from(c, q.p);
  CcOut_jump(c, labels + 1);
  CcOut_label(c, labels);
  CcValue b = parseExpr(c, 14);
  if (!b.name) return none;
  int32_t type = a.type;
  if (a.type != CC_DOUBLE && b.type == CC_DOUBLE) {
    // The result is a double after all: the int side's line becomes its
    // conversion (one line for one line, so that the origins stay).
    t = CcNames_newDoubleTemp(c, q.p);
    if (!t) return none;
    Buf line = Buf_empty;
    if (a.flags & CC_CONST) Buf_printf(&line, "Let(%s, %s);\n", t, CcExpr_doubleWords(c, intConstValue(a.name)));
    else Buf_printf(&line, "Let(%s, %s);\n", t, a.name);
    Buf_splice(c->out, aLine, aEnd - aLine, line, Buf_len(line));
    Buf_free(&line);
    type = CC_DOUBLE;
  }
  CcOut_from(c, q.p);
  if (!CcExpr_assign(c, t, type, b, q.p)) return none;
  CcOut_label(c, labels + 1);
  CcValue r = CcValue{t, nullptr, CC_TEMP | (a.flags & b.flags & CC_BOOL)};
  r.type = type;
  return r;
}

CcValue operators(Compiler *c, int level, CcValue v) {
  for (;;) {
    if (CcOut_stopped(c)) return none;
    CcTok o = CcOut_next(c);
    if ((CcOut_isOp(o, KIND_INC) || CcOut_isOp(o, KIND_DEC)) && v.type == CC_DOUBLE) {
      assignable(c, v, o);
      CcValue one = doubleConst(c, 1.0, o.p);
      const char *t = one.name ? CcNames_newDoubleTemp(c, o.p) : nullptr;
      if (!t) return none;
      CcOut_emit(c, "Let(%s, %s); %s(%s, %s, %s);\n", t, v.name, o.kind == KIND_INC ? "Add" : "Sub",
                 v.name, v.name, one.name);
      storeBack(c, v);
      v = valueOf(t, CC_DOUBLE, CC_TEMP);  // the value before the change
      continue;
    }
    if (CcOut_isOp(o, KIND_INC) || CcOut_isOp(o, KIND_DEC)) {
      if (o.kind == KIND_DEC) CcOut_markNew(c);
      assignable(c, v, o);
      const char *t = result(c, o.p);
      if (!t) return none;
      CcOut_emit(c, "Let(%s, %s); %s(%s, %s, CInt:1);\n", t, v.name,
                 o.kind == KIND_INC ? "Add" : "Sub", v.name, v.name);
      storeBack(c, v);
      v = CcValue{t, nullptr, CC_TEMP};  // the value before the change
      continue;
    }
    if (CcOut_isOp(o, '=') && level >= COMPILER_ASSIGN) {
      assignable(c, v, o);
      CcValue rhs = parseExpr(c, COMPILER_ASSIGN);
      if (!rhs.name) return none;
      CcOut_from(c, o.p);
      if (!CcExpr_assign(c, v.name, v.type, rhs, o.p)) return none;
      storeBack(c, v);
      v.var = nullptr;  // an assignment's value is no variable
      v.flags &= CC_UNKNOWN;
      continue;
    }
    if (const CompoundOp *k = compoundOf(o, c->lexer->end)) {
      if (level < COMPILER_ASSIGN) {
        CcOut_back(c, o);
        return v;
      }
      if (k == &andAssign) c->lexer->pos = o.p + 2;
      CcOut_markNew(c);
      assignable(c, v, o);
      CcValue rhs = parseExpr(c, COMPILER_ASSIGN);
      if (!rhs.name) return none;
      CcOut_from(c, o.p);
      if (v.type == CC_DOUBLE || rhs.type == CC_DOUBLE) {
        const char *mac = k->macro;
        if (!(std::strcmp(mac, "Add") == 0 || std::strcmp(mac, "Sub") == 0 || std::strcmp(mac, "Mul") == 0 ||
              std::strcmp(mac, "Div") == 0)) {
          CcOut_report(c, DIAG_ERROR, o.p, "invalid operands to binary expression ('%s' and '%s')",
                       typeName(v), typeName(rhs));
        } else if (v.type == CC_DOUBLE) {
          CcValue y = CcExpr_toDouble(c, rhs, o.p);
          if (!y.name) return none;
          CcOut_emit(c, "%s(%s, %s, %s);\n", mac, v.name, v.name, y.name);
        } else {
          // An int variable: computed in double, then truncated back.
          const char *t = CcNames_newDoubleTemp(c, o.p);
          if (!t) return none;
          CcOut_emit(c, "Let(%s, %s);\n%s(%s, %s, %s);\nLet(%s, %s);\n", t, v.name, mac, t, t, rhs.name,
                     v.name, t);
        }
      } else {
        CcOut_emit(c, "%s(%s, %s, %s);\n", k->macro, v.name, v.name, rhs.name);
      }
      storeBack(c, v);
      v.var = nullptr;
      v.flags &= CC_UNKNOWN;
      continue;
    }
    if (isQuestion(o) && level >= 14) {
      v = conditional(c, o, v);
      if (!v.name) return none;
      continue;
    }
    if (CcOut_isPunct(o, ',') && level >= COMPILER_STATEMENTS) {
      // The comma operator: the left value is dropped.
      CcOut_markNew(c);
      CcExpr_drop(c, v);
      v = parseExpr(c, 16);
      if (!v.name) return none;
      continue;
    }
    if ((CcOut_isOp(o, KIND_AND_AND) && level >= 12) || (CcOut_isOp(o, KIND_OR_OR) && level >= 13)) {
      v = logical(c, o, v);
      if (!v.name) return none;
      continue;
    }
    const BinaryOp *op = o.cls == CLS_OP ? BinaryOp_find(o.kind) : nullptr;
    const OpMacro *m = op ? macroOf(op->kind) : nullptr;
    if (!m || level < op->precedence + 1) {
      CcOut_back(c, o);
      if (unsupported(c, o)) return none;
      return v;
    }
    CcValue rhs = parseExpr(c, op->precedence);
    if (!rhs.name) return none;
    if (v.type == CC_DOUBLE || rhs.type == CC_DOUBLE) {
      // The int side is converted; the operation is the double one.
      bool arithmetic = op->kind == '+' || op->kind == '-' || op->kind == '*' || op->kind == '/';
      if (!arithmetic && !m->comparison) {
        CcOut_report(c, DIAG_ERROR, o.p, "invalid operands to binary expression ('%s' and '%s')",
                     typeName(v), typeName(rhs));
        v = valueOf(v.name, CC_INT, CC_TEMP);
        continue;
      }
      CcValue x = CcExpr_toDouble(c, v, o.p);
      CcValue y = x.name ? CcExpr_toDouble(c, rhs, o.p) : none;
      const char *t = !y.name ? nullptr : m->comparison ? result(c, o.p) : CcNames_newDoubleTemp(c, o.p);
      if (!t) return none;
      CcOut_from(c, o.p);
      CcOut_emit(c, m->format, t, x.name, y.name);
      v = m->comparison ? valueOf(t, CC_INT, CC_TEMP | CC_BOOL) : valueOf(t, CC_DOUBLE, CC_TEMP);
      continue;
    }
    const char *t = result(c, o.p);
    if (!t) return none;
    CcValue r = {t, nullptr, CC_TEMP | (m->comparison ? CC_BOOL : 0)};
    if ((op->kind == KIND_EQ || op->kind == KIND_NE) && ((v.flags ^ rhs.flags) & CC_CONST) &&
        !((v.flags | rhs.flags) & CC_UNKNOWN)) {
      bool left = (v.flags & CC_CONST) != 0;
      r.equal = op->kind == KIND_EQ ? '=' : '!';
      r.reg = left ? rhs.name : v.name;
      r.number = left ? v.name : rhs.name;
      r.textMark = Buf_len(*c->out);
      r.originMark = Buf_len(*c->state->origins);
    }
    CcOut_emit(c, m->format, t, v.name, rhs.name);
    v = r;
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

// Conditions compiled as jumps. A condition whose top is a chain of || of
// chains of && jumps from each part straight to where the answer leads;
// anything else is computed as a value and tested once.

// What stands at the top of the condition from the lexer's position up to
// the token end (")" or ";") outside brackets.
struct CondShape {
  int32_t ors;   // || at the top
  bool logic;    // a && or || at the top
  bool other;    // an operator that binds less than || at the top
};

CondShape shapeOf(Compiler *c, char end) {
  CondShape sh = {0, false, false};
  CompilerState *s = c->state;
  const char *pos = c->lexer->pos;
  CcTok last = s->last, before = s->beforeLast;
  int32_t depth = 0;
  for (;;) {
    CcTok t = CcOut_next(c);
    if (CcOut_isEnd(t)) break;
    if (t.cls == CLS_BADOP) {
      if (depth == 0) sh.other = true;
      c->lexer->pos = t.p + 1;
      continue;
    }
    if (t.cls == CLS_PUNCT && (t.kind == '(' || t.kind == '[' || t.kind == '{')) depth++;
    else if (t.cls == CLS_PUNCT && (t.kind == ')' || t.kind == ']' || t.kind == '}')) {
      if (depth == 0) break;
      depth--;
    } else if (depth == 0) {
      if (CcOut_isPunct(t, end) || CcOut_isPunct(t, ';')) break;
      if (CcOut_isPunct(t, ',') || CcOut_isOp(t, '=') || compoundOf(t, c->lexer->end)) sh.other = true;
      if (CcOut_isOp(t, KIND_OR_OR)) sh.ors++, sh.logic = true;
      if (CcOut_isOp(t, KIND_AND_AND)) sh.logic = true;
    }
  }
  c->lexer->pos = pos;
  s->last = last;
  s->beforeLast = before;
  return sh;
}

// Whether the token after the bracketed group that starts at the lexer's
// position (its "(" not read yet) ends a part of a condition.
bool groupEndsPart(Compiler *c, char end) {
  CompilerState *s = c->state;
  const char *pos = c->lexer->pos;
  CcTok last = s->last, before = s->beforeLast;
  int32_t depth = 0;
  bool ends = false;
  for (;;) {
    CcTok t = CcOut_next(c);
    if (CcOut_isEnd(t)) break;
    if (t.cls == CLS_BADOP) {
      c->lexer->pos = t.p + 1;
      continue;
    }
    if (t.cls == CLS_PUNCT && (t.kind == '(' || t.kind == '[' || t.kind == '{')) depth++;
    if (t.cls == CLS_PUNCT && (t.kind == ')' || t.kind == ']' || t.kind == '}') && --depth <= 0) {
      CcTok n = CcOut_next(c);
      ends = CcOut_isOp(n, KIND_AND_AND) || CcOut_isOp(n, KIND_OR_OR) || CcOut_isPunct(n, end);
      break;
    }
  }
  c->lexer->pos = pos;
  s->last = last;
  s->beforeLast = before;
  return ends;
}

bool branchChain(Compiler *c, bool when, const char *label, char end);

// Where the jump of one part goes: to ifLast.label when the part is the
// last of its && chain, else to ifMore.label; an absent ifMore.label is a
// label still to be made (the chain's own), made here.
struct Target {
  bool when;
  const char *label;
};

// One part of a && chain; returns true when a && follows it.
bool part(Compiler *c, Target ifLast, Target *ifMore, char end, bool *ok) {
  auto moreLabel = [&]() {
    if (!ifMore->label) ifMore->label = CcOut_labelName(c, CcOut_newLabels(c, 1));
    return ifMore->label;
  };
  auto endsPart = [&](const CcTok &n) {
    return CcOut_isOp(n, KIND_AND_AND) || CcOut_isOp(n, KIND_OR_OR) || CcOut_isPunct(n, end);
  };
  CcTok t = CcOut_peek(c);
  bool negate = false;
  if (CcOut_isOp(t, '!')) {
    // !(...) or !x that makes the whole part: the jump goes the other way.
    const char *pos = c->lexer->pos;
    CcTok saved = c->state->last, before = c->state->beforeLast;
    CcOut_next(c);
    CcTok x = CcOut_peek(c);
    if (CcOut_isPunct(x, '(') && groupEndsPart(c, end)) {
      negate = true;
      t = x;
    } else if (x.cls == CLS_WORD && !CcNames_isNative(x.p, x.len)) {
      CcOut_next(c);
      bool whole = endsPart(CcOut_peek(c));
      c->lexer->pos = x.p;
      if (whole) negate = true, t = x;
    }
    if (!negate) {
      c->lexer->pos = pos;
      c->state->last = saved;
      c->state->beforeLast = before;
    }
  }
  bool more;
  if (CcOut_isPunct(t, '(') && groupEndsPart(c, end)) {
    // A bracketed condition that makes the whole part: its own chain.
    CcOut_next(c);
    const char *close = nullptr;
    {
      CompilerState *s = c->state;
      const char *pos = c->lexer->pos;
      CcTok last = s->last, before = s->beforeLast;
      int32_t depth = 0;
      for (;;) {
        CcTok k = CcOut_next(c);
        if (CcOut_isEnd(k)) break;
        if (k.cls == CLS_BADOP) { c->lexer->pos = k.p + 1; continue; }
        if (k.cls == CLS_PUNCT && (k.kind == '(' || k.kind == '[' || k.kind == '{')) depth++;
        if (k.cls == CLS_PUNCT && (k.kind == ')' || k.kind == ']' || k.kind == '}') && depth-- == 0) {
          close = c->lexer->pos;
          break;
        }
      }
      c->lexer->pos = pos;
      s->last = last;
      s->beforeLast = before;
    }
    // What follows the group decides where its jumps go.
    const char *saved = c->lexer->pos;
    c->lexer->pos = close;
    more = CcOut_isOp(CcOut_peek(c), KIND_AND_AND);
    c->lexer->pos = saved;
    Target to = more ? Target{ifMore->when, moreLabel()} : ifLast;
    if (!branchChain(c, negate ? !to.when : to.when, to.label, ')')) return *ok = false;
    if (!CcExpr_close(c, t.p)) return *ok = false;
  } else {
    CcValue v = parseExpr(c, 11);
    if (!v.name) return *ok = false;
    more = CcOut_isOp(CcOut_peek(c), KIND_AND_AND);
    Target to = more ? Target{ifMore->when, moreLabel()} : ifLast;
    if (!CcExpr_jump(c, v, negate ? !to.when : to.when, to.label)) return *ok = false;
  }
  if (more) CcOut_next(c);
  return more;
}

// A && chain: jumps to label when its truth is when.
bool andChain(Compiler *c, bool when, const char *label, char end) {
  bool ok = true;
  if (when) {
    // Every part but the last leaves the chain when it is false.
    Target skip = {false, nullptr};
    while (part(c, Target{true, label}, &skip, end, &ok)) {}
    if (ok && skip.label) CcOut_emit(c, "Lbl_T(%s);\n", skip.label);
  } else {
    Target same = {false, label};
    while (part(c, Target{false, label}, &same, end, &ok)) {}
  }
  return ok;
}

bool branchChain(Compiler *c, bool when, const char *label, char end) {
  CondShape sh = shapeOf(c, end);
  if (sh.logic) CcOut_markNew(c);
  if (sh.other) {
    CcValue v = parseExpr(c, COMPILER_STATEMENTS);
    return v.name && CcExpr_jump(c, v, when, label);
  }
  if (when) {
    for (int32_t i = 0; i <= sh.ors; i++) {
      if (!andChain(c, true, label, end)) return false;
      if (i < sh.ors) CcOut_next(c);  // the ||
    }
    return true;
  }
  // False leaves through the last part only; a true part before it skips
  // the rest.
  const char *taken = sh.ors > 0 ? CcOut_labelName(c, CcOut_newLabels(c, 1)) : nullptr;
  for (int32_t i = 0; i < sh.ors; i++) {
    if (!andChain(c, true, taken, end)) return false;
    CcOut_next(c);  // the ||
  }
  if (!andChain(c, false, label, end)) return false;
  if (taken) CcOut_emit(c, "Lbl_T(%s);\n", taken);
  return true;
}

}  // namespace

CcValue CcExpr_parse(Compiler *c, int level) { return parseExpr(c, level); }

void CcExpr_drop(Compiler *c, const CcValue &v) {
  if (v.usedMark >= 0 && v.usedMark < Buf_len(*c->out) && (*c->out)[v.usedMark] == '1')
    (*c->out)[v.usedMark] = '0';
}

bool CcExpr_close(Compiler *c, const char *open) {
  CcTok t = CcOut_next(c);
  if (CcOut_isPunct(t, ')')) return true;
  CcOut_back(c, t);
  CcOut_failAt(c, t, "expected ')'");
  CcOut_report(c, DIAG_NOTE, open, "to match this '('");
  return false;
}

bool CcExpr_jump(Compiler *c, const CcValue &v, bool when, const char *label) {
  if (v.type == CC_DOUBLE) {
    // A double is true when it is not 0.0 (a NaN is true).
    const char *zero = zeroFor(c, v, c->state->last.p);
    const char *t = zero ? CcNames_newTemp(c, c->state->last.p) : nullptr;
    if (!t) return false;
    CcOut_emit(c, "Cne(%s, %s, %s);\n", t, v.name, zero);
    return CcExpr_jump(c, valueOf(t, CC_INT, CC_TEMP | CC_BOOL), when, label);
  }
  // x == K tested for false, or x != K for true, is one Jne on x itself
  // when the comparison was the last thing emitted.
  if (v.equal && (v.equal == '=') != when) {
    Buf *out = c->out, *origins = c->state->origins;
    const char *line = *out + v.textMark;
    if (v.textMark < Buf_len(*out) && std::strncmp(line, v.equal == '=' ? "Ceq(" : "Cne(", 4) == 0 &&
        std::strchr(line, '\n') == Buf_end(*out) - 1) {
      Buf_truncate(out, v.textMark);
      Buf_truncate(origins, v.originMark);
      CcOut_emit(c, "Jne(%s, %s, Txt:%s);\n", v.reg, v.number, label);
      return true;
    }
  }
  if (v.flags & CC_CONST) {
    // A number decides at once: a jump that is always taken, or none.
    const char *digits = v.name + 5;  // after "CInt:"
    bool truth = digits[0] == '-' || Calc_readNumber(digits, digits + std::strlen(digits)) != 0;
    if (truth == when) CcOut_emit(c, "Jmp_T(%s);\n", label);
    return true;
  }
  if (when) {
    CcOut_emit(c, "Jne(%s, CInt:0, Txt:%s);\n", v.name, label);
  } else if (v.flags & CC_BOOL) {
    CcOut_emit(c, "Jne(%s, CInt:1, Txt:%s);\n", v.name, label);
  } else {
    const char *t = CcNames_newTemp(c, c->state->last.p);
    if (!t) return false;
    CcOut_emit(c, "Ceq(%s, %s, CInt:0);\n", t, v.name);
    CcOut_emit(c, "Jne(%s, CInt:0, Txt:%s);\n", t, label);
  }
  return true;
}

bool CcExpr_branch(Compiler *c, bool when, const char *label, char end) {
  return branchChain(c, when, label, end);
}

bool CcExpr_isChain(Compiler *c, char end) {
  CondShape sh = shapeOf(c, end);
  return sh.logic && !sh.other;
}

CcValue CcExpr_toDouble(Compiler *c, const CcValue &v, const char *at) {
  if (v.type == CC_DOUBLE || !v.name) return v;
  if (v.flags & CC_CONST) return doubleConst(c, intConstValue(v.name), at);
  const char *t = CcNames_newDoubleTemp(c, at);
  if (!t) return none;
  CcOut_from(c, at);
  CcOut_emit(c, "Let(%s, %s);\n", t, v.name);
  return valueOf(t, CC_DOUBLE, CC_TEMP);
}

CcValue CcExpr_toInt(Compiler *c, const CcValue &v, const char *at) {
  if (v.type != CC_DOUBLE || !v.name) return v;
  const char *t = CcNames_newTemp(c, at);
  if (!t) return none;
  CcOut_from(c, at);
  CcOut_emit(c, "Let(%s, %s);\n", t, v.name);
  return valueOf(t, CC_INT, CC_TEMP);
}

bool CcExpr_assign(Compiler *c, const char *dst, int32_t type, const CcValue &v, const char *at) {
  (void)at;
  if (type == CC_DOUBLE && v.type != CC_DOUBLE && (v.flags & CC_CONST)) {
    CcOut_emit(c, "Let(%s, %s);\n", dst, CcExpr_doubleWords(c, intConstValue(v.name)));
    return true;
  }
  if (type == CC_DOUBLE && (v.flags & CC_DCONST) && dropLoad(c, v)) {
    // A number just loaded into its temporary goes straight to dst.
    CcOut_emit(c, "Let(%s, %s);\n", dst, CcExpr_doubleWords(c, v.dvalue));
    return true;
  }
  // The header's Let converts between an int and a double register.
  CcOut_emit(c, "Let(%s, %s);\n", dst, v.name);
  return true;
}

const char *CcExpr_doubleWords(Compiler *c, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  int32_t words[2] = {(int32_t)(uint32_t)bits, (int32_t)(uint32_t)(bits >> 32)};
  char text[64];
  int n = 0;
  for (int i = 0; i < 2; i++) {
    // -2147483648 is written as an expression: the number alone would not
    // fit in an int.
    if (words[i] == INT32_MIN) n += std::snprintf(text + n, sizeof text - n, "%sCInt:-2147483647-1", i ? ", " : "");
    else n += std::snprintf(text + n, sizeof text - n, "%sCInt:%d", i ? ", " : "", (int)words[i]);
  }
  return CcOut_copy(c, "", text, n);
}

bool CcExpr_floating(Compiler *c, const CcTok &tok, double *value, bool *bad) {
  const char *p = tok.p, *end = c->state->end;
  auto digit = [&](const char *q) { return q < end && *q >= '0' && *q <= '9'; };
  auto hexDigit = [&](const char *q) { return q < end && isHex(*q); };
  bool hex = p + 1 < end && p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
  const char *q = hex ? p + 2 : p;
  bool floating = false, any = false;
  while (hex ? hexDigit(q) : digit(q)) q++, any = true;
  if (q < end && *q == '.') {
    floating = true;
    q++;
    while (hex ? hexDigit(q) : digit(q)) q++, any = true;
  }
  if (!any) return false;  // "." alone, or "0x"
  const char *exponent = q;
  if (q < end && (hex ? (*q == 'p' || *q == 'P') : (*q == 'e' || *q == 'E'))) {
    const char *r = q + 1;
    if (r < end && (*r == '+' || *r == '-')) r++;
    if (digit(r)) {
      while (digit(r)) r++;
      q = r;
      floating = true;
    } else if (!hex || floating) {
      floating = true;  // an exponent without digits
    }
  }
  if (!floating) return false;
  // The rest of the number as C reads it: a suffix, or bytes that make it
  // no number.
  const char *tail = q;
  while (tail < end && (isHex(*tail) || *tail == '.' || *tail == '_' || (*tail >= 'g' && *tail <= 'z') ||
                        (*tail >= 'G' && *tail <= 'Z') ||
                        ((*tail == '+' || *tail == '-') && (tail[-1] == 'e' || tail[-1] == 'E'))))
    tail++;
  c->lexer->pos = tail;
  c->state->last = CcTok{p, (int32_t)(tail - p), CLS_WORD, (uint8_t)*p};
  int len = (int)(tail - p);
  if (tail > q) {
    if (tail == q + 1 && (*q == 'f' || *q == 'F'))
      CcOut_fail(c, p, "float constants are not supported: write '%.*s' without 'f'", len - 1, p);
    else if (tail == q + 1 && (*q == 'l' || *q == 'L'))
      CcOut_fail(c, p, "long double constants are not supported: write '%.*s' without '%c'", len - 1, p, *q);
    else
      CcOut_fail(c, p, "invalid number '%.*s'", len, p);
    *bad = true;
    return false;
  }
  if (hex && exponent == q) {
    CcOut_fail(c, p, "hexadecimal floating constant requires an exponent: '%.*s'", len, p);
    *bad = true;
    return false;
  }
  double d = 0;
  const char *from = hex ? p + 2 : p;
  std::from_chars_result r = std::from_chars(from, q, d, hex ? std::chars_format::hex : std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large (an infinity) or too small (0 or a subnormal): strtod says
    // which.
    std::string text(p, q);
    d = std::strtod(text.c_str(), nullptr);
    if (std::isinf(d))
      CcOut_report(c, DIAG_WARNING, p, "floating constant exceeds the range of 'double': it reads as inf");
  }
  *value = d;
  return true;
}
