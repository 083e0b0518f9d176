// Fuzz target: the byte assembler. The first byte picks what the rest is:
// - even: item text (LBL, DB, DW, DD, DB_L, DW_L, DD_L and anything else),
//   assembled directly by the two passes;
// - odd: an x86asm source, taken through the whole mode: label scan, the
//   wrapper with x86asm.h (found through the repository's headers/ folder),
//   the preprocessor and the two passes.
// Values are evaluated by the driver's evaluator record, word resolver
// included. The problems of the last pass are reported as the mode reports
// them (into /dev/null), the header asked about names included.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "asm/assembler.h"
#include "asm/report.h"
#include "fuzz_support.h"
#include "prepro/preprocessor.h"
#include "prepro/source_files.h"
#include "vm/natives.h"
#include "vm/resolver.h"

struct Input {
  const uint8_t *data;
  size_t size;
};

static int32_t lastByteCount;     // bytes assembled by the last run
static int32_t lastProblemCount;  // and its problems
static FILE *diagSink;            // where the reports go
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
  Buf names = Buf_empty;
  PreproLineMap map;
  PreproLineMap_init(&map);
  int32_t defLines = 0;
  if (whole) {
    Assembler_scanLabels(src, srcLen, &out, &names);
    for (const char *p = out; p < Buf_end(out); p++) defLines += *p == '\n';
    Buf_append(&wrap, wrapHead, (int64_t)sizeof wrapHead - 1);
    Buf_append(&wrap, out, Buf_len(out));
    Buf_append(&wrap, src, srcLen);
    Buf_terminate(&wrap);
    Preprocessor_run(&prepro, wrap, Buf_len(wrap), PREPRO_PLAIN, &text, &map);
    items = text;
    itemsLen = Buf_len(text);
  }
  Lexer lx;
  Lexer_init(&lx, &tables, nullptr, nullptr);
  Assembler as;
  Assembler_init(&as);
  Assembler_passes(&as, &lx, &vc.calc, items, itemsLen, &out);
  lastByteCount = Buf_len(out);
  lastProblemCount = Assembler_problemCount(&as);
  {
    Diag diag;
    Diag_init(&diag, diagSink);
    AsmReportInput rin = {};
    rin.text = items;
    rin.textLen = itemsLen;
    rin.map = &map;
    rin.labelNames = names;
    rin.labelNamesLen = Buf_len(names);
    rin.fileName = "in.asm";
    rin.fileNameLen = 6;
    rin.wrapSource = 0;
    rin.lineOffset = 2 + defLines;
    rin.defines = AsmReport_x86asmDefines;
    rin.definesData = &prepro;
    AsmReport_problems(&diag, &as, &rin);
  }
  Assembler_free(&as);
  PreproLineMap_free(&map);
  Buf_free(&names);
  Buf_free(&vc.calc.scratch);
  VmHost_release(&host);
  Buf_free4(&text, &out, &wrap, &src);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  LexTables_init(&tables);
  PreproSettings_init(&prepro, &tables);
  Fuzz_isolate(true);
  PreproSettings_addSearchDir(&prepro, ORKA_ROOT "/headers");
  diagSink = std::fopen("/dev/null", "w");
  // The harness must let a plain source through: the header found, no
  // fatal, one instruction of two bytes and no problem; and a wrong one
  // must be found wrong.
  static const uint8_t probe[] = "\x01" "add(eax, ebx)\n";
  Input in = {probe, sizeof probe - 1};
  if (Fuzz_run(body, &in) || lastByteCount != 2 || lastProblemCount != 0) {
    std::fprintf(stderr, "asm_fuzz: a plain source fails (%d bytes, %d problems; %s)\n",
                 (int)lastByteCount, (int)lastProblemCount, fuzzFatalMessage);
    std::abort();
  }
  // One wrong name, and one memory operand that only the header's checks
  // find wrong (a scale of 3).
  static const uint8_t wrong[] = "\x01" "add(eax, ebz)\n";
  static const uint8_t badScale[] = "\x01" "mov(eax, dword(ebx, ecx*3))\n";
  for (const uint8_t *w : {wrong, badScale}) {
    in = {w, std::strlen((const char *)w)};
    if (Fuzz_run(body, &in) || lastProblemCount != 1) {
      std::fprintf(stderr, "asm_fuzz: a wrong source passes (%s: %d problems)\n",
                   (const char *)w + 1, (int)lastProblemCount);
      std::abort();
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0 || size > 1 << 20) return -1;
  Input in = {data, size};
  Fuzz_run(body, &in);
  return 0;
}
