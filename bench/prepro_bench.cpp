// Preprocessor throughput: generates sources of 1, 4 and 16 MB, runs the
// real orka binary on them (prepro:1 mod:2 src:FILE, output to /dev/null)
// and prints bytes per second, the time per MB relative to the 1 MB run
// (1.00 means linear) and the peak memory of each run, also less the size of
// the input. Times are processor time (user + system, which counts cpp's
// own children too), so a busy machine disturbs them less than the wall
// time, printed beside them. When GNU cpp and mcpp are installed it times
// cpp -P and mcpp -P on the same inputs and prints how many times faster
// orka is (the macro-dense input is plain C macros, so they can read it
// too). mcpp is not run on the macro-dense input, where it takes minutes.
// The last lines compare the 16 MB figures with the targets: plain text at
// least 5 times as fast as cpp and 3 times as fast as mcpp, macro-dense
// text 5 times as fast as cpp, and a peak of at most the input plus 16 MB.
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
bool haveMcpp() { return access("/usr/bin/mcpp", X_OK) == 0; }

std::string ratioText(double other, double orka) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2fx", other / orka);
  return buf;
}

// The figures of the 16 MB inputs, for the targets.
struct Last {
  double orka = 0, cpp = 0, mcpp = 0, peakOverInput = 0;
};

}  // namespace

int main(int argc, char **argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  if (runs < 1) runs = 1;
  std::string orka = argc > 2 ? argv[2] : ORKA_BIN;
  std::string dir = argc > 3 ? argv[3] : "/tmp";
  const size_t MB = 1 << 20;

  std::printf("%-7s %6s %10s %10s %10s %8s %10s %10s %10s %10s\n", "input", "MB", "cpu s",
              "wall s", "MB/s", "per-MB", "peak MB", "peak-in MB", "cpp ratio", "mcpp ratio");
  Last last[3];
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
      std::string ratio = "-", mratio = "-";
      Last &l = last[kind];
      l.orka = t.seconds;
      l.peakOverInput = (double)t.maxRssKb / 1024.0 - size;
      if (haveCpp()) {
        Timing c = best({"/usr/bin/cpp", "-P", path, "-o", "/dev/null"}, runs);
        ratio = ratioText(c.seconds, t.seconds);
        l.cpp = c.seconds;
      }
      if (haveMcpp() && kind != MACRO) {
        Timing m = best({"/usr/bin/mcpp", "-P", path, "-o", "/dev/null"}, runs);
        mratio = ratioText(m.seconds, t.seconds);
        l.mcpp = m.seconds;
      }
      std::printf("%-7s %6.1f %10.4f %10.4f %10.1f %8.2f %10.1f %10.1f %10s %10s\n",
                  kindNames[kind], size, t.seconds, t.wall, size / t.seconds, perMb / firstPerMb,
                  (double)t.maxRssKb / 1024.0, l.peakOverInput, ratio.c_str(), mratio.c_str());
      std::fflush(stdout);
      std::remove(path.c_str());
    }
  }
  std::printf("per-MB: time per MB divided by that of the 1 MB input (1.00: linear)\n");
  std::printf("cpp ratio: GNU cpp -P cpu time divided by orka cpu time (above 1: orka is faster)\n");
  std::printf("\ntargets on the 16 MB inputs:\n");
  auto target = [](const char *what, double have, double want) {
    if (have <= 0) std::printf("  %-34s not measured\n", what);
    else std::printf("  %-34s %8.2f (target %.2f) %s\n", what, have, want, have >= want ? "met" : "NOT MET");
  };
  if (last[PLAIN].cpp > 0) target("plain: cpp -P / orka", last[PLAIN].cpp / last[PLAIN].orka, 5);
  if (last[PLAIN].mcpp > 0) target("plain: mcpp -P / orka", last[PLAIN].mcpp / last[PLAIN].orka, 3);
  if (last[MACRO].cpp > 0) target("macro: cpp -P / orka", last[MACRO].cpp / last[MACRO].orka, 5);
  std::printf("  %-34s %8.1f (target at most 16) %s\n", "plain: peak MB beyond the input",
              last[PLAIN].peakOverInput, last[PLAIN].peakOverInput <= 16 ? "met" : "NOT MET");
  return 0;
}
