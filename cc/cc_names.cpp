// Variables, scopes, registers, labels and reserved names.
#include "cc/cc_names.h"

#include <cstdio>
#include <cstring>

#include "base/text.h"
#include "vm/native_names.h"

namespace {

// Everything the translation knows about one spelling: how many variables
// of that name were declared so far (each after the first gets a spelling
// of its own in the compiled text) and where a label of that name stands.
struct NameEntry {
  // Points at the spelling where it was first met, without copying it or ending it with a null, so
  // that text must outlive the table and len goes with every use of it.
  const char *name;  // in the text; nullptr for a free slot
  int32_t len;
  int32_t declCount;
  const char *varPos;    // the first declaration of a variable so named
  const char *labelPos;  // the label so named
  // Goes from 0 to 1 at the first undeclared use, then to 2 once a later declaration has been
  // pointed out; any nonzero value keeps the name from being reported again.
  int32_t reported;      // reported as undeclared already
};

uint32_t hashOf(const char *p, int32_t len) { return hashFnv1a(p, len); }

// Slots in the table, free ones included. It is 0 until entryOf makes the first table, so slotFor
// must not run before that.
int32_t capacityOf(Compiler *c) { return Buf_len(c->state->names) / (int32_t)sizeof(NameEntry); }

// Open addressing with linear probing: gives the slot that holds the name, or the free slot where
// it belongs. The mask works only while cap is a power of two, and the loop ends only because
// entryOf keeps at least half the slots free.
NameEntry *slotFor(NameEntry *table, int32_t cap, const char *p, int32_t len) {
  uint32_t i = hashOf(p, len) & (uint32_t)(cap - 1);
  for (;; i = (i + 1) & (uint32_t)(cap - 1)) {
    NameEntry *e = &table[i];
    if (!e->name || (e->len == len && std::memcmp(e->name, p, (size_t)len) == 0)) return e;
  }
}

// Finds the entry of a name or adds an empty one, so asking for a name also records it. A call can
// replace the table, which leaves entries obtained earlier dangling; fetch the entry again after
// another call.
NameEntry *entryOf(Compiler *c, const char *p, int32_t len) {
  CompilerState *s = c->state;
  int32_t cap = capacityOf(c);
  // Grows before the lookup, at half full. The first call makes 64 slots; with 32 names stored,
  // (32 + 1) * 2 = 66 exceeds 64 and the table doubles to 128. Each entry is placed anew because
  // its slot depends on the capacity.
  if ((s->nameCount + 1) * 2 > cap) {
    int32_t newCap = cap ? cap * 2 : 64;
    Buf grown = Buf_empty;
    Buf_zeroExtend(&grown, (int64_t)newCap * (int64_t)sizeof(NameEntry));
    NameEntry *old = (NameEntry *)s->names;
    for (int32_t i = 0; i < cap; i++)
      if (old[i].name) *slotFor((NameEntry *)grown, newCap, old[i].name, old[i].len) = old[i];
    Buf_free(&s->names);
    s->names = grown;
    cap = newCap;
  }
  NameEntry *e = slotFor((NameEntry *)s->names, cap, p, len);
  if (!e->name) {
    std::memset(e, 0, sizeof *e);
    e->name = p;
    e->len = len;
    s->nameCount++;
  }
  return e;
}

// The index is not checked. The pointer goes into the buffer itself, so an append to vars can
// invalidate it.
CcVar *varAt(Compiler *c, int32_t i) { return (CcVar *)c->state->vars + i; }

const char *const keywords[] = {
    "auto",     "break",  "case",     "char",   "const",    "continue", "default",  "do",
    "double",   "else",   "enum",     "extern", "float",    "for",      "goto",     "if",
    "inline",   "int",    "long",     "register", "restrict", "return", "short",    "signed",
    "sizeof",   "static", "struct",   "switch", "typedef",  "union",    "unsigned", "void",
    "volatile", "while",  "_Bool",    "_Complex", "_Imaginary",
};

const auto &nativeNames = Vm_nativeNames;

// Macros of the instruction header and the words its definitions use; the
// preprocessor's own forms and built-in macros, which the header's run
// would rewrite.
const char *const headerNames[] = {
    "Ent_III", "Lev_III", "Semi", "Lbl_T", "Jmp_T", "Jne", "Let", "Add", "Sub", "Mul", "Div",
    "Mod",     "And",     "Or_",  "Xor",   "Shl",   "Shr", "Clt", "Cle", "Cgt", "Cge", "Ceq",
    "Cne",     "Put",     "Mul64Shr_RRRI", "Cos_RR", "Sin_RR", "Sqrt_RR", "NewI", "NewD", "LdI", "LdD", "StI", "StD",
    "CallNativeV", "Int", "CInt", "Dbl", "Txt", "defRight", "defEnum",
    "defined", "definedx", "ifdef", "ifndef", "elifdef", "elifndef", "__FILE__", "__LINE__",
};

bool is(const char *p, int32_t len, const char *word) { return Text_wordIs(p, len, word); }

bool startsWith(const char *p, int32_t len, const char *prefix) {
  return Text_startsWith(p, p + len, prefix);
}


// The visible variable or native nearest to the name, for "did you mean".
const char *suggest(Compiler *c, const CcTok &tok, bool called, int32_t *outLen) {
  // Leaves outLen untouched, so the caller sets it beforehand.
  if (tok.len < 3) return nullptr;
  // The allowed distance grows with the name: 1 for 3 letters, (7 + 2) / 3 = 3 for 7. Starting
  // best one above the limit makes a candidate beyond it lose without a separate test.
  int32_t limit = (tok.len + 2) / 3, best = limit + 1;
  const char *found = nullptr;
  int32_t foundLen = 0;
  auto consider = [&](const char *p, int32_t len) {
    int32_t d = Diag_distance(tok.p, tok.len, p, len, limit);
    if (d < best) best = d, found = p, foundLen = len;
  };
  // Variables first: at the same distance the first one met wins.
  if (!called)
    for (int32_t i = CcNames_varCount(c) - 1; i >= 0; i--) consider(varAt(c, i)->name, varAt(c, i)->nameLen);
  // Natives and keywords are offered for calls and plain uses alike; coming after the variables,
  // they win only when strictly nearer.
  for (const char *n : nativeNames) consider(n, (int32_t)std::strlen(n));
  for (const char *k : keywords) consider(k, (int32_t)std::strlen(k));
  *outLen = foundLen;
  return found;
}

}  // namespace

// Overwrites the buffers without freeing them, so a state already in use has to go through
// CcNames_free first. The next register and the header's counter both start at 0, which lets the
// first declaration go without a defEnum line.
void CcNames_init(Compiler *c) {
  CompilerState *s = c->state;
  s->vars = s->names = s->gotos = Buf_empty;
  s->nameCount = 0;
  s->scopeStart = 0;
  s->nextReg = s->counter = 0;
  s->nextDReg = s->dcounter = 0;
}

void CcNames_free(Compiler *c) {
  CompilerState *s = c->state;
  Buf_free4(&s->vars, &s->names, &s->gotos, nullptr);
}

bool CcNames_isKeyword(const char *p, int32_t len) {
  for (const char *k : keywords)
    if (is(p, len, k)) return true;
  return false;
}

bool CcNames_isNative(const char *p, int32_t len) {
  for (const char *n : nativeNames)
    if (is(p, len, n)) return true;
  return false;
}

// Gives back the table's own string rather than p, so the result is null-terminated and stays
// valid for the whole run. The same names are in headerNames, so none of them can be declared.
const char *CcNames_fixedFunction(const char *p, int32_t len) {
  static const char *const names[] = {"Cos_RR", "Sin_RR", "Sqrt_RR"};
  for (const char *n : names)
    if (is(p, len, n)) return n;
  return nullptr;
}

// The result is the reason, worded to follow "'x' is reserved: " in a message, or nullptr when the
// name is free. The first rule that matches gives the reason.
const char *CcNames_reserved(const char *p, int32_t len) {
  if (CcNames_isKeyword(p, len)) return "it is a keyword";
  if (CcNames_isNative(p, len)) return "it names a native function";
  for (const char *n : headerNames)
    if (is(p, len, n)) return "the instruction header uses it";
  // Only "tmp" followed by nothing but digits is taken: tmp12 is refused, while tmp and tmp1x stay
  // usable.
  if (startsWith(p, len, "tmp") && len > 3) {
    bool digits = true;
    for (int32_t i = 3; i < len; i++) digits = digits && p[i] >= '0' && p[i] <= '9';
    if (digits) return "it names a temporary";
  }
  if (startsWith(p, len, "LT")) return "names beginning with LT are generated labels";
  if (startsWith(p, len, "orka_")) return "names beginning with orka_ belong to the instruction header";
  return nullptr;
}

namespace {

// Reports a name that cannot be a variable or a label; true when it can.
bool checkName(Compiler *c, const CcTok &tok) {
  // '@' must stay out of source names because declare builds the spellings of repeated names with
  // it; x@1 could otherwise mean two things.
  for (int32_t i = 0; i < tok.len; i++) {
    char ch = tok.p[i];
    if (ch == '$' || ch == '@' || ch == '`') {
      CcOut_report(c, DIAG_ERROR, tok.p + i, "'%c' cannot be part of a name", ch);
      return false;
    }
  }
  if (const char *why = CcNames_reserved(tok.p, tok.len)) {
    CcOut_report(c, DIAG_ERROR, tok.p, "'%.*s' is reserved: %s", (int)tok.len, tok.p, why);
    return false;
  }
  return true;
}

}  // namespace

// Variables and live temporaries share one budget, so the test is on their sum plus the one asked
// for. The caller must handle nullptr, which comes after the failure has been reported.
const char *CcNames_newTemp(Compiler *c, const char *at) {
  if (c->state->nextReg + c->tempCount + 1 > COMPILER_REGISTERS) {
    CcOut_fail(c, at, "out of registers: the variables and temporaries here need more than %d",
               COMPILER_REGISTERS);
    return nullptr;
  }
  return Compiler_newTemp(c);
}

namespace {
// Declared ahead because the two public functions below call it before its definition.
CcVar *declare(Compiler *c, const CcTok &tok, const char *named, int32_t type);
}

CcVar *CcNames_declare(Compiler *c, const CcTok &tok, int32_t type) { return declare(c, tok, nullptr, type); }

// For a variable whose value lives under a spelling the caller already has. It takes no register,
// and the pointer is kept as it is, so the spelling must live as long as the variable.
CcVar *CcNames_declareNamed(Compiler *c, const CcTok &tok, const char *spelling) {
  return declare(c, tok, spelling, CC_INT);
}

// Double temporaries are numbered downward from 254 by tempCount, while double variables count up
// from 0: with none live the name is Dbl:254, with one live Dbl:253. They raise the same tempCount
// that CcNames_newTemp tests, so they use up its budget too.
const char *CcNames_newDoubleTemp(Compiler *c, const char *at) {
  CompilerState *s = c->state;
  if (s->nextDReg + c->tempCount + 1 > COMPILER_REGISTERS) {
    CcOut_fail(c, at, "out of double registers: the variables and temporaries here need more than %d",
               COMPILER_REGISTERS);
    return nullptr;
  }
  char name[16];
  int n = std::snprintf(name, sizeof name, "Dbl:%d", 254 - (int)c->tempCount);
  c->tempCount++;
  s->funcDoubles = 1;
  CcOut_markNew(c);
  return CcOut_copy(c, "", name, n);
}

namespace {

struct MathFunction {
  const char *name, *macro;
  int32_t args;
};

const MathFunction mathFunctions[] = {
    {"fabs", "orka_Fabs", 1}, {"sqrt", "orka_Sqrt", 1}, {"exp", "orka_Exp", 1},
    {"log", "orka_Log", 1},   {"cos", "orka_Cos", 1},   {"sin", "orka_Sin", 1},
    {"tan", "orka_Tan", 1},   {"pow", "orka_Pow", 2},   {"floor", "orka_Floor", 1},
    {"ceil", "orka_Ceil", 1},
};

}  // namespace

// Writes args only when the name is found. The result is the macro to emit, not the name in the
// source.
const char *CcNames_mathFunction(const CcTok &tok, int32_t *args) {
  for (const MathFunction &m : mathFunctions)
    if (CcOut_isWord(tok, m.name)) {
      *args = m.args;
      return m.macro;
    }
  return nullptr;
}

namespace {

// Checks the name first, then picks where the variable lives: under a given spelling, in an array
// of globals, or in a register. Returns nullptr only when the token is no identifier or the
// registers run out; after the other errors the caller still gets a variable, so translation goes
// on and can find more errors.
CcVar *declare(Compiler *c, const CcTok &tok, const char *named, int32_t type) {
  CompilerState *s = c->state;
  if (!CcOut_isIdentifier(tok)) {
    CcOut_fail(c, tok.p, "expected a variable name");
    return nullptr;
  }
  // A reserved name is reported but still declared, which keeps its later uses from being reported
  // as undeclared.
  bool ok = checkName(c, tok);
  // Stops at scopeStart, so only the current scope counts as a redefinition; the same name in an
  // outer scope is shadowed.
  for (int32_t i = CcNames_varCount(c) - 1; i >= s->scopeStart; i--) {
    CcVar *v = varAt(c, i);
    if (v->nameLen == tok.len && std::memcmp(v->name, tok.p, (size_t)tok.len) == 0) {
      CcOut_report(c, DIAG_ERROR, tok.p, "redefinition of '%.*s'", (int)tok.len, tok.p);
      CcOut_report(c, DIAG_NOTE, v->declPos, "the first declaration is here");
      return v;
    }
  }
  NameEntry *e = entryOf(c, tok.p, tok.len);
  if (e->reported == 1) {
    // It was used before this declaration: say where it comes.
    CcOut_report(c, DIAG_NOTE, tok.p, "'%.*s' is declared here, after its use", (int)tok.len, tok.p);
    e->reported = 2;
  }
  if (ok && e->labelPos) {
    CcOut_report(c, DIAG_ERROR, tok.p, "'%.*s' is already the name of a label", (int)tok.len, tok.p);
    CcOut_report(c, DIAG_NOTE, e->labelPos, "the label is here");
  }
  bool dbl = type == CC_DOUBLE;
  // The int and double registers have separate counts, but each is added to the same number of
  // temporaries.
  if (!named && (dbl ? s->nextDReg : s->nextReg) + c->tempCount + 1 > COMPILER_REGISTERS) {
    CcOut_fail(c, tok.p, "out of %sregisters: the variables and temporaries here need more than %d",
               dbl ? "double " : "", COMPILER_REGISTERS);
    return nullptr;
  }
  CcVar v;
  v.name = tok.p;
  v.nameLen = tok.len;
  v.declPos = tok.p;
  // 0 means the variable is not an element of a globals' array; elements are counted from 1 to
  // keep 0 free for this.
  v.global = 0;
  v.arraySize = 0;
  v.arrayOperand = nullptr;
  v.type = type;
  if (dbl) CcOut_markNew(c);
  if (named) {
    CcOut_markNew(c);
    v.reg = -1;
    v.spelling = named;
    if (e->declCount == 0) e->varPos = tok.p;
    e->declCount++;
    Buf_append(&s->vars, &v, sizeof v);
    return varAt(c, CcNames_varCount(c) - 1);
  }
  if (s->hasFuncs && s->func < 0 && dbl) {
    // Outside the functions: an element of the globals' double array,
    // which is made with the global arrays.
    if (!s->doubleGlobals) {
      // Kept as the array's number, counted from 1, so that 0 can mean it does not exist yet. With
      // two global arrays present the buffer holds 8 bytes, 8 / 4 + 1 = 3: the operand is CInt:3
      // and the size sits at index 2.
      s->doubleGlobals = Buf_len(s->globalArrays) / 4 + 1;
      // The size starts at 0 and is raised by one with each double global, so the array's final
      // length is known only after the last of them.
      int32_t size = 0, kind = CC_DOUBLE;
      Buf_append(&s->globalArrays, &size, sizeof size);
      Buf_append(&s->globalArrayTypes, &kind, sizeof kind);
    }
    ((int32_t *)s->globalArrays)[s->doubleGlobals - 1] = ++s->doubleGlobalCount;
    char number[24];
    int len = std::snprintf(number, sizeof number, "%d", (int)s->doubleGlobals);
    v.arrayOperand = CcOut_copy(c, "CInt:", number, len);
    v.reg = -1;
    v.global = s->doubleGlobalCount;  // its element, from 1
    v.spelling = CcOut_copy(c, "", tok.p, tok.len);
    e->declCount++;
    Buf_append(&s->vars, &v, sizeof v);
    return varAt(c, CcNames_varCount(c) - 1);
  }
  if (s->hasFuncs && s->func < 0) {
    // Outside the functions: an element of array 0, no register.
    CcOut_markNew(c);
    v.reg = -1;
    v.global = ++s->globalCount;
    v.spelling = CcOut_copy(c, "", tok.p, tok.len);
    e->declCount++;
    Buf_append(&s->vars, &v, sizeof v);
    return varAt(c, CcNames_varCount(c) - 1);
  }
  v.reg = dbl ? s->nextDReg++ : s->nextReg++;
  // Closing a scope lowers nextReg, so the highest value has to be noted here.
  if (!dbl && s->nextReg > s->peakRegs) s->peakRegs = s->nextReg;
  if (dbl) s->funcDoubles = 1;
  if (e->declCount == 0) {
    v.spelling = CcOut_copy(c, "", tok.p, tok.len);
    e->varPos = tok.p;
  } else {
    // The header's run knows one macro per name: a name declared again
    // gets a spelling no C name can have.
    char suffix[16];
    // declCount does not go down when a scope closes, so no suffix comes twice for a name: x, then
    // x@1, then x@2.
    int n = std::snprintf(suffix, sizeof suffix, "@%d", (int)e->declCount);
    char *sp = (char *)Pool_alloc(&c->pool, (int64_t)tok.len + n + 1);
    std::memcpy(sp, tok.p, (size_t)tok.len);
    std::memcpy(sp + tok.len, suffix, (size_t)n + 1);
    v.spelling = sp;
  }
  if (e->declCount > 0) CcOut_markNew(c);
  e->declCount++;
  CcOut_from(c, tok.p);
  if (dbl) {
    // Counter 2 numbers the double registers.
    if (s->dcounter != v.reg) CcOut_emit(c, "defEnum(2, %d)\n", (int)v.reg);
    CcOut_emit(c, "#defineX %s  Dbl:defEnum(2)\n", v.spelling);
    // Mirrors what the header's counter will give next. After a scope that used registers 3 and 4
    // it is 5; the next double variable gets 3 again, and the mismatch makes a defEnum(2, 3) line
    // come first.
    s->dcounter = v.reg + 1;
    Buf_append(&s->vars, &v, sizeof v);
    return varAt(c, CcNames_varCount(c) - 1);
  }
  // The counter moves only by emitted lines, not when a scope closes, so a register handed out
  // again needs the counter set back before the #defineX that reads it.
  if (s->counter != v.reg) {
    s->regsReused = 1;
    CcOut_emit(c, "defEnum(0, %d)\n", (int)v.reg);
  }
  CcOut_emit(c, "#defineX %s  Int:defEnum(0)\n", v.spelling);
  s->counter = v.reg + 1;
  Buf_append(&s->vars, &v, sizeof v);
  return varAt(c, CcNames_varCount(c) - 1);
}

}  // namespace

CcFunc *CcNames_function(Compiler *c, const CcTok &tok) {
  int32_t n = Buf_len(c->state->funcs) / (int32_t)sizeof(CcFunc);
  for (int32_t i = 0; i < n; i++) {
    CcFunc *f = (CcFunc *)c->state->funcs + i;
    if (f->nameLen == tok.len && std::memcmp(f->name, tok.p, (size_t)tok.len) == 0) return f;
  }
  return nullptr;
}

// Searches from the newest declaration back, which is what makes an inner variable hide an outer
// one of the same name.
CcVar *CcNames_lookup(Compiler *c, const CcTok &tok) {
  for (int32_t i = CcNames_varCount(c) - 1; i >= 0; i--) {
    CcVar *v = varAt(c, i);
    if (v->nameLen == tok.len && std::memcmp(v->name, tok.p, (size_t)tok.len) == 0) return v;
  }
  return nullptr;
}

// Reports a name once in the whole program, however often it is used. The flag is set before the
// late-use case as well, so only the first such use is queued.
void CcNames_undeclared(Compiler *c, const CcTok &tok, bool called) {
  NameEntry *e = entryOf(c, tok.p, tok.len);
  if (e->reported) return;
  e->reported = 1;
  if (!called && e->declCount > 0 && !c->state->legacy) {
    // Declared in a block that has ended. The older subset has no blocks
    // and still knows the name: if the program is one of its programs,
    // its reading decides; else this is reported at the end.
    Buf_append(&c->state->lateUses, &tok, sizeof tok);
    c->state->quirky = 1;
    return;
  }
  int32_t len = 0;
  const char *near = suggest(c, tok, called, &len);
  const char *what = called ? "call to undeclared function" : "use of undeclared identifier";
  if (near)
    CcOut_report(c, DIAG_ERROR, tok.p, "%s '%.*s'; did you mean '%.*s'?", what, (int)tok.len, tok.p,
                 (int)len, near);
  else
    CcOut_report(c, DIAG_ERROR, tok.p, "%s '%.*s'", what, (int)tok.len, tok.p);
}

// Returns the outer scope's start, which the caller hands back to CcNames_closeScope along with
// the variable count and nextReg it noted at opening.
int32_t CcNames_openScope(Compiler *c) {
  int32_t outer = c->state->scopeStart;
  c->state->scopeStart = CcNames_varCount(c);
  return outer;
}

// Undoes CcNames_openScope; scopes must close in the reverse order of opening. The variables are
// cut off first because the count of double registers is worked out from those that remain. In the
// older subset only scopeStart changes, so registers stay taken too.
void CcNames_closeScope(Compiler *c, int32_t varsAtOpen, int32_t outerScope, int32_t regsAtOpen) {
  CompilerState *s = c->state;
  // The older subset's names stay known to the end of the program.
  if (!s->legacy) Buf_setLen(&s->vars, (int64_t)varsAtOpen * (int64_t)sizeof(CcVar));
  s->scopeStart = outerScope;
  if (!s->legacy) s->nextReg = regsAtOpen;  // the scope's registers are free again
  if (!s->legacy) {
    // The double registers of the scope too: the variables left hold the
    // lowest ones.
    s->nextDReg = 0;
    // If the remaining doubles hold registers 0 and 1, the next free one is 2. Globals have
    // register -1 and so do not raise it.
    for (int32_t i = 0; i < CcNames_varCount(c); i++) {
      CcVar *v = varAt(c, i);
      if (v->type == CC_DOUBLE && !v->arraySize && v->reg >= s->nextDReg) s->nextDReg = v->reg + 1;
    }
  }
}

// Reports the uses that CcNames_undeclared put off, then empties the list, so a second call
// reports nothing. The note points at the first declaration of the name, even if several blocks
// declared it.
void CcNames_reportLateUses(Compiler *c) {
  CompilerState *s = c->state;
  int32_t n = Buf_len(s->lateUses) / (int32_t)sizeof(CcTok);
  for (int32_t i = 0; i < n; i++) {
    CcTok t = ((CcTok *)s->lateUses)[i];
    NameEntry *e = entryOf(c, t.p, t.len);
    CcOut_report(c, DIAG_ERROR, t.p, "use of undeclared identifier '%.*s'", (int)t.len, t.p);
    CcOut_report(c, DIAG_NOTE, e->varPos, "'%.*s' was declared in a block that has ended",
                 (int)t.len, t.p);
  }
  Buf_truncate(&s->lateUses, 0);
}

// Labels share one table with variables and have no scopes, so a clash is found in either order:
// here when the variable came first, in declare when the label did. varPos outlasts the variable's
// block, so the name stays taken afterwards.
void CcNames_defineLabel(Compiler *c, const CcTok &tok) {
  if (!checkName(c, tok)) return;
  NameEntry *e = entryOf(c, tok.p, tok.len);
  if (e->labelPos) {
    CcOut_report(c, DIAG_ERROR, tok.p, "redefinition of label '%.*s'", (int)tok.len, tok.p);
    CcOut_report(c, DIAG_NOTE, e->labelPos, "the first definition is here");
    return;
  }
  // Set before the clash is tested, so a goto to this label is not reported as undeclared on top
  // of it.
  e->labelPos = tok.p;
  if (e->varPos) {
    CcOut_report(c, DIAG_ERROR, tok.p, "'%.*s' is already the name of a variable", (int)tok.len, tok.p);
    CcOut_report(c, DIAG_NOTE, e->varPos, "the variable is declared here");
  }
}

// A goto may come before its label, so the use is only queued here and judged in
// CcNames_checkLabels.
void CcNames_useLabel(Compiler *c, const CcTok &tok) { Buf_append(&c->state->gotos, &tok, sizeof tok); }

// Must run after the last label has been defined, or forward jumps would be reported. Each goto to
// an absent label gets its own error, without the once-per-name rule of identifiers.
void CcNames_checkLabels(Compiler *c) {
  CompilerState *s = c->state;
  int32_t n = Buf_len(s->gotos) / (int32_t)sizeof(CcTok);
  for (int32_t i = 0; i < n; i++) {
    CcTok t = ((CcTok *)s->gotos)[i];
    NameEntry *e = entryOf(c, t.p, t.len);
    if (e->labelPos) continue;
    // The nearest label, for "did you mean".
    int32_t limit = (t.len + 2) / 3, best = limit + 1;
    const NameEntry *near = nullptr;
    // Read anew for each goto, after entryOf, since that call may have added the name and moved
    // the table.
    NameEntry *table = (NameEntry *)s->names;
    // Walks all slots, free ones included, so between equally near labels the lower slot wins, not
    // the earlier label. Names under 3 letters skip the search.
    for (int32_t k = 0, cap = capacityOf(c); k < cap && t.len >= 3; k++) {
      if (!table[k].name || !table[k].labelPos) continue;
      int32_t d = Diag_distance(t.p, t.len, table[k].name, table[k].len, limit);
      if (d < best) best = d, near = &table[k];
    }
    if (near)
      CcOut_report(c, DIAG_ERROR, t.p, "use of undeclared label '%.*s'; did you mean '%.*s'?",
                   (int)t.len, t.p, (int)near->len, near->name);
    else
      CcOut_report(c, DIAG_ERROR, t.p, "use of undeclared label '%.*s'", (int)t.len, t.p);
  }
}
