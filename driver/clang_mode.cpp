// The clang mode: compiles the C source into instruction-macro text, turns
// that text into words through the instruction macro header, and runs the
// word program on the virtual machine. A source the compiler reports an
// error in is not run.
#include <cstdio>

#include "cc/compiler.h"
#include "driver/driver.h"
#include "driver/items.h"
#include "prepro/line_map.h"
#include "prepro/preprocessor.h"
#include "vm/vm.h"

// Compiles text into out, the user labels' define lines first, and keeps
// for each line of out the text line it came from (-1 for the define lines
// of labels). Returns false when the compiler reported an error.
static bool Driver_compile(Driver *d, const PreproLineMap *map, Buf *origins) {
  Lexer_set(&d->lexer, d->text, Buf_end(d->text));
  Compiler c;
  Compiler_init(&c, &d->lexer, &d->out);
  c.map = map;
  c.diag = &d->diag;
  Compiler_translate(&c, COMPILER_STATEMENTS);
  Compiler_prependLabelDefs(&c);
  bool ok = c.errors == 0;
  *origins = c.lineOrigins;
  c.lineOrigins = Buf_empty;
  Compiler_free(&c);
  Buf_terminate(&d->out);
  return ok;
}

// Appends one item's value to out as a word (and prints it with dbg:).
static void Driver_storeWord(void *data, int32_t w) {
  Driver *d = (Driver *)data;
  Buf_append(&d->out, &w, sizeof w);
  if (d->dbg) std::printf("%d ", w);
}

// Evaluates every item of text into one word of out.
static void Driver_loadWords(Driver *d) {
  DriverItems items = {d, Driver_storeWord, nullptr, nullptr};
  Driver_evalItems(d, d->text, Buf_end(d->text), &items);
}

void Driver_clangMode(Driver *d) {
  PreproLineMap map;
  PreproLineMap_init(&map);
  Buf origins = Buf_empty;
  Driver_preprocessSource(d, PREPRO_PLAIN, &d->text, &map);
  if (!Driver_compile(d, &map, &origins)) {
    Buf_free(&origins);
    PreproLineMap_free(&map);
    return;
  }
  if (d->dbg) {
    std::fwrite(d->out, 1, (size_t)Buf_len(d->out), stdout);
    std::fputc('\n', stdout);
  }
  Buf_printf(&d->wrap,
             "imm<sys>:#include \"orka-clang-v0.h\"\nEnt_III(256,256,0);\n%s\nLev_III(256,256,0);\n",
             d->out);
  Buf_setLen(&d->text, 0);
  Preprocessor_run(&d->prepro, d->wrap, -1, PREPRO_PLAIN, &d->text);
  if (d->dbg) {
    std::fwrite(d->text, 1, (size_t)Buf_len(d->text), stdout);
    std::fputc('\n', stdout);
  }
  Buf_setLen(&d->out, 0);
  Driver_loadWords(d);
  if (d->dbg) std::printf("\n\n");
  std::fflush(stdout);
  Vm_run((const int32_t *)d->out, Buf_len(d->out) / 4, 10, d->vmArgs, &d->vm);
  Buf_free(&origins);
  PreproLineMap_free(&map);
}
