// Where the words of a program came from, so that a fault can name the
// source line: ranges of consecutive words that share a source name and
// line, in increasing word order (one range for a run of groups from one
// line, so a program of a million words from a thousand lines takes a
// thousand ranges).
#pragma once
#include <cstdint>

#include "base/buf.h"

struct VmSourceMap {
  Buf ranges;  // VmSourceMap_Range, by increasing firstWord
  Buf names;   // the source names, one after the other
};

struct VmSourceMap_Range {
  int32_t firstWord;  // the range runs to the next range's first word
  int32_t name;       // offset into names; -1: these words have no source
  int32_t nameLen;
  int32_t line;
};

void VmSourceMap_init(VmSourceMap *m);
void VmSourceMap_free(VmSourceMap *m);
// The words from firstWord on (up to the next range) come from name:line;
// a null name: they come from no source line. firstWord must not be below
// the last range's; a range that changes nothing is not added.
void VmSourceMap_add(VmSourceMap *m, int32_t firstWord, const char *name, int32_t nameLen,
                     int32_t line);
// The source of a word: true with its name and line, false when the word
// lies before every range or in one without a source.
bool VmSourceMap_find(const VmSourceMap *m, int32_t word, const char **name, int32_t *nameLen,
                      int32_t *line);
