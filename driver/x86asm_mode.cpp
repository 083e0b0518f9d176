// The x86asm mode: load the source, give every label name a number, let the
// preprocessor turn the instructions into items through x86asm.h, assemble
// the items in two passes and print the bytes (and, with bin:FILE, write
// them to FILE as they are).
#include <cstdio>

#include "asm/assembler.h"
#include "base/alloc.h"
#include "driver/args.h"
#include "driver/driver.h"
#include "prepro/preprocessor.h"
#include "prepro/source_files.h"

static const char wrapHead[] = "imm<sys>:#include \"x86asm.h\"\ndefEnum(0, 2)\n";

// Writes the bytes to path; a failure stops the run with status 1, after
// everything printed so far has been flushed.
static void writeBin(const char *path, const char *bytes, int32_t len) {
  FILE *f = path[0] ? std::fopen(path, "wb") : nullptr;
  if (!f) fatal("bin: cannot write %s", path);
  bool ok = std::fwrite(bytes, 1, (size_t)len, f) == (size_t)len;
  if (std::fclose(f) != 0) ok = false;
  if (!ok) fatal("bin: cannot write %s", path);
}

void Driver_x86asmMode(Driver *d) {
  loadText(&d->text, d->spec, LOAD_KEEP_STORAGE | LOAD_STRIP_CR);
  Assembler_scanLabels(d->text, Buf_len(d->text), &d->out);
  // The define lines and the source are appended as bytes, not through a
  // format, so that nothing is lost at a zero byte.
  Buf_append(&d->wrap, wrapHead, (int64_t)sizeof wrapHead - 1);
  Buf_append(&d->wrap, d->out, Buf_len(d->out));
  Buf_append(&d->wrap, d->text, Buf_len(d->text));
  Buf_terminate(&d->wrap);
  Buf_setLen(&d->text, 0);
  Preprocessor_run(&d->prepro, d->wrap, Buf_len(d->wrap), PREPRO_PLAIN, &d->text);
  if (d->dbg) {
    std::fwrite(d->text, 1, (size_t)Buf_len(d->text), stdout);
    std::fputc('\n', stdout);
  }
  Assembler as;
  Assembler_init(&as);
  Assembler_passes(&as, &d->lexer, &d->calc.calc, d->text, Buf_len(d->text), &d->out);
  Assembler_printBytes(stdout, d->out, Buf_len(d->out));
  const char *bin = Args_lookup(d->argc, d->argv, "bin:", nullptr);
  if (bin) writeBin(bin, d->out, Buf_len(d->out));
}
