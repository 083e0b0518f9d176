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
#include "vm/host.h"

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

static void Driver_addHeaderDirs(PreproSettings *prepro, const char *argv0) {
  char dir[4096], path[4096 + 32];
  Driver_exeDir(argv0, dir, sizeof dir);
  if (!dir[0]) return;
  std::snprintf(path, sizeof path, "%sheaders", dir);
  PreproSettings_addSearchDir(prepro, path);
  std::snprintf(path, sizeof path, "%s../share/orka/headers", dir);
  PreproSettings_addSearchDir(prepro, path);
}

static void Driver_printUsage() {
  std::printf(
      "usage: orka WORD...\n"
      "Reads one source and runs the enabled modes in this order: prepro, calc,\n"
      "x86asm, clang. Each word is KEY:VALUE; the last word with a key wins.\n"
      "\n");
  for (int32_t i = 0; i < Args_keyCount; i++)
    std::printf("  %-9s %s\n", Args_keys[i].key, Args_keys[i].meaning);
  std::printf(
      "\n"
      "A source is a file path, inline:TEXT (backslash escapes decoded) or\n"
      "imm<NAME>:TEXT (taken as it is).\n"
      "\n"
      "Examples:\n"
      "  orka prepro:1 mod:2 src:prog.c\n"
      "  orka calc:1 \"src:inline:1+2, 3*4; 7\"\n"
      "  orka x86asm:1 src:examples/sum.asm bin:sum.bin\n"
      "  orka clang:1 src:examples/hello.c\n"
      "\n"
      "orka --help prints this text, orka --version the version.\n");
}

int main(int argc, char **argv) {
#ifdef _WIN32
  // Line ends stay LF on every platform: no CR is added on the way out.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
  // A request for the usage text or the version is answered alone.
  for (int i = 1; i < argc; i++) {
    ArgsInfo info = Args_info(argv[i]);
    if (info == ARGS_HELP) Driver_printUsage();
    if (info == ARGS_VERSION) std::printf("orka %s\n", ORKA_VERSION);
    if (info != ARGS_NONE) return 0;
  }
  static Driver d;
  Diag_init(&d.diag, stderr);
  Args_check(argc, argv, &d.diag);
  d.argc = argc;
  d.argv = argv;
  d.spec = Args_lookup(argc, argv, "src:", "");
  d.dbg = Args_number(argc, argv, "dbg:", "0") != 0;
  VmHost_init(&d.vm);
  VmHost_setPngPath(&d.vm, Args_lookup(argc, argv, "png:", ""));
  // jit:0 keeps the machine in its interpreter.
  d.vm.interpretOnly = Args_number(argc, argv, "jit:", "1") == 0;
  LexTables_init(&d.tables);
  PreproSettings_init(&d.prepro, &d.tables);
  Driver_addHeaderDirs(&d.prepro, argc > 0 ? argv[0] : nullptr);
  // rescan:1 preprocesses with the full rescan of every rewritten line.
  d.prepro.fullRescan = Args_number(argc, argv, "rescan:", "0") != 0;
  d.text = d.out = d.wrap = Buf_empty;
  VmCalc_init(&d.calc, &d.vm);
  Lexer_init(&d.lexer, &d.tables, nullptr, nullptr);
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
  Buf_free4(&d.text, &d.out, &d.wrap, nullptr);
  VmHost_release(&d.vm);
  PreproSettings_free(&d.prepro);
  std::fflush(stdout);
  std::fflush(stderr);
  return d.diag.errors > 0 ? 1 : (int)d.status;
}
