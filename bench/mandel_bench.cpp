// Speed of the C subset end to end: a fixed-point Mandelbrot (mandel.c)
// through clang mode, compared with the same algorithm in Lua 5.4, LuaJIT
// (interpreter only and with its JIT) and C when those are installed; then
// the compiler's own time on generated sources of 1,000 to 100,000
// statements, which must grow linearly, and the whole clang mode on them.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cc/compiler.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string benchDir() {
  std::string f = __FILE__;
  size_t slash = f.find_last_of("/\\");
  return slash == std::string::npos ? std::string(".") : f.substr(0, slash);
}

bool have(const char *tool) {
  std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

struct Run {
  double seconds = -1;
  std::string out;
};

// Runs a shell command, keeping its standard output and the best wall time
// of a few runs.
Run timeCommand(const std::string &cmd, int repeat = 3) {
  Run best;
  for (int i = 0; i < repeat; i++) {
    auto t0 = Clock::now();
    FILE *p = popen(cmd.c_str(), "r");
    if (!p) return best;
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int status = pclose(p);
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    if (status != 0) return Run{};
    if (best.seconds < 0 || s < best.seconds) best.seconds = s;
    best.out = out;
  }
  return best;
}

std::string firstLine(const std::string &s) { return s.substr(0, s.find('\n')); }

void mandelbrot() {
  std::string dir = benchDir();
  std::printf("Mandelbrot 800 x 600, at most 64 iterations, 16.16 fixed point\n");
  Run orka = timeCommand(std::string(ORKA_BIN) + " clang:1 src:" + dir + "/mandel.c");
  if (orka.seconds < 0) {
    std::printf("  orka run failed\n");
    return;
  }
  std::printf("  %-16s %8.3f s  total %s\n", "orka clang", orka.seconds,
              firstLine(orka.out).c_str());
  struct Other { const char *label, *tool, *cmd; };
  std::vector<Other> others = {
      {"lua5.4", "lua5.4", "lua5.4 %s/mandel.lua"},
      {"luajit -joff", "luajit", "luajit -joff %s/mandel.lua"},
      {"luajit", "luajit", "luajit %s/mandel.lua"},
  };
  std::string ref = "/tmp/orka_mandel_ref";
  if (have("gcc") &&
      std::system(("gcc -O2 -o " + ref + " " + dir + "/mandel_ref.c").c_str()) == 0)
    others.push_back({"gcc -O2", "gcc", ref.c_str()});
  for (const Other &o : others) {
    if (!have(o.tool)) {
      std::printf("  %-16s not installed\n", o.label);
      continue;
    }
    char cmd[1024];
    std::snprintf(cmd, sizeof cmd, o.cmd, dir.c_str());
    Run r = timeCommand(cmd);
    if (r.seconds < 0) {
      std::printf("  %-16s failed\n", o.label);
      continue;
    }
    const char *same = firstLine(r.out) == firstLine(orka.out) ? "" : "  (different total!)";
    std::printf("  %-16s %8.3f s  orka takes %.2fx its time%s\n", o.label, r.seconds,
                orka.seconds / r.seconds, same);
  }
}

// A source of n statements: assignments with a few operators, a short for
// loop every 50 statements and a label every 100.
std::string generated(int n) {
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

double compileSeconds(const std::string &src, int32_t *outLen) {
  LexTables tables;
  LexTables_init(&tables);
  double best = -1;
  for (int i = 0; i < 5; i++) {
    auto t0 = Clock::now();
    Lexer lx;
    Lexer_init(&lx, &tables, src.data(), src.data() + src.size());
    Buf out = Buf_empty;
    Compiler c;
    Compiler_init(&c, &lx, &out);
    Compiler_translate(&c, COMPILER_STATEMENTS);
    Compiler_free(&c);
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    *outLen = Buf_len(out);
    Buf_free(&out);
    if (best < 0 || s < best) best = s;
  }
  return best;
}

void compileScaling() {
  std::printf("\nCompile time over the source size\n");
  std::printf("  %10s %12s %12s %14s %12s %12s\n", "statements", "source B", "compiled B",
              "Compiler ms", "ns/stmt", "clang ms");
  for (int n : {1000, 10000, 100000}) {
    std::string src = generated(n);
    int32_t outLen = 0;
    double s = compileSeconds(src, &outLen);
    std::string path = "/tmp/orka_gen_" + std::to_string(n) + ".c";
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) continue;
    std::fwrite(src.data(), 1, src.size(), f);
    std::fclose(f);
    Run r = timeCommand(std::string(ORKA_BIN) + " clang:1 src:" + path, 1);
    std::printf("  %10d %12zu %12d %14.3f %12.1f %12.1f\n", n, src.size(), outLen, s * 1e3,
                s * 1e9 / n, r.seconds * 1e3);
  }
}

}  // namespace

int main() {
  mandelbrot();
  compileScaling();
  return 0;
}
