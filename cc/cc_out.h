// The compiler's private state and its lowest layer: reading tokens,
// knowing the line of a position, emitting text with the origin of every
// line, and reporting at a position of the user's source.
#pragma once
#include <cstdint>

#include "cc/compiler.h"

// A token as the compiler reads it: its start, length, class and kind (see
// Lexer). At the end of the text len is 0 and p is the end; at a byte that
// forms no operator (such as "?") len is 0 and p is that byte.
struct CcTok {
  const char *p;
  int32_t len;
  uint8_t cls;
  int32_t kind;
};

// The types of values: every value is an int or a double.
enum { CC_INT = 0, CC_DOUBLE = 1 };

struct CcVar {
  const char *name;  // in the text
  int32_t nameLen;
  const char *spelling;  // the name written in the compiled text (pool)
  int32_t reg;
  const char *declPos;
  int32_t global;  // a global variable: its element of array 0 (from 1); else 0
  // An array of ints: its element count (CC_ARRAY_PARAM for a parameter,
  // whose count only the caller's array knows), and the operand that names
  // it (its register, or "CInt:k" for a global array, array k of the
  // outermost frame).
  int32_t arraySize;
  const char *arrayOperand;
  // CC_DOUBLE: a double variable, in a double register (or, global, an
  // element of the globals' double array, named by arrayOperand), or an
  // array of doubles. An array's own register always holds an int.
  int32_t type;
};

// A function of the program, found by a first look at the whole text
// before the translation: its name, its parameter count, whether it has a
// body, its generated label, and where it is first declared.
struct CcFunc {
  const char *name;
  int32_t nameLen;
  int32_t params;
  // One byte per parameter (pool): 'i' an int, 'a' an array of ints, which
  // the caller passes by its number.
  const char *paramKinds;
  int32_t hasBody;
  int32_t isVoid;
  int32_t label;
  int32_t bodySeen;  // its body has been translated
  // An int function whose body may end without "return value;" (its last
  // statement is no such return, or it has a "return;"): every call tells
  // it in one more word whether its value is used, and its end checks it.
  int32_t mayFallOff;
  const char *declPos;
  int32_t isDouble;        // it returns a double
  const char *paramTypes;  // one byte per parameter: 'i' or 'd' (pool)
  int32_t library;         // a function of <math.h>, declared and not defined
};

// The element count of an array parameter: the array is the caller's.
enum { CC_ARRAY_PARAM = -1 };

// An array of an inner block: made once when its function (or the program
// without functions) starts, into a register above every variable and below
// every temporary of the function, and zeroed or given its values each time
// its declaration is reached.
struct CcInnerArray {
  const char *spelling;  // "orka_a<k>", defined as its register at the end
  int32_t size;
  const char *declPos;
  int32_t type;  // of its elements
};

struct CcGlobalInit {
  const char *p;  // the declaration
  int32_t array;  // 0 for the globals, or a global array's number
  int32_t element;
  const char *value;  // a CInt: constant (pool); for a double, its two words
  int32_t type;       // CC_DOUBLE: a double, stored with StD
};

struct CompilerState {
  const char *text, *end;  // the whole translated text
  const char *lineStart;   // start of line lineIndex, a cache for CcOut_lineOf
  int32_t lineIndex;
  int32_t origin;          // origin of the lines emitted now
  Buf *origins;            // the origins of *out
  CcTok last;              // the last token read that was not the end
  CcTok beforeLast;        // the one before, for CcOut_back
  Diag ownDiag;
  int32_t stopped;         // an error in the structure ended the translation
  int32_t noteOk;          // the last message was printed: a note may follow
  int32_t depth;           // nesting of expressions

  Buf vars;                // CcVar stack, innermost scope last
  int32_t scopeStart;      // first variable of the innermost scope
  Buf names;               // hash table of every name met (cc_names)
  int32_t nameCount;
  Buf gotos;               // goto targets to check at the end (CcTok each)
  int32_t nextReg;         // the lowest register no live variable holds
  int32_t counter;         // the register the next declaration line gets
  const char *afterQuirk;  // a for loop closed by a count meant for another
  int32_t endLabel;        // the label after the program, once a return needs it

  // Two ways of closing for loops. Every program is first translated the
  // way C reads it. A program that uses nothing beyond the older subset
  // (usedNew stays 0) and where that subset reads differently (quirky: a
  // for loop without braces whose body is a for loop with a block or a
  // Mul64Shr_RRRI) or would keep its registers (regsReused) is translated
  // again, legacy: for loops closed through pendingCloses, no register
  // taken again, and only the reports that belong to that way.
  int32_t legacy;
  int32_t usedNew, quirky, regsReused;
  // While the legacy translation runs nothing is printed: its errors are
  // counted here (the first translation then stands) and its warnings kept
  // in quirks (CcQuirk records) to be printed when it succeeds.
  int32_t quirksOnly;
  int32_t legacyErrors;
  Buf quirks;
  Buf lateUses;  // CcTok of each name used after its block ended

  // Functions. When the program has a function other than main, every
  // function (main too) is a routine with a frame of its own, called with
  // Call_T; the outermost frame only calls main and keeps its result.
  Buf funcs;            // CcFunc records
  int32_t hasFuncs;
  int32_t func;         // the function being translated, or -1
  int32_t funcEnd;      // its end label
  int32_t funcLocals;   // the local words its calls need
  int32_t entMark;      // where its Ent_III's local count is written in *out
  int32_t funcStart;    // where its text begins in *out
  int32_t noValueLabel;  // where "return;" goes in an int function that checks its end
  int32_t bareReturns;   // it has a "return;"
  int32_t funcParamWords;  // the caller's words its parameters take
  // Global variables are the elements 1, 2, ... of array 0, which the
  // outermost frame makes first (element 0 is main's result); their
  // constant initial values are stored just before main is called.
  int32_t globalCount;
  int32_t newMark;      // where the element count of array 0 is written in *out
  Buf globalInits;      // CcGlobalInit records
  Buf globalArrays;     // the element count of global array 1, 2, ... (int32 each)
  Buf globalArrayTypes; // CC_INT or CC_DOUBLE for each of them (int32 each)

  // Doubles. Double variables take double registers from 0 up, the double
  // temporaries of a statement come down from 254 (numbered with the int
  // ones), and a function that uses any gets a frame with double registers.
  int32_t nextDReg;     // the lowest double register no live variable holds
  int32_t dcounter;     // the double register the next declaration line gets
  int32_t funcDoubles;  // the function being translated uses double registers
  int32_t declType;     // the type of the declaration being read
  // The double global variables of a program with functions: elements
  // 0, 1, ... of one global double array, made with the others.
  int32_t doubleGlobals;     // its number (from 1), or 0 while there is none
  int32_t doubleGlobalCount;

  // The arrays of inner blocks of the function being translated (or of the
  // program without functions), made where arrayMark lies in *out once the
  // function is over; and the most registers its variables and the
  // temporaries of one statement took, which decide their registers.
  Buf innerArrays;      // CcInnerArray records
  int32_t innerArrayCount;  // arrays of inner blocks so far in the program
  int32_t arrayMark, arrayOriginMark;
  int32_t peakRegs, peakTemps;

};

// Reading. CcOut_next reads the next token; CcOut_back puts it back.
CcTok CcOut_next(Compiler *c);
void CcOut_back(Compiler *c, const CcTok &t);
CcTok CcOut_peek(Compiler *c);
inline bool CcOut_isPunct(const CcTok &t, char p) { return t.cls == CLS_PUNCT && t.kind == p; }
inline bool CcOut_isOp(const CcTok &t, int32_t kind) { return t.cls == CLS_OP && t.kind == kind; }
inline bool CcOut_isEnd(const CcTok &t) { return t.len == 0 && t.cls != CLS_BADOP; }
bool CcOut_isWord(const CcTok &t, const char *word);
bool CcOut_isIdentifier(const CcTok &t);

// The index of the text line that holds p.
int32_t CcOut_lineOf(Compiler *c, const char *p);
// Lines emitted from now on are said to come from the line of p.
inline void CcOut_from(Compiler *c, const char *p) { c->state->origin = CcOut_lineOf(c, p); }

// Appends formatted text to *c->out, one origin for every line it ends.
void CcOut_emit(Compiler *c, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Appends a text and its origins.
void CcOut_emitText(Compiler *c, Buf text, Buf origins);

// n generated labels LT<k> to LT<k+n-1>; returns k.
inline int32_t CcOut_newLabels(Compiler *c, int32_t n) {
  int32_t k = c->labelCount;
  c->labelCount += n;
  return k;
}
// The name of the generated label k ("LT" and at least four digits).
const char *CcOut_labelName(Compiler *c, int32_t k);
// Emits the line that defines the generated label k.
void CcOut_label(Compiler *c, int32_t k);
// Emits a jump to the generated label k.
void CcOut_jump(Compiler *c, int32_t k);

// A warning kept for later: where, and the text.
struct CcQuirk {
  const char *p;
  const char *text;  // in the pool
};

// Prints the kept warnings.
void CcOut_printQuirks(Compiler *c);

// Something the older subset does not have was translated.
inline void CcOut_markNew(Compiler *c) { c->state->usedNew = 1; }

// Reports at position p of the text. An error counts in c->errors; a
// structural one (CcOut_fail) also stops the translation. CcOut_quirk
// reports a warning of the legacy way of closing for loops.
void CcOut_report(Compiler *c, DiagKind kind, const char *p, const char *format, ...)
    __attribute__((format(printf, 4, 5)));
void CcOut_fail(Compiler *c, const char *p, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
void CcOut_quirk(Compiler *c, const char *p, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
// A structural error just after the last token read (a missing ";").
void CcOut_failAfterLast(Compiler *c, const char *format, ...) __attribute__((format(printf, 2, 3)));
// A structural error at token t, or just after the last token when t is
// the end of the text.
void CcOut_failAt(Compiler *c, const CcTok &t, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
inline bool CcOut_stopped(Compiler *c) { return c->state->stopped != 0; }

// A copy of text in the pool, with prefix in front.
const char *CcOut_copy(Compiler *c, const char *prefix, const char *text, int32_t len);
