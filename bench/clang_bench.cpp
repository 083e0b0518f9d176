// The clang mode against a native compiler: a generated program of 1,000,
// 10,000 and 100,000 statements, compiled, loaded and run by orka clang:1,
// and compiled and run by tcc -run (when installed), which is the target's
// yardstick: orka within 5 times tcc's time at 100,000 statements. The
// orka time is then split into its stages: preprocessing the C source,
// preprocessing the instruction text through the header (the text that
// dbg:1 prints, run alone through prepro:1 mod:2), and the rest (compiler,
// word loading and the machine), found by difference.
//
// Usage: clang_bench [runs] [orka binary] [work directory]
//   runs: every figure is the best of this many runs (default 3).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_run.h"

namespace {

BenchRun best(const std::vector<std::string> &args, int runs) {
  BenchRun b;
  for (int i = 0; i < runs; i++) {
    BenchRun t = Bench_runOnce(args);
    if (i == 0 || t.seconds < b.seconds) b = t;
  }
  return b;
}

// Statements as in bench/mandel_bench: assignments with a few operators, a
// short for loop every 50 statements and a label every 100.
std::string statements(int n) {
  std::string s = "int a, b, c, i;\na = 1; b = 2; c = 3;\n";
  char line[160];
  for (int k = 0; k < n; k++) {
    if (k % 100 == 99) std::snprintf(line, sizeof line, "L%d: c = c + 1;\n", k);
    else if (k % 50 == 49) std::snprintf(line, sizeof line, "for (i = 0; i < 2; i++) b = b + i;\n");
    else std::snprintf(line, sizeof line, "a = a + b * %d - (c >> 1);\n", k % 7 + 1);
    s += line;
  }
  return s + "printf(\"%d\\n\", a);\n";
}

void writeFile(const std::string &path, const std::string &text) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

// The instruction text of a program: what clang:1 dbg:1 prints first,
// wrapped as the clang mode wraps it.
std::string instructionText(const std::string &orka, const std::string &path) {
  std::string cmd = orka + " clang:1 dbg:1 src:" + path;
  FILE *p = popen(cmd.c_str(), "r");
  if (!p) return "";
  std::string out;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  // The compiled text ends at the first empty line (dbg prints a newline
  // after it, and the compiled text holds no empty line).
  size_t end = out.find("\n\n");
  return "#include \"orka-clang-v0.h\"\nEnt_III(256,256,0);\n" +
         out.substr(0, end == std::string::npos ? out.size() : end + 1) +
         "\nLev_III(256,256,0);\n";
}

bool haveTcc() { return access("/usr/bin/tcc", X_OK) == 0; }

}  // namespace

int main(int argc, char **argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  if (runs < 1) runs = 1;
  std::string orka = argc > 2 ? argv[2] : ORKA_BIN;
  std::string dir = argc > 3 ? argv[3] : "/tmp";

  std::printf("%10s %10s %10s %10s %10s %10s %10s %10s\n", "statements", "orka s", "tcc s",
              "ratio", "cpp-run s", "header s", "rest s", "us/stmt");
  double lastRatio = 0;
  for (int n : {1000, 10000, 100000}) {
    std::string src = statements(n);
    std::string path = dir + "/clang_bench_" + std::to_string(n) + ".c";
    std::string cpath = dir + "/clang_bench_" + std::to_string(n) + "_tcc.c";
    std::string ipath = dir + "/clang_bench_" + std::to_string(n) + "_instr.c";
    writeFile(path, src);
    writeFile(cpath, "#include <stdio.h>\nint main(void) {\n" + src + "return 0;\n}\n");
    writeFile(ipath, instructionText(orka, path));
    BenchRun o = best({orka, "clang:1", "src:" + path}, runs);
    if (o.status != 0) {
      std::printf("orka failed on %s with status %d\n", path.c_str(), o.status);
      return 1;
    }
    BenchRun pre = best({orka, "prepro:1", "mod:2", "src:" + path}, runs);
    BenchRun hdr = best({orka, "prepro:1", "mod:2", "src:" + ipath}, runs);
    std::string tcc = "-", ratio = "-";
    if (haveTcc()) {
      BenchRun t = best({"/usr/bin/tcc", "-run", cpath}, runs);
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.4f", t.seconds);
      tcc = buf;
      std::snprintf(buf, sizeof buf, "%.2fx", o.seconds / t.seconds);
      ratio = buf;
      lastRatio = o.seconds / t.seconds;
    }
    std::printf("%10d %10.4f %10s %10s %10.4f %10.4f %10.4f %10.2f\n", n, o.seconds, tcc.c_str(),
                ratio.c_str(), pre.seconds, hdr.seconds, o.seconds - pre.seconds - hdr.seconds,
                o.seconds * 1e6 / n);
    std::fflush(stdout);
    std::remove(path.c_str());
    std::remove(cpath.c_str());
    std::remove(ipath.c_str());
  }
  std::printf("ratio: orka clang:1 cpu time divided by tcc -run cpu time (target: at most 5)\n");
  if (lastRatio > 0)
    std::printf("target at 100,000 statements: %.2fx, %s\n", lastRatio,
                lastRatio <= 5 ? "met" : "NOT MET");
  return 0;
}
