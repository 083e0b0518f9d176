// The C compiler of the clang mode: translates preprocessed C text into
// lines of instruction-macro calls (Let, Add, Lbl_T, Jne, ...) that the
// instruction macro header turns into VM words.
//
// It checks what it translates: a construct it cannot translate, a name it
// does not know, a register budget it would overrun is reported as
// "FILE:LINE:COL: error: WHAT" with the source line and a caret, and the
// caller must not run the text then. After an error in the structure of the
// source (a missing ";", ")" or "}", a token that begins no statement) the
// translation stops; after an error about a name (undeclared, declared
// twice, reserved) it goes on, so that one run reports several of them.
#pragma once
#include <cstdint>

#include "base/buf.h"
#include "base/diag.h"
#include "lex/lexer.h"
#include "prepro/line_map.h"

// One open construct: a loop, an if or else, a block or main's body. For
// loops use the generated labels label (body
// start), label+1 (step), label+2 (condition test) and label+3 (exit); their
// condition and step are translated into condText and stepText and emitted
// when the loop closes, after the body.
struct Compiler_Loop {
  int32_t type;   // COMPILER_FOR, ...
  int32_t label;
  Buf condText;   // for loops: emitted when the loop closes
  Buf stepText;
  Buf condOrigins;  // the lineOrigins of condText and stepText
  Buf stepOrigins;
  int32_t block;         // 1: the body is a { } block, closed by its "}"
  const char *open;      // the keyword or "{" that opened it, for messages
  int32_t varsAtOpen;    // variables visible before it opened
  int32_t outerScope;    // the enclosing scope's first variable
  int32_t regsAtOpen;    // the lowest free register before it opened
  int32_t savedPending;  // pendingCloses around it (all but for loops)
  int32_t flags;         // COMPILER_BROKEN, ...
  int32_t endLabel;      // if and else: the end of their if-else chain, or -1
};

enum {
  COMPILER_FOR = 0,  // the type of a for loop
  // Flags of a loop record: a break or a continue jumps to its exit or
  // condition label (which is then emitted), its condition is always true.
  COMPILER_BROKEN = 1,
  COMPILER_CONTINUED = 2,
  COMPILER_ALWAYS = 4,
  COMPILER_ELSE_IF = 8,  // an else whose statement is an if
};

struct CompilerState;

struct Compiler {
  Lexer *lexer;
  Buf pool;           // owns every name the compiler makes
  Buf *out;           // where text goes; a loop buffer while its header is read
  Buf loops;          // stack of Compiler_Loop records, innermost last
  Buf labelDefs;      // one define line per user label
  int32_t tempCount;
  int32_t labelCount;
  int32_t pendingCloses;
  // For every line of the compiled text, one int32: the index (from 0) of
  // the line of the translated text whose statement produced it. The
  // caller that puts labelDefs in front of the text puts one -1 in front of
  // these for each of its lines (Compiler_prependLabelDefs does both), so
  // that entry i always describes line i of the text it runs.
  Buf lineOrigins;
  // Where positions are reported: the line map of the preprocessing run
  // that made the text (then names, lines and source lines are the user's),
  // or, when absent, the text itself under the name sourceName.
  const PreproLineMap *map;
  const char *sourceName;
  Diag *diag;      // receives the messages; absent: a record of its own on stderr
  int32_t errors;  // errors reported by this translation
  CompilerState *state;
};

enum {
  COMPILER_STATEMENTS = 99,  // statement level: the whole program
  COMPILER_CLAUSE = 98,      // one for-header clause or call argument
  COMPILER_ASSIGN = 15,      // right side of "="
  COMPILER_UNARY = 1,        // operand of a unary operator
  COMPILER_MAX_DEPTH = 2000, // deeper nesting is an error
  COMPILER_REGISTERS = 255,  // integer registers for variables and temporaries
};

// Prepares a translation that reads from lexer (already pointed at the
// whole text) and appends to *out.
void Compiler_init(Compiler *c, Lexer *lexer, Buf *out);
// Releases the pool, the loop stack (with the texts of loops left open),
// labelDefs, lineOrigins and the private state.
void Compiler_free(Compiler *c);

// At statement level, translates the whole text and returns nullptr. At a
// lower level, translates one expression taking the operators that bind
// tighter than the level, and returns its name (owned by the pool, or the
// text "tmp0" after a native call), or nullptr after an error.
const char *Compiler_translate(Compiler *c, int level);
// A fresh temporary name "tmp<n>", copied into the pool.
const char *Compiler_newTemp(Compiler *c);
// Puts labelDefs in front of *out and as many -1 in front of lineOrigins.
void Compiler_prependLabelDefs(Compiler *c);
