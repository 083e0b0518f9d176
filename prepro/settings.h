// What the caller of a preprocessing run gives it: the tokenizer tables and
// the folders searched for #include names. The record belongs to the caller
// (the driver builds one for the whole program) and must outlive every run
// that uses it; runs only read it.
#pragma once
#include <cstdint>

#include "base/buf.h"
#include "lex/lexer.h"

struct PreproSettings {
  const LexTables *tables;
  Buf searchDirs;  // the folder names one after another, each zero-terminated
  // Rewritten lines go back in front of the pending text and are read and
  // scanned again from their start, instead of being rescanned from where
  // the rewrite happened. Both ways give the same text; this one is the
  // line loop in its plainest form, kept to check the other against it.
  bool fullRescan;
  // The sources are C (the clang mode's first run): their comments are
  // blanked before any line is read, and an #include of a name in angle
  // brackets ending in .h (<stdio.h>) is looked for in the search folders
  // instead of being left in the text.
  bool cSource;
};

// No search folders, no full rescan; tables must stay valid while the
// record is used.
void PreproSettings_init(PreproSettings *s, const LexTables *tables);
void PreproSettings_free(PreproSettings *s);
// Adds a folder that is tried, in the order added, for a relative #include
// name that cannot be opened relative to the working directory.
void PreproSettings_addSearchDir(PreproSettings *s, const char *dir);
// The first search folder (with prev absent) or the one after prev; none
// after the last.
const char *PreproSettings_nextSearchDir(const PreproSettings *s, const char *prev);
