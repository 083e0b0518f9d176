// Diagnostics that point into a source: "FILE:LINE:COL: error: WHAT", the
// source line, and a caret under the column. The record counts what was
// reported, so the driver can end a run that met an error with status 1.
#pragma once
#include <cstdint>
#include <cstdio>

struct Diag {
  FILE *stream;  // where the messages go (standard error when absent)
  int32_t errors;
  int32_t warnings;
};

// A place in a source. name and text need not be zero-terminated; text is
// the whole source line (a trailing newline is ignored) or absent. line and
// col count from 1; col 0 leaves out the column and the caret, line 0 the
// line as well.
struct DiagPos {
  const char *name;
  int32_t nameLen;
  int32_t line;
  int32_t col;
  const char *text;
  int32_t textLen;
};

enum DiagKind { DIAG_ERROR, DIAG_WARNING, DIAG_NOTE };

void Diag_init(Diag *d, FILE *stream);
void Diag_report(Diag *d, DiagKind kind, const DiagPos *pos, const char *format, ...)
    __attribute__((format(printf, 4, 5)));
void Diag_vreport(Diag *d, DiagKind kind, const DiagPos *pos, const char *format, va_list ap);

// The column (from 1) in source line src of the text at column outCol of
// line out, its rewritten form: the same column when the two are equal,
// else the first place where the token at outCol occurs in src, else the
// first non-blank column of src.
int32_t Diag_sourceColumn(const char *src, int32_t srcLen, const char *out, int32_t outLen,
                          int32_t outCol);

// The edit distance of two words, stopping early once it passes limit
// (then limit + 1): for "did you mean" suggestions.
int32_t Diag_distance(const char *a, int32_t aLen, const char *b, int32_t bLen, int32_t limit);
