// Fuzz target: the virtual machine on arbitrary word programs, run bounded
// (at most 100,000 executed groups, no waiting natives), and the word loader
// on arbitrary text.
//
// The first byte picks the form of the rest:
// - even: a compact word encoding. Each byte below 0xF0 is a word of that
//   value (opcodes, register numbers, labels and counts are small); 0xF0 is
//   followed by four bytes of one raw little-endian word; 0xF1 to 0xFF are
//   the words -1 to -15.
// - odd: text, evaluated item by item into words as the clang mode loads
//   the preprocessed instruction text (string literals become text words,
//   native names native words), then run.
#include <cstdio>
#include <cstring>

#include "fuzz_support.h"
#include "lex/calc.h"
#include "vm/natives.h"
#include "vm/resolver.h"
#include "vm/vm.h"

enum { MAX_INSTRUCTIONS = 100000 };

struct Input {
  const uint8_t *data;
  size_t size;
};

static LexTables tables;

static void decodeCompact(const uint8_t *p, const uint8_t *end, Buf *words) {
  while (p < end) {
    uint8_t b = *p++;
    int32_t w;
    if (b < 0xF0) {
      w = b;
    } else if (b == 0xF0) {
      uint32_t u = 0;
      for (int i = 0; i < 4; i++) u |= (uint32_t)(p < end ? *p++ : 0) << (8 * i);
      w = (int32_t)u;
    } else {
      w = -(int32_t)(b - 0xF0);
    }
    *(int32_t *)Buf_push(words, 4) = w;
  }
}

// The clang mode's loader: ',' and ';' are skipped, a token of kind 0 ends
// the text, and an evaluation error ends it without storing the word.
static void loadWords(VmCalc *vc, const char *text, const char *end, Buf *words) {
  Lexer lx;
  Lexer_init(&lx, &tables, text, end);
  for (;;) {
    const char *tok = Lexer_next(&lx);
    if (lx.kind == ',' || lx.kind == ';') continue;
    if (lx.kind == 0) break;
    lx.pos = tok;
    vc->calc.error = 0;
    int32_t v = Calc_eval(&vc->calc, &lx, CALC_WHOLE);
    if (vc->calc.error) break;
    *(int32_t *)Buf_push(words, 4) = v;
  }
}

// Holds the window that every run draws into. It is opened once, before any
// run, so that no run owns it (a run abandoned through fatal releases what
// it allocated) and openWin in a run returns at once, as the second call of
// a process does.
static VmHost fuzzHost;

static void body(void *p) {
  Input *in = (Input *)p;
  Buf words = Buf_empty;
  Buf text = Buf_empty;
  VmHost host;
  VmHost_init(&host);
  host.window = fuzzHost.window;
  host.windowHeld = true;
  VmCalc vc;
  VmCalc_init(&vc, &host);
  if (in->size > 0 && (in->data[0] & 1)) {
    text = Fuzz_exactBuf(in->data + 1, in->size - 1);
    loadWords(&vc, text, text + in->size - 1, &words);
  } else if (in->size > 0) {
    decodeCompact(in->data + 1, in->data + in->size, &words);
  }
  int32_t args[10] = {0};
  int fault = 0;
  Vm_runBounded((const int32_t *)words, Buf_len(words) / 4, 10, args, MAX_INSTRUCTIONS, &fault,
                nullptr, &host);
  Buf_free(&words);
  if (text != Buf_empty) Buf_free(&text);
  Buf_free(&vc.calc.scratch);
  VmHost_release(&host);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  LexTables_init(&tables);
  Fuzz_isolate(true);
  int32_t size[2] = {64, 48};
  int fault = 0;
  VmHost_init(&fuzzHost);
  Vm_callNative(&fuzzHost, VM_OPEN_WIN, size, 2, true, &fault);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 1 << 20) return -1;
  Input in = {data, size};
  Fuzz_run(body, &in);
  return 0;
}
