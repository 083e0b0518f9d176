// Edits of the line being rewritten. Every rewrite of a line goes through
// Preprocessor_replace, which bounds the length a line may reach, and the
// built-in forms and the expansion step recognise the forms written as a
// word directly followed by "(" in one way.
#pragma once
#include <cstdint>

#include "base/buf.h"
#include "base/text.h"

// No rewrite may make a line longer than this.
enum { PREPRO_MAX_LINE = 64 << 20 };

// Stops the program when a line would grow beyond PREPRO_MAX_LINE.
void Preprocessor_checkLineLength(int64_t len);
// Replaces count bytes at offset at of the line by n bytes (absent when n
// is 0; they must not lie in the line); the line stays zero-terminated.
void Preprocessor_replace(Buf *line, int64_t at, int64_t count, const char *bytes, int64_t n);

// A replaced range that ran to the end of the line stops before the line's
// newline, so that the rewritten line keeps its end.
inline const char *Preprocessor_keepNewline(const char *stop, const char *lineStart,
                                            const char *lineEnd) {
  if (stop >= lineEnd && lineEnd > lineStart && lineEnd[-1] == '\n') return lineEnd - 1;
  return stop;
}

// Whether the word token of len bytes at tok, directly followed by "(",
// spells form, which ends with that "(" (as "defRight(" does). end is the
// end of the line.
inline bool Preprocessor_isListForm(const char *tok, int32_t len, const char *end,
                                    Text_Spelling form) {
  return len + 1 == form.len && Text_startsWith(tok, end, form);
}
