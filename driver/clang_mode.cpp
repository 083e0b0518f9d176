// The clang mode: compiles the C source into instruction-macro text, turns
// that text into words through the instruction macro header, and runs the
// word program on the virtual machine. A source the compiler reports an
// error in is not run.
#include <cstdio>
#include <cstring>

#include "cc/compiler.h"
#include "driver/driver.h"
#include "driver/items.h"
#include "prepro/line_map.h"
#include "prepro/preprocessor.h"
#include "vm/source_map.h"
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

// Keeps where the item of the next word begins, as an offset into text.
static void Driver_wordStart(void *data, const char *at) {
  Driver *d = (Driver *)data;
  int32_t offset = (int32_t)(at - d->text);
  Buf_append(&d->wrap, &offset, sizeof offset);
}

// Evaluates every item of text into one word of out; wrap receives the
// offset of each word's item in text.
static void Driver_loadWords(Driver *d) {
  DriverItems items = {d, Driver_storeWord, nullptr, nullptr, Driver_wordStart};
  Buf_setLen(&d->wrap, 0);
  Driver_evalItems(d, d->text, Buf_end(d->text), &items);
}

// The compiled text starts on line 3 of the wrapper "sys", after the
// include of the header and the Ent.
enum { DRIVER_WRAP_FIRST_LINE = 3 };

// The name and reported line of output line i of a run (clamped like
// PreproLineMap_at, which also looks up the source text, too slow to do for
// every word); false for no line.
static bool Driver_lineOf(const PreproLineMap *m, int32_t i, const char **name, int32_t *nameLen,
                          int32_t *line) {
  int32_t n = PreproLineMap_count(m);
  if (n == 0 || i < 0) return false;
  const PreproLineMap_Line &l = ((const PreproLineMap_Line *)m->lines)[i < n ? i : n - 1];
  if (l.source < 0) return false;
  const PreproLineMap_Source &s = ((const PreproLineMap_Source *)m->sources)[l.source];
  *name = m->store + s.name;
  *nameLen = s.nameLen;
  *line = l.line;
  return true;
}

// Where each word came from, for the machine's fault messages: its item
// lies on a line of text, which the wrapper's map takes to a line of the
// compiled text, whose origin is a line of the source's plain text, which
// the source's map takes to the user's file and line. Words of no compiled
// line (the frame bracket, label defines) have no source.
static void Driver_mapWords(Driver *d, const PreproLineMap *wrapMap, const Buf origins,
                            const PreproLineMap *sourceMap, VmSourceMap *words) {
  const int32_t *starts = (const int32_t *)d->wrap;
  int32_t count = Buf_len(d->wrap) / 4, originCount = Buf_len(origins) / 4;
  int32_t line = 0, scanned = 0;
  for (int32_t w = 0; w < count; w++) {
    for (; scanned < starts[w]; scanned++)
      if (d->text[scanned] == '\n') line++;
    const char *name;
    int32_t nameLen, at, origin = -1;
    if (Driver_lineOf(wrapMap, line, &name, &nameLen, &at) && nameLen == 3 &&
        std::memcmp(name, "sys", 3) == 0 && at - DRIVER_WRAP_FIRST_LINE >= 0 &&
        at - DRIVER_WRAP_FIRST_LINE < originCount)
      origin = ((const int32_t *)origins)[at - DRIVER_WRAP_FIRST_LINE];
    if (origin >= 0 && Driver_lineOf(sourceMap, origin, &name, &nameLen, &at))
      VmSourceMap_add(words, w, name, nameLen, at);
    else
      VmSourceMap_add(words, w, nullptr, 0, 0);
  }
  VmSourceMap_add(words, count, nullptr, 0, 0);
}

// A program stopped by orka_Fail (Halt with a text word, which leaves the
// argument words as they were, so that word 0 differs from the result) is
// reported as the machine reports a fault, and its status is 1.
static void Driver_reportFail(Driver *d, const VmSourceMap *words) {
  const char *text = d->status != d->vmArgs[0] ? VmHost_wordText(&d->vm, d->status) : nullptr;
  if (!text) return;
  const int32_t *w = (const int32_t *)d->out;
  int32_t count = Buf_len(d->out) / 4, at = -1;
  for (int32_t i = 0; i + 1 < count && at < 0; i += 4)
    if (w[i] == 2 && w[i + 1] == d->status) at = i;
  const char *name;
  int32_t nameLen, line;
  std::fflush(stdout);
  if (at >= 0 && VmSourceMap_find(words, at, &name, &nameLen, &line))
    std::fprintf(stderr, "vm: %s at %.*s:%d (word %d)\n", text, (int)nameLen, name, (int)line, (int)at);
  else
    std::fprintf(stderr, "vm: %s\n", text);
  std::fflush(stderr);
  d->status = 1;
}

void Driver_clangMode(Driver *d) {
  PreproLineMap map;
  PreproLineMap_init(&map);
  Buf origins = Buf_empty;
  // The source is C: its comments go, <name.h> finds orka's headers, and
  // "?" is an operator, so that macros after it and in its bodies work.
  d->cTables = d->tables;
  LexTables_addOperator(&d->cTables, "?");
  const LexTables *tables = d->prepro.tables;
  d->prepro.tables = &d->cTables;
  d->prepro.cSource = true;
  Driver_preprocessSource(d, PREPRO_PLAIN, &d->text, &map);
  d->prepro.cSource = false;
  d->prepro.tables = tables;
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
  PreproLineMap wrapMap;
  PreproLineMap_init(&wrapMap);
  Preprocessor_run(&d->prepro, d->wrap, -1, PREPRO_PLAIN, &d->text, &wrapMap);
  if (d->dbg) {
    std::fwrite(d->text, 1, (size_t)Buf_len(d->text), stdout);
    std::fputc('\n', stdout);
  }
  Buf_setLen(&d->out, 0);
  Driver_loadWords(d);
  VmSourceMap words;
  VmSourceMap_init(&words);
  Driver_mapWords(d, &wrapMap, origins, &map, &words);
  if (d->dbg) std::printf("\n\n");
  std::fflush(stdout);
  // What the program returns is the run's exit status.
  d->status = Vm_run((const int32_t *)d->out, Buf_len(d->out) / 4, 10, d->vmArgs, &d->vm, &words);
  Driver_reportFail(d, &words);
  VmSourceMap_free(&words);
  PreproLineMap_free(&wrapMap);
  Buf_free(&origins);
  PreproLineMap_free(&map);
}
