// The C-subset compiler: translates preprocessed C-subset text into lines of
// instruction-macro calls (Let, Add, Lbl_T, Jne, ...) that the instruction
// macro header turns into VM words. It never evaluates and never reports:
// input it does not understand ends the translation, keeping what was
// emitted before.
#pragma once
#include <cstdint>

#include "base/buf.h"
#include "lex/lexer.h"

// One open for loop. The loop uses the generated labels label (body start),
// label+1 (step), label+2 (condition test) and label+3 (exit).
struct Loop {
  int32_t type;   // 0: for loop, the only type made
  int32_t label;
  Buf condText;   // emitted when the loop closes
  Buf stepText;
};

struct Compiler {
  Lexer *lexer;
  Buf pool;           // owns every name the compiler makes
  Buf *out;           // where text goes; a loop buffer while its header is read
  Buf loops;          // stack of Loop records, innermost last
  Buf labelDefs;      // one define line per user label
  int32_t tempCount;
  int32_t labelCount;
  int32_t pendingCloses;
  // Guards that keep bad input from looping or overflowing the stack: the
  // nesting depth of Compiler_translate, and a flag that, once set, makes
  // every level return at once so the translation ends.
  int32_t depth;
  int32_t stopped;
};

enum {
  COMPILER_STATEMENTS = 99,  // statement level
  COMPILER_CLAUSE = 98,      // one for-header clause or call argument
  COMPILER_ASSIGN = 15,      // right side of "="
  COMPILER_UNARY = 1,        // operand of unary "-"
  COMPILER_MAX_DEPTH = 2000, // deeper nesting ends the translation
};

// Prepares a translation that reads from lexer and appends to *out.
void Compiler_init(Compiler *c, Lexer *lexer, Buf *out);
// Releases the pool, the loop stack (with the texts of loops left open) and
// labelDefs.
void Compiler_free(Compiler *c);

// Translates at the given level and returns the result's name (owned by the
// pool, or the text "tmp0" after a native call), or nullptr for none.
const char *Compiler_translate(Compiler *c, int level);
// A fresh temporary name "tmp<n>", copied into the pool.
const char *Compiler_newTemp(Compiler *c);
