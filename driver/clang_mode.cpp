// The clang mode: compiles the C subset into instruction-macro text, turns
// that text into words through the instruction macro header, and runs the
// word program on the virtual machine.
#include <cstdio>

#include "cc/compiler.h"
#include "driver/driver.h"
#include "driver/items.h"
#include "prepro/preprocessor.h"
#include "vm/vm.h"

// Compiles text into out, the user labels' define lines first.
static void Driver_compile(Driver *d) {
  Lexer_set(&d->lexer, d->text, Buf_end(d->text));
  Compiler c;
  Compiler_init(&c, &d->lexer, &d->out);
  Compiler_translate(&c, COMPILER_STATEMENTS);
  Buf_splice(&d->out, 0, 0, c.labelDefs, Buf_len(c.labelDefs));
  Compiler_free(&c);
  Buf_terminate(&d->out);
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
  Driver_preprocessSource(d, PREPRO_PLAIN, &d->text);
  Driver_compile(d);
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
}
