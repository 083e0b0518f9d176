// Where each line of a preprocessing run's output came from: the name and
// line number that the line loop saw (after any #line), and the physical
// line of the source text that was being read, so a later stage can report
// a position in the user's source and show the line itself.
#pragma once
#include <cstdint>

#include "base/buf.h"

struct PreproLineMap {
  Buf lines;    // PreproLineMap_Line for each line of the output, in order
  Buf sources;  // PreproLineMap_Source for each source (or #line name) seen
  Buf store;    // the sources' names and texts
};

struct PreproLineMap_Line {
  int32_t source;    // index into sources
  int32_t line;      // the line number reported for it
  int32_t physLine;  // its line in the source's text, from 1
  int32_t cut;       // 1 when the rewrite budget ended it, maybe before it was done
};

struct PreproLineMap_Source {
  int32_t name, nameLen;  // offsets into store
  int32_t text, textLen;
};

// A looked-up position: pointers into the map, valid while it lives.
struct PreproLinePos {
  const char *name;
  int32_t nameLen;
  int32_t line;
  const char *text;  // the physical source line, without its newline
  int32_t textLen;
  int32_t cut;  // as in PreproLineMap_Line
};

void PreproLineMap_init(PreproLineMap *m);
void PreproLineMap_free(PreproLineMap *m);
void PreproLineMap_clear(PreproLineMap *m);
inline int32_t PreproLineMap_count(const PreproLineMap *m) {
  return Buf_len(m->lines) / (int32_t)sizeof(PreproLineMap_Line);
}
// Registers a source (its name and whole text); returns its index.
int32_t PreproLineMap_addSource(PreproLineMap *m, const char *name, int32_t nameLen,
                                const char *text, int32_t textLen);
// Index of a source with the text of source but another name (#line).
int32_t PreproLineMap_rename(PreproLineMap *m, int32_t source, const char *name, int32_t nameLen);
void PreproLineMap_addLine(PreproLineMap *m, int32_t source, int32_t line, int32_t physLine,
                           int32_t cut = 0);
// Output line i (from 0). Lines past the end take the last line's place;
// an empty map gives an empty position.
PreproLinePos PreproLineMap_at(const PreproLineMap *m, int32_t i);
