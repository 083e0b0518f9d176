// x86asm throughput: generates sources of 1000, 10000 and 100000
// instructions (a mix of register, memory, immediate, jump and data forms),
// runs the real orka binary on them (x86asm:1 src:FILE, output to
// /dev/null) and prints instructions per second; the run on an empty
// source gives the fixed cost of reading x86asm.h. When nasm is installed
// it times nasm -f bin on the nasm spelling of the same program.
//
// Usage: x86asm_bench [runs] [orka binary] [work directory]
//   runs: every figure is the best of this many runs (default 3).
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_run.h"

namespace {

// Wall time of one run, or -1 when it failed.
double runOnce(const std::vector<std::string> &args) {
  BenchRun r = Bench_runOnce(args);
  return r.status != 0 ? -1 : r.wall;
}

double best(const std::vector<std::string> &args, int runs) {
  double b = -1;
  for (int i = 0; i < runs; i++) {
    double t = runOnce(args);
    if (t < 0) return -1;
    if (b < 0 || t < b) b = t;
  }
  return b;
}

// One block of ten instructions in both spellings.
void block(int n, std::string *orka, std::string *nasm) {
  std::string l("l");
  l += std::to_string(n % 900);
  if (n < 900) orka->append("LBL(").append(l).append(")\n");
  if (n < 900) nasm->append(l).append(":\n");
  orka->append(" mov(eax, dword(ebx, ecx*4, 8))\n add(eax, ebx)\n");
  orka->append(" add_s(dword_s(esi, 4), 1)\n mov(edx, 12345)\n shl(eax, 3)\n push(eax)\n");
  orka->append(" pop(edx)\n dec(ecx)\n jne(").append(l).append(")\n cmp(al, 'a')\n");
  nasm->append(" mov eax, [dword ebx+ecx*4+8]\n add eax, ebx\n");
  nasm->append(" add dword [byte esi+4], byte 1\n mov edx, 12345\n shl eax, 3\n push eax\n");
  nasm->append(" pop edx\n dec ecx\n jne near ").append(l).append("\n cmp al, 'a'\n");
}

bool writeFile(const std::string &path, const std::string &text) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fwrite(text.data(), 1, text.size(), f);
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char **argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  std::string orka = argc > 2 ? argv[2] : ORKA_BIN;
  std::string dir = argc > 3 ? argv[3] : "/tmp";
  if (runs < 1) runs = 1;
  bool nasm = std::system("nasm -v >/dev/null 2>&1") == 0;
  std::string empty = dir + "/x86asm_bench_empty.asm";
  writeFile(empty, "// nothing\n");
  double base = best({orka, "x86asm:1", "src:" + empty}, runs);
  std::printf("header alone: %.1f ms\n", base * 1000);
  // There are 997 label numbers: the first 900 blocks mark a label of
  // their own, the later ones jump back to those.
  for (int count : {1000, 10000, 100000}) {
    std::string o, n = "bits 32\n";
    for (int i = 0; i < count / 10; i++) block(i, &o, &n);
    std::string src = dir + "/x86asm_bench.asm", nsrc = dir + "/x86asm_bench.nasm";
    if (!writeFile(src, o) || !writeFile(nsrc, n)) {
      std::fprintf(stderr, "cannot write to %s\n", dir.c_str());
      return 1;
    }
    double t = best({orka, "x86asm:1", "src:" + src}, runs);
    if (t < 0) {
      std::fprintf(stderr, "orka failed on %d instructions\n", count);
      return 1;
    }
    std::printf("%6d instructions: %8.1f ms, %9.0f instructions/s", count, t * 1000,
                count / (t - base > 0 ? t - base : t));
    if (nasm) {
      double tn = best({"nasm", "-f", "bin", "-o", "/dev/null", nsrc}, runs);
      if (tn > 0) std::printf(", nasm %8.1f ms", tn * 1000);
    }
    std::printf("\n");
  }
  return 0;
}
