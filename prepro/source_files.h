// The stack of open sources the preprocessor reads lines from, with the
// pending text of rewritten lines that is read before any source, plus the
// whole-file loaders shared with the assembler mode.
#pragma once
#include <cstdint>

#include "base/buf.h"
#include "lex/lexer.h"
#include "prepro/line_map.h"
#include "prepro/settings.h"

struct SourceFile {
  Buf text;         // the whole text
  Buf name;         // name for line markers and __FILE__
  int32_t line;     // number of the last line read (0 before the first)
  const char *pos;  // read position in text
  int32_t physLine; // lines read from text, whatever #line says
  int32_t mapSource;  // its index in the line map, or -1
};

struct Preprocessor_SourceFiles {
  Buf pending;             // rewritten lines, read before any source
  Buf stack;               // SourceFile pointers, the top last
  const char *pendingPos;  // read position in pending
  // Name and line of the last source, kept when a read removes it and
  // leaves the stack empty, so that a line joined across its end still
  // knows where it came from.
  Buf endedName;
  int32_t endedLine;
  int32_t opened;  // sources pushed in this run
  // Where the output lines come from, when the caller asked (else absent).
  PreproLineMap *map;
  int32_t endedSource, endedPhysLine;
  // The folders of these settings are searched for #include names (none
  // when absent).
  const PreproSettings *settings;
  // Set by the line loop while it hands on a line whose rewrite budget is
  // spent, for the line map.
  int32_t lineCut;
};

// Include nesting beyond this many levels is refused, and so is any source
// after this many in one run: a file that includes itself twice would
// otherwise open 2^200 files before the nesting bound stops it.
enum { SOURCES_MAX_NESTING = 200, SOURCES_MAX_OPENED = 10000 };

void Preprocessor_SourceFiles_init(Preprocessor_SourceFiles *s);
void Preprocessor_SourceFiles_free(Preprocessor_SourceFiles *s);

int32_t SourceFile_open(SourceFile *sf, const char *spec, int32_t count);
void SourceFile_free(SourceFile *sf);
// Flag bits of Preprocessor_SourceFiles_addFile.
enum {
  SOURCES_REPORT = 0x1,  // a source that is refused is reported on standard error
};
int32_t Preprocessor_SourceFiles_addFile(Preprocessor_SourceFiles *s, const char *spec,
                                         int32_t count, int flags);
SourceFile *Preprocessor_SourceFiles_top(Preprocessor_SourceFiles *s);
inline int32_t Preprocessor_SourceFiles_depth(const Preprocessor_SourceFiles *s) {
  return Buf_len(s->stack) / (int32_t)sizeof(SourceFile *);
}
// Name and line number of the current source: the top, or the last one
// removed when the stack is empty.
int32_t Preprocessor_SourceFiles_current(Preprocessor_SourceFiles *s, const char **name,
                                         int32_t *nameLen);
// The line map's source index and the physical line of the current line.
int32_t Preprocessor_SourceFiles_where(Preprocessor_SourceFiles *s, int32_t *physLine);
void Preprocessor_SourceFiles_readLine(Preprocessor_SourceFiles *s, Buf *line);
// Puts len bytes of text (which must not lie in the pending text) in front
// of the unread pending text, so they are read next.
void Preprocessor_SourceFiles_pushBack(Preprocessor_SourceFiles *s, const char *text,
                                       int32_t len);
// Whether pending text is left to read before the sources.
inline bool Preprocessor_SourceFiles_hasPending(const Preprocessor_SourceFiles *s) {
  return s->pendingPos < Buf_end(s->pending);
}
int32_t Preprocessor_SourceFiles_include(void *data, const char *text, const char *lineEnd,
                                         Preprocessor_SourceFiles *s);
void Preprocessor_SourceFiles_setLine(Preprocessor_SourceFiles *s, Lexer *lex);

const char *cutLine(Buf *line, const char *from, const char *end);
int32_t stripCR(Buf *buf);
int32_t Buf_readFile(Buf *buf, const char *path);

// Flag bits of loadText.
enum {
  LOAD_INLINE = 0x1,
  LOAD_STRIP_CR = 0x2,
  LOAD_KEEP_INLINE = 0x4,
  LOAD_DECODE_FILE = 0x8,
  LOAD_KEEP_STORAGE = 0x10,
  LOAD_DECODE = 0x100,
};
void loadText(Buf *buf, const char *spec, int flags);
