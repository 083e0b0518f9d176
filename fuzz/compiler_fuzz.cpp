// Fuzz target: the C compiler on arbitrary text, set up and torn down as
// the clang mode does it (label-define lines put in front of the output,
// the pool released afterwards). Its reports go to a sink nobody reads.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cc/compiler.h"
#include "fuzz_support.h"

struct Input {
  const uint8_t *data;
  size_t size;
};

static LexTables tables;
static Diag quiet;

static void body(void *p) {
  Input *in = (Input *)p;
  Buf text = Fuzz_exactBuf(in->data, in->size);
  Lexer lx;
  Lexer_init(&lx, &tables, text, text + in->size);
  Buf out = Buf_empty;
  Compiler c;
  Compiler_init(&c, &lx, &out);
  c.diag = &quiet;
  c.sourceName = "fuzz.c";
  Compiler_translate(&c, COMPILER_STATEMENTS);
  if (lx.pos < text || lx.pos > text + in->size) {
    std::fprintf(stderr, "check failed: the lexer left the text\n");
    std::abort();
  }
  Compiler_prependLabelDefs(&c);
  // Every compiled line has its origin.
  int32_t lines = 0;
  for (int32_t i = 0; i < Buf_len(out); i++) lines += out[i] == '\n';
  if (lines != Buf_len(c.lineOrigins) / 4) {
    std::fprintf(stderr, "check failed: %d lines but %d origins\n", (int)lines,
                 (int)(Buf_len(c.lineOrigins) / 4));
    std::abort();
  }
  Compiler_free(&c);
  Buf_terminate(&out);
  // Every emitted line is complete: the text is empty or ends with a newline.
  int32_t n = Buf_len(out);
  if (n > 0 && out[n - 1] != '\n') {
    std::fprintf(stderr, "check failed: output does not end with a newline\n");
    std::abort();
  }
  Buf_free(&out);
  Buf_free(&text);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  LexTables_init(&tables);
  Fuzz_isolate(true);
  Diag_init(&quiet, std::fopen("/dev/null", "w"));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 1 << 20) return -1;
  Input in = {data, size};
  Fuzz_run(body, &in);
  return 0;
}
