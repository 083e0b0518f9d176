// The x86asm mode: load the source, give every label name a number, let the
// preprocessor turn the instructions into items through x86asm.h, assemble
// the items in two passes, report what was wrong with them, and print the
// bytes (and, with bin:FILE and no error, write them to FILE as they are).
#include <cstdio>
#include <cstring>

#include "asm/assembler.h"
#include "asm/report.h"
#include "base/alloc.h"
#include "driver/args.h"
#include "driver/driver.h"
#include "prepro/line_map.h"
#include "prepro/preprocessor.h"
#include "prepro/source_files.h"

namespace {

const char wrapHead[] = "imm<sys>:#include \"x86asm.h\"\ndefEnum(0, 2)\n";
const int32_t wrapHeadLines = 2;  // the lines of wrapHead after "imm<sys>:"

// Writes the bytes to path; a failure stops the run with status 1, after
// everything printed so far has been flushed.
void writeBin(const char *path, const char *bytes, int32_t len) {
  FILE *f = path[0] ? std::fopen(path, "wb") : nullptr;
  if (!f) fatal("bin: cannot write %s", path);
  bool ok = std::fwrite(bytes, 1, (size_t)len, f) == (size_t)len;
  if (std::fclose(f) != 0) ok = false;
  if (!ok) fatal("bin: cannot write %s", path);
}

// The name of the source for messages: the specification as the loader
// reads it, without surrounding double quotes and a "file:" prefix.
void sourceName(const char *spec, const char **name, int32_t *len) {
  const char *p = spec, *end = spec + std::strlen(spec);
  if (p < end && *p == '"') p++;
  if (end > p && end[-1] == '"') end--;
  if (end - p >= 5 && std::memcmp(p, "file:", 5) == 0) p += 5;
  *name = p;
  *len = (int32_t)(end - p);
}

}  // namespace

void Driver_x86asmMode(Driver *d) {
  loadText(&d->text, d->spec, LOAD_KEEP_STORAGE | LOAD_STRIP_CR);
  Buf names = Buf_empty;
  Assembler_scanLabels(d->text, Buf_len(d->text), &d->out, &names);
  int32_t defLines = 0;
  for (const char *p = d->out; p < Buf_end(d->out); p++) defLines += *p == '\n';
  // The define lines and the source are appended as bytes, not through a
  // format, so that nothing is lost at a zero byte.
  Buf_append(&d->wrap, wrapHead, (int64_t)sizeof wrapHead - 1);
  Buf_append(&d->wrap, d->out, Buf_len(d->out));
  Buf_append(&d->wrap, d->text, Buf_len(d->text));
  Buf_terminate(&d->wrap);
  Buf_setLen(&d->text, 0);
  PreproLineMap map;
  PreproLineMap_init(&map);
  Preprocessor_run(&d->prepro, d->wrap, Buf_len(d->wrap), PREPRO_PLAIN, &d->text, &map);
  if (d->dbg) {
    std::fwrite(d->text, 1, (size_t)Buf_len(d->text), stdout);
    std::fputc('\n', stdout);
  }
  Assembler as;
  Assembler_init(&as);
  Assembler_passes(&as, &d->lexer, &d->calc.calc, d->text, Buf_len(d->text), &d->out);
  int32_t errorsBefore = d->diag.errors;
  {
    // Also with no problem of the items: the source lines are read again.
    AsmReportInput in = {};
    in.text = d->text;
    in.textLen = Buf_len(d->text);
    in.map = &map;
    in.labelNames = names;
    in.labelNamesLen = Buf_len(names);
    sourceName(d->spec, &in.fileName, &in.fileNameLen);
    in.wrapSource = 0;
    in.lineOffset = wrapHeadLines + defLines;
    in.defines = AsmReport_x86asmDefines;
    in.definesData = &d->prepro;
    AsmReport_problems(&d->diag, &as, &in);
  }
  // The bytes come after the messages, so that a wrong byte is never shown
  // before its error.
  Assembler_printBytes(stdout, d->out, Buf_len(d->out));
  const char *bin = Args_lookup(d->argc, d->argv, "bin:", nullptr);
  if (bin && d->diag.errors > errorsBefore) {
    std::fflush(stdout);
    Diag_report(&d->diag, DIAG_NOTE, nullptr, "%s is not written, because of the errors above",
                bin);
  } else if (bin) {
    writeBin(bin, d->out, Buf_len(d->out));
  }
  Assembler_free(&as);
  PreproLineMap_free(&map);
  Buf_free(&names);
}
