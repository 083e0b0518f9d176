// Fuzz target: the tokenizer, the argument splitter, escape decoding and the
// expression evaluator on arbitrary text. The text is walked the way the
// calculator mode walks it, once with hooks that decline and once with the
// driver's word resolver, and the cursor's invariants are checked on the way.
#include <cstdio>
#include <cstdlib>

#include "fuzz_support.h"
#include "lex/arg_list.h"
#include "lex/calc.h"
#include "vm/resolver.h"

#define CHECK(cond)                                              \
  do {                                                           \
    if (!(cond)) {                                               \
      std::fprintf(stderr, "check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
      std::abort();                                              \
    }                                                            \
  } while (0)

namespace {

struct Input {
  const uint8_t *data;
  size_t size;
};

enum { MAX_INPUT = 1 << 20 };

LexTables tables;

void walkTokens(const char *text, const char *end) {
  Lexer lx;
  Lexer_init(&lx, &tables, text, end);
  for (;;) {
    const char *before = lx.pos;
    const char *tok = Lexer_next(&lx);
    CHECK(tok >= before && tok <= end);
    CHECK(lx.pos >= tok && lx.pos <= end);
    CHECK(lx.len >= 0 && tok + lx.len <= end);
    if (lx.len == 0) break;
  }
}

// The calculator mode's item loop; every evaluation that keeps the error
// flag clear must consume at least one token, or the loop would never end.
void calcLoop(Calc *calc, const char *text, const char *end) {
  Lexer lx;
  Lexer_init(&lx, &tables, text, end);
  for (;;) {
    const char *tok = Lexer_next(&lx);
    if (lx.kind == ',' || lx.kind == ';') continue;
    if (lx.kind == 0) break;
    lx.pos = tok;
    calc->error = 0;
    Calc_eval(calc, &lx, CALC_WHOLE);
    CHECK(calc->depth == 0);
    CHECK(lx.pos >= text && lx.pos <= end);
    if (calc->error) break;
    CHECK(lx.pos > tok);
  }
}

void body(void *p) {
  Input *in = (Input *)p;
  Buf text = Fuzz_exactBuf(in->data, in->size);
  const char *end = text + in->size;
  walkTokens(text, end);

  Calc plain;
  Calc_init(&plain);
  calcLoop(&plain, text, end);
  Buf_free(&plain.scratch);

  VmHost host;
  VmHost_init(&host);
  VmCalc vc;
  VmCalc_init(&vc, &host);
  calcLoop(&vc.calc, text, end);
  Buf_free(&vc.calc.scratch);
  VmHost_release(&host);

  // The splitter from the start of the text, as if an opening bracket stood
  // just before it; every item must lie inside the text.
  Buf args = Buf_empty;
  Lexer lx;
  Lexer_init(&lx, &tables, text, end);
  const char *stop = Lexer_splitArgs(&lx, &args);
  CHECK(stop >= text && stop <= end);
  for (int32_t i = 0; i < ArgList_count(args); i++) {
    ArgList_Item *it = ArgList_items(args) + i;
    CHECK(it->start >= text && it->len >= 0 && it->start + it->len <= end);
  }
  Buf_free(&args);

  // Escape decoding never grows the text.
  Buf copy = Buf_empty;
  Buf_append(&copy, text, (int64_t)in->size);
  unescapeText(&copy);
  CHECK(Buf_len(copy) <= (int32_t)in->size);
  CHECK(copy[Buf_len(copy)] == 0);
  Buf_free(&copy);
  Buf_free(&text);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  LexTables_init(&tables);
  Fuzz_isolate(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > MAX_INPUT) return -1;
  Input in = {data, size};
  Fuzz_run(body, &in);
  return 0;
}
