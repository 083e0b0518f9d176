// Fuzz target: the clang pipeline from end to end on an arbitrary source:
// preprocess it, compile it, wrap the result with the instruction macro
// header and the frame bracket, preprocess that, load the words and run
// them on the virtual machine, bounded (no waiting natives, at most 100,000
// executed groups). The header is found through the search directory of the
// repository's headers/ folder, as the program finds the one beside it.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cc/compiler.h"
#include "fuzz_support.h"
#include "prepro/preprocessor.h"
#include "vm/natives.h"
#include "vm/resolver.h"
#include "vm/vm.h"

enum { MAX_INSTRUCTIONS = 100000 };

static int32_t lastWordCount;  // words loaded by the last run
static Diag quiet;             // the compiler's reports go nowhere
static LexTables tables;
static LexTables cTables;      // the source's: "?" is an operator, as the clang mode has it
static PreproSettings prepro;  // the tables and the headers folder

struct Input {
  const uint8_t *data;
  size_t size;
};

// Holds the window that every run draws into (opened once, before any run).
static VmHost fuzzHost;

static void body(void *p) {
  Input *in = (Input *)p;
  static uint8_t bytes[7 + (1 << 20)];
  std::memcpy(bytes, "imm<f>:", 7);
  std::memcpy(bytes + 7, in->data, in->size);
  Buf spec = Fuzz_exactBuf(bytes, 7 + in->size);
  Buf text = Buf_empty, out = Buf_empty, wrap = Buf_empty;
  PreproLineMap map;
  PreproLineMap_init(&map);
  // The source is C, as in the clang mode: comments blanked, orka's
  // <name.h> headers, "?" an operator.
  prepro.tables = &cTables;
  prepro.cSource = true;
  Preprocessor_run(&prepro, spec, Buf_len(spec), PREPRO_PLAIN, &text, &map);
  prepro.tables = &tables;
  prepro.cSource = false;

  Lexer lx;
  Lexer_init(&lx, &tables, text, Buf_end(text));
  Compiler c;
  Compiler_init(&c, &lx, &out);
  c.map = &map;
  c.diag = &quiet;
  Compiler_translate(&c, COMPILER_STATEMENTS);
  Compiler_prependLabelDefs(&c);
  bool refused = c.errors > 0;
  Compiler_free(&c);
  PreproLineMap_free(&map);
  Buf_terminate(&out);
  lastWordCount = 0;
  if (refused) {  // the clang mode runs nothing then
    Buf_free4(&text, &out, &wrap, &spec);
    return;
  }

  Buf_printf(&wrap,
             "imm<sys>:#include \"orka-clang-v0.h\"\nEnt_III(256,256,0);\n%s\nLev_III(256,256,0);\n",
             out);
  Buf_setLen(&text, 0);
  Preprocessor_run(&prepro, wrap, -1, PREPRO_PLAIN, &text);

  VmHost host;
  VmHost_init(&host);
  host.window = fuzzHost.window;  // see LLVMFuzzerInitialize
  host.windowHeld = true;
  VmCalc vc;
  VmCalc_init(&vc, &host);
  Buf_setLen(&out, 0);
  Lexer_set(&lx, text, Buf_end(text));
  for (;;) {
    const char *tok = Lexer_next(&lx);
    if (lx.kind == ',' || lx.kind == ';') continue;
    if (lx.kind == 0) break;
    lx.pos = tok;
    int32_t w = Calc_eval(&vc.calc, &lx, CALC_WHOLE);
    if (vc.calc.error) break;
    Buf_append(&out, &w, sizeof w);
  }
  lastWordCount = Buf_len(out) / 4;
  int32_t args[10] = {0};
  int fault = 0;
  Vm_runBounded((const int32_t *)out, Buf_len(out) / 4, 10, args, MAX_INSTRUCTIONS, &fault,
                nullptr, &host);

  Buf_free(&vc.calc.scratch);
  VmHost_release(&host);
  Buf_free4(&text, &out, &wrap, &spec);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  Fuzz_isolate(true);
  Diag_init(&quiet, std::fopen("/dev/null", "w"));
  LexTables_init(&tables);
  cTables = tables;
  LexTables_addOperator(&cTables, "?");
  PreproSettings_init(&prepro, &tables);
  PreproSettings_addSearchDir(&prepro, ORKA_ROOT "/headers");
  int32_t size[2] = {64, 48};  // see vm_fuzz.cpp: no run owns the window
  int fault = 0;
  VmHost_init(&fuzzHost);
  Vm_callNative(&fuzzHost, VM_OPEN_WIN, size, 2, true, &fault);
  // The harness must let a plain program through: the header found, no
  // fatal, Ent, Let and Lev loaded (16 words).
  static const uint8_t probe[] = "int x; x = 1;";
  Input in = {probe, sizeof probe - 1};
  if (Fuzz_run(body, &in) || lastWordCount != 16) {
    std::fprintf(stderr, "clang_fuzz: a plain program fails (%d words; %s)\n", (int)lastWordCount,
                 fuzzFatalMessage);
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 1 << 20) return -1;
  Input in = {data, size};
  Fuzz_run(body, &in);
  return 0;
}
