// Edits of the line being rewritten.
#include "prepro/line_edit.h"

#include "base/alloc.h"

void Preprocessor_checkLineLength(int64_t len) {
  if (len > PREPRO_MAX_LINE) fatal("Preprocessor: line too long after expansion (limit 64 MiB)");
}

void Preprocessor_replace(Buf *line, int64_t at, int64_t count, const char *bytes, int64_t n) {
  // Checked before the splice, in 64 bits and net of the removed bytes: replacing 4 of 10 bytes by
  // 7 gives 13.
  Preprocessor_checkLineLength((int64_t)Buf_len(*line) - count + n);
  Buf_splice(line, at, count, bytes, n);
  Buf_terminate(line);
}
