// Preprocessor throughput: generates sources of 1, 4 and 16 MB, runs the
// real orka binary on them (prepro:1 mod:2 src:FILE, output to /dev/null)
// and prints bytes per second, the time per MB relative to the 1 MB run
// (1.00 means linear) and the peak memory of each run. Times are processor
// time (user + system, which counts cpp's own children too), so a busy
// machine disturbs them less than the wall time, printed beside them. When GNU cpp is
// installed it times cpp -P on the same inputs and prints how many times
// faster orka is (the macro-dense input is plain C macros, so cpp can read
// it too; the goal of being no slower than cpp is set for macro-free text).
//
// Usage: prepro_bench [runs] [orka binary] [work directory]
//   runs: every figure is the best of this many runs (default 3).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_run.h"

namespace {

using Timing = BenchRun;

Timing best(const std::vector<std::string> &args, int runs) {
  Timing b;
  for (int i = 0; i < runs; i++) {
    Timing t = Bench_runOnce(args);
    if (i == 0 || t.seconds < b.seconds) b = t;
  }
  return b;
}

// Plain text: words, numbers and punctuation, no macro names, no directives.
std::string plainLine(unsigned n) {
  static const char *const words[] = {"alpha", "beta",  "gamma", "delta", "epsilon",
                                      "zeta",  "eta",   "theta", "iota",  "kappa",
                                      "lambda", "mu",   "value", "count", "index"};
  std::string s = "int ";
  for (int i = 0; i < 8; i++) {
    s += words[(n * 7 + (unsigned)i * 3) % 15];
    s += '_';
    s += std::to_string((n + (unsigned)i) % 1000);
    s += i % 3 == 0 ? " = " : i % 3 == 1 ? " + " : ", ";
  }
  s += std::to_string(n) + ";\n";
  return s;
}

const char *const macroHeader =
    "#define ONE 1\n"
    "#define TWO (ONE + ONE)\n"
    "#define ADD(a, b) ((a) + (b))\n"
    "#define MUL(a, b) ((a) * (b))\n"
    "#define SQ(x) MUL(x, x)\n"
    "#define FLAG 1\n";

// Macro-dense text: object-like and function-like macros, nested calls,
// and an #if block every few lines.
std::string macroLines(unsigned n) {
  std::string i = std::to_string(n % 977);
  std::string s = "v" + i + " = ADD(ONE, SQ(ADD(" + i + ", TWO))) + MUL(TWO, " + i + ");\n";
  if (n % 4 == 0) {
    s += "#if FLAG && " + i + " > 100\n";
    s += "w = SQ(" + i + ");\n";
    s += "#else\n";
    s += "w = ADD(" + i + ", ONE);\n";
    s += "#endif\n";
  }
  return s;
}

// The three inputs: macro-free lines, macro-dense lines, and the macro-free
// text as one single line (the longest line sets the memory of a run).
enum Kind { PLAIN, MACRO, ONE_LINE };
const char *const kindNames[] = {"plain", "macro", "1-line"};

// Writes the generated source line by line and returns its size in bytes.
// The text is never held whole: the peak memory of a child counts the
// pages of this process at the fork, so the bench itself stays small.
size_t generate(const std::string &path, Kind kind, size_t size) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    std::exit(1);
  }
  size_t written = 0;
  auto put = [&](const std::string &s) {
    std::fwrite(s.data(), 1, s.size(), f);
    written += s.size();
  };
  if (kind == MACRO) put(macroHeader);
  for (unsigned n = 0; written < size; n++) {
    std::string s = kind == MACRO ? macroLines(n) : plainLine(n);
    if (kind == ONE_LINE) s.back() = ' ';
    put(s);
  }
  if (kind == ONE_LINE) put("\n");
  std::fclose(f);
  return written;
}

bool haveCpp() { return access("/usr/bin/cpp", X_OK) == 0; }

}  // namespace

int main(int argc, char **argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  if (runs < 1) runs = 1;
  std::string orka = argc > 2 ? argv[2] : ORKA_BIN;
  std::string dir = argc > 3 ? argv[3] : "/tmp";
  const size_t MB = 1 << 20;

  std::printf("%-7s %6s %10s %10s %10s %8s %10s %10s\n", "input", "MB", "cpu s", "wall s",
              "MB/s", "per-MB", "peak MB", "cpp ratio");
  for (Kind kind : {PLAIN, MACRO, ONE_LINE}) {
    double firstPerMb = 0;
    for (size_t mb : {1, 4, 16}) {
      std::string path =
          dir + "/prepro_bench_" + kindNames[kind] + "_" + std::to_string(mb) + ".c";
      double size = (double)generate(path, kind, mb * MB) / MB;
      Timing t = best({orka, "prepro:1", "mod:2", "src:" + path}, runs);
      if (t.status != 0) {
        std::printf("orka failed on %s with status %d\n", path.c_str(), t.status);
        return 1;
      }
      double perMb = t.seconds / size;
      if (mb == 1) firstPerMb = perMb;
      std::string ratio = "-";
      if (haveCpp()) {
        Timing c = best({"/usr/bin/cpp", "-P", path, "-o", "/dev/null"}, runs);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.2fx", c.seconds / t.seconds);
        ratio = buf;
      }
      std::printf("%-7s %6.1f %10.4f %10.4f %10.1f %8.2f %10.1f %10s\n", kindNames[kind], size,
                  t.seconds, t.wall, size / t.seconds, perMb / firstPerMb, (double)t.maxRssKb / 1024.0,
                  ratio.c_str());
      std::fflush(stdout);
      std::remove(path.c_str());
    }
  }
  std::printf("per-MB: time per MB divided by that of the 1 MB input (1.00: linear)\n");
  std::printf("cpp ratio: GNU cpp -P cpu time divided by orka cpu time (above 1: orka is faster)\n");
  return 0;
}
