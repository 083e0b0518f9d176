// Diagnostics with a source line and a caret.
#include "base/diag.h"

#include <cstdarg>
#include <cstring>

namespace {

// Prints a message with its place, source line and caret, and counts errors and warnings in the
// caller's Diag. Diag_report only packs its arguments for Diag_vreport, which does the printing.
// Diag_sourceColumn and Diag_distance use no Diag; they compute a column or a word distance from
// the texts given.
const char *const kindNames[] = {"error", "warning", "note"};

int32_t lineLength(const char *text, int32_t len) {
  while (len > 0 && (text[len - 1] == '\n' || text[len - 1] == '\r')) len--;
  return len;
}

bool isWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

void Diag_init(Diag *d, FILE *stream) {
  d->stream = stream;
  d->errors = d->warnings = 0;
}

void Diag_vreport(Diag *d, DiagKind kind, const DiagPos *pos, const char *format, va_list ap) {
  FILE *f = d->stream ? d->stream : stderr;
  if (kind == DIAG_ERROR) d->errors++;
  if (kind == DIAG_WARNING) d->warnings++;
  std::fflush(stdout);  // what was printed before stays before the message
  if (pos && pos->name) {
    std::fprintf(f, "%.*s:", (int)pos->nameLen, pos->name);
    if (pos->line > 0) std::fprintf(f, "%d:", (int)pos->line);
    if (pos->line > 0 && pos->col > 0) std::fprintf(f, "%d:", (int)pos->col);
    std::fputc(' ', f);
  }
  // The kind is used as an index, so kindNames must keep the order of DiagKind.
  std::fprintf(f, "%s: ", kindNames[kind]);
  std::vfprintf(f, format, ap);
  std::fputc('\n', f);
  if (pos && pos->text && pos->line > 0) {
    int32_t n = lineLength(pos->text, pos->textLen);
    std::fprintf(f, "%.*s\n", (int)n, pos->text);
    if (pos->col > 0) {
      // Tabs are kept so the caret lines up however the line is shown.
      for (int32_t i = 0; i < pos->col - 1; i++) std::fputc(i < n && pos->text[i] == '\t' ? '\t' : ' ', f);
      std::fputs("^\n", f);
    }
  }
  std::fflush(f);
}

void Diag_report(Diag *d, DiagKind kind, const DiagPos *pos, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  Diag_vreport(d, kind, pos, format, ap);
  va_end(ap);
}

int32_t Diag_sourceColumn(const char *src, int32_t srcLen, const char *out, int32_t outLen,
                          int32_t outCol) {
  srcLen = lineLength(src, srcLen);
  outLen = lineLength(out, outLen);
  if (srcLen == outLen && std::memcmp(src, out, (size_t)srcLen) == 0) return outCol;
  int32_t first = 0;
  while (first < srcLen && (src[first] == ' ' || src[first] == '\t')) first++;
  int32_t at = outCol - 1;
  if (at < 0 || at >= outLen) return first + 1;
  int32_t end = at + 1;
  // The token runs from the given column to the end of the word, or is a single byte of another
  // kind. Column 5 of "x = foo;" gives "foo".
  if (isWordByte(out[at]))
    while (end < outLen && isWordByte(out[end])) end++;
  int32_t tokLen = end - at;
  for (int32_t i = 0; i + tokLen <= srcLen; i++) {
    if (std::memcmp(src + i, out + at, (size_t)tokLen) != 0) continue;
    // A word must match as a whole: looking for "i" in "int i" skips the first letter and returns
    // column 5.
    bool whole = !isWordByte(out[at]) ||
                 ((i == 0 || !isWordByte(src[i - 1])) &&
                  (i + tokLen == srcLen || !isWordByte(src[i + tokLen])));
    if (whole) return i + 1;
  }
  return first + 1;
}

int32_t Diag_distance(const char *a, int32_t aLen, const char *b, int32_t bLen, int32_t limit) {
  // The distance is at least the difference in length, so such pairs need no table. The row below
  // has 64 cells, enough for a b of 63 bytes.
  if (aLen - bLen > limit || bLen - aLen > limit || bLen > 63) return limit + 1;
  int32_t row[64];
  for (int32_t j = 0; j <= bLen; j++) row[j] = j;
  for (int32_t i = 1; i <= aLen; i++) {
    // One row serves the whole table: diag keeps the upper left value that the previous step
    // overwrote, and up the value above.
    int32_t diag = row[0], best = row[0] = i;
    for (int32_t j = 1; j <= bLen; j++) {
      int32_t up = row[j];
      int32_t v = diag + (a[i - 1] != b[j - 1]);
      if (up + 1 < v) v = up + 1;
      if (row[j - 1] + 1 < v) v = row[j - 1] + 1;
      row[j] = v;
      diag = up;
      if (v < best) best = v;
    }
    // Later rows can't fall below this row's minimum, so the result is already past limit.
    if (best > limit) return limit + 1;
  }
  return row[bLen] > limit ? limit + 1 : row[bLen];
}
