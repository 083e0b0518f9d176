// malloc_/realloc_ stop the program through fatal when memory runs out, so
// no caller ever checks for an absent block.
#include "base/alloc.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void *malloc_(int64_t sz) {
  void *p = sz >= 0 && sz <= INT32_MAX ? std::malloc(sz ? (size_t)sz : 1) : nullptr;
  if (!p) fatal("malloc_: out of memory: sz=%d", (int)sz);
  return p;
}

void *realloc_(void *block, int64_t sz0, int64_t sz1) {
  (void)sz0;
  void *p = sz1 >= 0 && sz1 <= INT32_MAX ? std::realloc(block, sz1 ? (size_t)sz1 : 1) : nullptr;
  if (!p) fatal("realloc_: out of memory: sz1=%d", (int)sz1);
  return p;
}

void fatal(const char *format, ...) {
  std::fflush(stdout);
  va_list ap;
  va_start(ap, format);
  std::vfprintf(stderr, format, ap);
  va_end(ap);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::exit(1);
}
