// Fuzz target: the byte assembler. The first byte picks what the rest is:
// - even: item text (LBL, DB, DW, DD, DB_L, DW_L, DD_L and anything else),
//   assembled directly by the two passes;
// - odd: an x86asm source, taken through the whole mode: label scan, the
//   wrapper with x86asm.h (found through the repository's headers/ folder),
//   the preprocessor and the two passes.
// Values are evaluated by the driver's evaluator record, word resolver
// included.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "asm/assembler.h"
#include "fuzz_support.h"
#include "prepro/preprocessor.h"
#include "prepro/source_files.h"
#include "vm/natives.h"
#include "vm/resolver.h"

struct Input {
  const uint8_t *data;
  size_t size;
};

static int32_t lastByteCount;  // bytes assembled by the last run
static LexTables tables;
static PreproSettings prepro;  // the tables and the headers folder

static const char wrapHead[] = "imm<sys>:#include \"x86asm.h\"\ndefEnum(0, 2)\n";

static void body(void *p) {
  Input *in = (Input *)p;
  bool whole = in->data[0] & 1;
  Buf src = Fuzz_exactBuf(in->data + 1, in->size - 1);
  int32_t srcLen = (int32_t)in->size - 1;
  Buf text = Buf_empty, out = Buf_empty, wrap = Buf_empty;
  VmHost host;
  VmHost_init(&host);
  VmCalc vc;
  VmCalc_init(&vc, &host);
  const char *items = src;
  int32_t itemsLen = srcLen;
  if (whole) {
    Assembler_scanLabels(src, srcLen, &out);
    Buf_append(&wrap, wrapHead, (int64_t)sizeof wrapHead - 1);
    Buf_append(&wrap, out, Buf_len(out));
    Buf_append(&wrap, src, srcLen);
    Buf_terminate(&wrap);
    Preprocessor_run(&prepro, wrap, Buf_len(wrap), PREPRO_PLAIN, &text);
    items = text;
    itemsLen = Buf_len(text);
  }
  Lexer lx;
  Lexer_init(&lx, &tables, nullptr, nullptr);
  Assembler as;
  Assembler_init(&as);
  Assembler_passes(&as, &lx, &vc.calc, items, itemsLen, &out);
  lastByteCount = Buf_len(out);
  Buf_free(&vc.calc.scratch);
  VmHost_release(&host);
  Buf_free4(&text, &out, &wrap, &src);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  LexTables_init(&tables);
  PreproSettings_init(&prepro, &tables);
  Fuzz_isolate(true);
  PreproSettings_addSearchDir(&prepro, ORKA_ROOT "/headers");
  // The harness must let a plain source through: the header found, no
  // fatal, one instruction of two bytes.
  static const uint8_t probe[] = "\x01" "add(eax, ebx)\n";
  Input in = {probe, sizeof probe - 1};
  if (Fuzz_run(body, &in) || lastByteCount != 2) {
    std::fprintf(stderr, "asm_fuzz: a plain source fails (%d bytes; %s)\n", (int)lastByteCount,
                 fuzzFatalMessage);
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0 || size > 1 << 20) return -1;
  Input in = {data, size};
  Fuzz_run(body, &in);
  return 0;
}
