// Names in the compiler: variables in their scopes and registers, labels
// and the gotos that need them, the names the instruction header and the
// machine keep for themselves, and "did you mean" suggestions.
#pragma once
#include <cstdint>

#include "cc/cc_out.h"

void CcNames_init(Compiler *c);
void CcNames_free(Compiler *c);

// Declares a variable named by tok in the innermost scope and emits its
// define line (after a line that moves the header's register counter, when
// registers of ended scopes are taken again). Reports a bad, reserved or
// repeated name; returns the variable, or nullptr when the translation
// stopped. A CC_DOUBLE variable gets a double register (or, global, an
// element of the globals' double array).
CcVar *CcNames_declare(Compiler *c, const CcTok &tok, int32_t type = CC_INT);
// Declares an array that holds no register of its block: its operand is
// spelling, a name the caller defines (an array of an inner block, made when
// its function is entered). Reports like CcNames_declare.
CcVar *CcNames_declareNamed(Compiler *c, const CcTok &tok, const char *spelling);
// The visible variable named by tok, or nullptr (nothing is reported).
CcVar *CcNames_lookup(Compiler *c, const CcTok &tok);
// Reports tok, an identifier that names no visible variable.
void CcNames_undeclared(Compiler *c, const CcTok &tok, bool called);
// Reports the uses of names whose block had ended (kept by
// CcNames_undeclared while the older subset's reading might accept them).
void CcNames_reportLateUses(Compiler *c);

// A new innermost scope starts here: variables declared from now on belong
// to it, and a name declared again in it is a redefinition. Returns the
// scope it is nested in, for CcNames_closeScope.
int32_t CcNames_openScope(Compiler *c);
// Ends every scope opened since there were varsAtOpen variables, makes
// outerScope the innermost again and frees the registers from regsAtOpen.
void CcNames_closeScope(Compiler *c, int32_t varsAtOpen, int32_t outerScope, int32_t regsAtOpen);
inline int32_t CcNames_varCount(Compiler *c) {
  return Buf_len(c->state->vars) / (int32_t)sizeof(CcVar);
}

// A label defined at tok: reported when its name is bad or taken.
void CcNames_defineLabel(Compiler *c, const CcTok &tok);
// A goto to tok, checked against the labels when the translation ends.
void CcNames_useLabel(Compiler *c, const CcTok &tok);
void CcNames_checkLabels(Compiler *c);

// Why the name cannot be a variable or label, or nullptr when it can.
const char *CcNames_reserved(const char *p, int32_t len);
bool CcNames_isKeyword(const char *p, int32_t len);
// True for the names of the native functions.
bool CcNames_isNative(const char *p, int32_t len);
// The fixed-point function (Cos_RR, Sin_RR, Sqrt_RR) so named, as its
// instruction macro, or nullptr.
const char *CcNames_fixedFunction(const char *p, int32_t len);

// The function named by tok, or nullptr.
CcFunc *CcNames_function(Compiler *c, const CcTok &tok);

// One temporary more for the statement; reports when the registers run out.
const char *CcNames_newTemp(Compiler *c, const char *at);
// A double temporary ("Dbl:N"), numbered with the int ones.
const char *CcNames_newDoubleTemp(Compiler *c, const char *at);
// The header's name of the <math.h> function named by tok ("orka_Sqrt"),
// with its argument count, or nullptr when it is none of them.
const char *CcNames_mathFunction(const CcTok &tok, int32_t *args);
