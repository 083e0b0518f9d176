// Program entry: reads the key:value words and runs the enabled modes in
// their fixed order prepro, calc, x86asm, clang.
#include <cstdio>
#include <cstring>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "driver/args.h"
#include "driver/driver.h"
#include "prepro/preprocessor.h"
#include "prepro/source_files.h"
#include "lex/calc.h"
#include "vm/natives.h"

#if defined(__linux__)
#include <unistd.h>
#elif defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

void Driver_resetMode(Driver *d) {
  Buf_setLen(&d->text, 0);
  Buf_setLen(&d->out, 0);
  Buf_setLen(&d->wrap, 0);
  d->calc.calc.error = 0;
}

void Driver_preproMode(Driver *d) {
  long m = Args_number(d->argc, d->argv, "mod:", "1");
  int mode = m == 1 || m == 2 ? (int)m : 0;  // any other value reads nothing
  Preprocessor_run(d->spec, -1, mode, &d->text);
  std::fwrite(d->text, 1, (size_t)Buf_len(d->text), stdout);
  std::fputc('\n', stdout);
}

void Driver_calcMode(Driver *d) {
  Preprocessor_run(d->spec, -1, 2, &d->text);
  Lexer *lx = &d->lexer;
  Lexer_set(lx, d->text, Buf_end(d->text));
  for (;;) {
    const char *tok = Lexer_next(lx);
    if (lx->kind == ',' || lx->kind == ';') {
      std::printf("%c ", (char)lx->kind);
      continue;
    }
    if (lx->kind == 0) break;
    lx->pos = tok;
    int32_t v = Calc_eval(&d->calc.calc, lx, CALC_WHOLE);
    if (d->calc.calc.error) break;
    std::printf("%d", v);
  }
  std::printf("\n");
}

// The directory of the running program, with its trailing separator, or
// "" when it cannot be told. Headers are looked for next to it.
static void Driver_exeDir(const char *argv0, char *dir, size_t size) {
  dir[0] = 0;
  size_t n = 0;
#if defined(__linux__)
  ssize_t r = readlink("/proc/self/exe", dir, size - 1);
  if (r > 0) n = (size_t)r;
#elif defined(_WIN32)
  DWORD r = GetModuleFileNameA(nullptr, dir, (DWORD)size);
  if (r > 0 && r < size) n = r;  // r == size: the path was cut short
#endif
  if (n == 0 && argv0) {
    n = std::strlen(argv0);
    if (n >= size) n = 0;
    else std::memcpy(dir, argv0, n);
  }
  while (n > 0 && dir[n - 1] != '/' && dir[n - 1] != '\\') n--;
  dir[n] = 0;
}

static void Driver_addHeaderDirs(const char *argv0) {
  char dir[4096], path[4096 + 32];
  Driver_exeDir(argv0, dir, sizeof dir);
  if (!dir[0]) return;
  std::snprintf(path, sizeof path, "%sheaders", dir);
  Preprocessor_SourceFiles_addSearchDir(path);
  std::snprintf(path, sizeof path, "%s../share/orka/headers", dir);
  Preprocessor_SourceFiles_addSearchDir(path);
}

int main(int argc, char **argv) {
#ifdef _WIN32
  // Line ends stay LF on every platform: no CR is added on the way out.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  static Driver d;
  d.argc = argc;
  d.argv = argv;
  d.spec = Args_lookup(argc, argv, "src:", "");
  d.dbg = Args_number(argc, argv, "dbg:", "0") != 0;
  Vm_setPngPath(Args_lookup(argc, argv, "png:", ""));
  LexTables_init(&lexTables);
  Driver_addHeaderDirs(argc > 0 ? argv[0] : nullptr);
  d.text = d.out = d.wrap = Buf_empty;
  d.stringPool = d.stringScratch = Buf_empty;
  VmCalc_init(&d.calc, &d.stringPool, &d.stringScratch);
  d.lexer.tables = &lexTables;
  Diag_init(&d.diag, stderr);
  std::memset(d.vmArgs, 0, sizeof d.vmArgs);

  static void (*const modes[])(Driver *) = {Driver_preproMode, Driver_calcMode,
                                            Driver_x86asmMode, Driver_clangMode};
  static const char *const keys[] = {"prepro:", "calc:", "x86asm:", "clang:"};
  for (int i = 0; i < 4; i++) {
    if (Args_number(argc, argv, keys[i], "0") == 0) continue;
    Driver_resetMode(&d);
    modes[i](&d);
  }

  Buf_free(&d.calc.calc.scratch);
  Buf_free4(&d.text, &d.out, &d.wrap, &d.stringScratch);
  VmCalc_releaseTexts(&d.calc);
  Pool_freeAll(&d.stringPool);
  Buf_free(&d.stringPool);
  Preprocessor_SourceFiles_clearSearchDirs();
  std::fflush(stdout);
  std::fflush(stderr);
  return d.diag.errors > 0 ? 1 : 0;
}
