// The preprocessor's top level: the record of one run, the line loop that
// reads, joins, dispatches and rewrites lines, and the two output sinks.
#pragma once
#include <cstdint>
#include <cstdio>

#include "base/buf.h"
#include "lex/calc.h"
#include "lex/lexer.h"
#include "prepro/cond_stack.h"
#include "prepro/macro_table.h"
#include "prepro/source_files.h"

typedef int32_t (*Preprocessor_IncludeHook)(void *data, const char *text, const char *lineEnd,
                                            Preprocessor_SourceFiles *sources);
typedef void (*Preprocessor_Sink)(void *data, Buf *line, Preprocessor_SourceFiles *sources);

struct Preprocessor {
  Lexer lex;     // main cursor over the current line
  Lexer argLex;  // operands of defined forms and argument lists of calls
  Preprocessor_SourceFiles sources;
  MacroTable macros;
  MacroTable patterns;
  CondStack cond;
  Calc calc;       // evaluates #if and #elif conditions
  Buf counters;    // defEnum counters, signed 32-bit each
  Preprocessor_IncludeHook includeHook;
  Preprocessor_Sink sink;
  void *includeData;
  void *sinkData;
  bool fullRescan;  // from the settings
  // Counts the directives that defined or removed macros, so that what
  // depends on the macros can tell when they change.
  uint64_t defsVersion;
};

// The state of the output sinks for one run.
struct SinkState {
  Preprocessor_SourceFiles *sources;
  Buf *out;
  Buf lastName;     // name that the last full marker announced
  int32_t lastLine; // line number of the last emitted line
  PreproLineMap *map = nullptr;  // where each plain output line came from, if asked
  // When set, out is written here and emptied whenever it holds
  // PREPRO_FLUSH bytes or more, and at the end of the run.
  FILE *stream = nullptr;
};

enum { PREPRO_FLUSH = 1 << 20 };

enum { MAX_REWRITES = 64 };

// What a run writes: text with "#line" markers, or plain text whose
// leftover directive lines go to standard error. Any other value opens the
// source (reporting a failure) and reads nothing.
enum PreproMode : int32_t {
  PREPRO_OPEN_ONLY = 0,
  PREPRO_MARKED = 1,
  PREPRO_PLAIN = 2,
};


// Preprocesses spec and appends the result to out. With map given (plain
// mode), it is filled with the origin of every line appended. Returns what
// opening the main source gave: its length, or <= 0 when it was refused
// (and reported).
int32_t Preprocessor_run(const PreproSettings *settings, const char *spec, int32_t specLen,
                         PreproMode mode, Buf *out, PreproLineMap *map = nullptr);
// The same, writing the result to stream as it goes instead of keeping it:
// the run holds at most PREPRO_FLUSH bytes of it at a time, besides the
// line being rewritten.
int32_t Preprocessor_runTo(const PreproSettings *settings, const char *spec, int32_t specLen,
                           PreproMode mode, FILE *stream);
// The run reads with the settings' tables and searches their folders.
void Preprocessor_init(Preprocessor *P, const PreproSettings *settings);
void Preprocessor_free(Preprocessor *P);
void Preprocessor_processLines(Preprocessor *P);
bool Preprocessor_isDirective(const char *begin, const char *end);
void Preprocessor_sinkMarked(void *state, Buf *line, Preprocessor_SourceFiles *sources);
void Preprocessor_sinkPlain(void *state, Buf *line, Preprocessor_SourceFiles *sources);
