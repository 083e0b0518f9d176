// The driver's state for one run: the top-level buffers, the shared lexer
// and the evaluator record that serves every mode.
#pragma once
#include <cstdint>

#include "base/buf.h"
#include "base/diag.h"
#include "lex/lexer.h"
#include "prepro/settings.h"
#include "vm/resolver.h"

struct DriverItemRun;
struct PreproLineMap;
enum PreproMode : int32_t;

struct Driver {
  int argc;
  char **argv;
  const char *spec;  // the "src:" word
  int dbg;           // the "dbg:" word
  Buf text, out, wrap;
  LexTables tables;        // built once, read by every lexer of the run
  LexTables cTables;       // the same with "?" an operator, for C sources
  PreproSettings prepro;   // the tables and the #include search folders
  Lexer lexer;
  VmCalc calc;
  VmHost vm;  // the VM's texts, png: state and graph window
  int32_t vmArgs[10];
  // Every mode reports through this one record; a run that met an error
  // ends with status 1 once everything has been printed.
  Diag diag;
  // The exit status of a run without errors: the value the clang mode's
  // program returned (its main's return value), 0 otherwise.
  int32_t status;
  DriverItemRun *items;  // the item loop that is running, if any
};

// Empties text, out and wrap and clears the evaluator's error flag: every
// mode starts from this state.
void Driver_resetMode(Driver *d);

// Preprocesses the "src:" source in the given output mode and appends the
// result to out (with map, the origin of each line too). A source that
// cannot be opened has been reported by the preprocessor; it makes the run
// fail.
void Driver_preprocessSource(Driver *d, PreproMode mode, Buf *out, PreproLineMap *map = nullptr);

void Driver_preproMode(Driver *d);
void Driver_calcMode(Driver *d);
void Driver_x86asmMode(Driver *d);
void Driver_clangMode(Driver *d);
