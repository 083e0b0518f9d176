// The machine on its workloads (bench/mandel.c and bench/work/*.c: a
// fixed-point Mandelbrot, nested remainder and quotient loops, a
// trial-division prime count, a 16.16 oscillator, a recursive Fibonacci,
// five bodies in their gravity in doubles),
// run by orka as native code, in its interpreter (jit:0), and in the
// interpreter without fused instructions (orka_plain jit:0), and, where they
// are installed, the same programs in Lua 5.4, LuaJIT (interpreter and JIT)
// and C (tcc, gcc -O0, gcc -O2). Every figure is the best processor time of
// a few rounds in which the commands of a workload take turns, all
// measured in this run; a ratio is the peer's time divided by orka's, so a
// ratio below 1 means the peer is faster.
//
// Usage: workloads_bench [rounds] [other orka binary]
//   rounds: the best of this many (default 3).
//   other orka binary: also timed (with its default words), e.g. an older
//   build, to show a change's effect.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_run.h"

namespace {

std::string benchDir() {
  std::string f = __FILE__;
  size_t slash = f.find_last_of("/\\");
  return slash == std::string::npos ? std::string(".") : f.substr(0, slash);
}

bool have(const std::string &path) { return access(path.c_str(), X_OK) == 0; }

std::string which(const char *tool) {
  for (const char *dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
    std::string p = std::string(dir) + tool;
    if (have(p)) return p;
  }
  return "";
}

std::string output(const std::vector<std::string> &args) {
  std::string cmd;
  for (const std::string &a : args) cmd += "'" + a + "' ";
  FILE *p = popen((cmd + "2>/dev/null").c_str(), "r");
  if (!p) return "";
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// The best time of each command over runs rounds, the commands taking
// turns within a round so that a change in the machine's load meets them
// all alike; -1 for a command that fails.
std::vector<double> best(const std::vector<std::vector<std::string>> &commands, int runs) {
  std::vector<double> b(commands.size(), -2);
  for (int i = 0; i < runs; i++)
    for (size_t k = 0; k < commands.size(); k++) {
      if (b[k] == -1) continue;
      BenchRun r = Bench_runOnce(commands[k]);
      if (r.status != 0) b[k] = -1;
      else if (b[k] < 0 || r.seconds < b[k]) b[k] = r.seconds;
    }
  return b;
}

// The C version of a workload: a program with a main of its own is
// included as it is; any other is the body of main. The 16.16 product is a
// macro.
std::string cVersion(const std::string &src, const std::string &name) {
  std::string path = "/tmp/orka_work_" + name + ".c";
  FILE *in = std::fopen(src.c_str(), "rb");
  std::string text;
  if (in) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) text.append(buf, n);
    std::fclose(in);
  }
  bool hasMain = text.find("int main(") != std::string::npos;
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return "";
  std::fprintf(f,
               "#include <stdint.h>\n#include <stdio.h>\n"
               "#define Mul64Shr_RRRI(d, a, b, s) ((d) = (int32_t)(((int64_t)(a) * (b)) >> (s)))\n"
               "%s#include \"%s\"\n%s",
               hasMain ? "" : "int main(void) {\n", src.c_str(), hasMain ? "" : "return 0;\n}\n");
  std::fclose(f);
  return path;
}

struct Peer {
  std::string label;
  std::vector<std::string> args;
};

}  // namespace

int main(int argc, char **argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  if (runs < 1) runs = 1;
  std::string other = argc > 2 ? argv[2] : "";
  std::string dir = benchDir();
  std::string lua = which("lua5.4"), luajit = which("luajit"), tcc = which("tcc"),
              gcc = which("gcc");
  struct Work { const char *name, *src, *lua; } works[] = {
      {"mandel", "mandel.c", "mandel.lua"},
      {"divmod", "work/divmod.c", "work/divmod.lua"},
      {"primes", "work/primes.c", "work/primes.lua"},
      {"fixosc", "work/fixosc.c", "work/fixosc.lua"},
      {"fib", "work/fib.c", "work/fib.lua"},
      {"nbody", "work/nbody.c", "work/nbody.lua"},
  };
  std::printf("best of %d rounds, processor seconds; ratios: peer time / orka time\n", runs);
  std::printf("jit: native code; jit:0: the interpreter; plain: the interpreter without fused "
              "instructions\n");
  std::printf("%-8s %8s %8s %8s %8s%s\n", "work", "jit", "jit:0", "plain", "fusion",
              other.empty() ? "" : "    other");
  std::printf("    %-14s %10s  %7s  %7s\n", "peer", "time", "vs jit", "vs jit:0");
  for (const Work &w : works) {
    std::string src = dir + "/" + w.src, luaSrc = dir + "/" + w.lua;
    if (access(src.c_str(), R_OK) != 0) continue;
    std::vector<std::string> orka = {ORKA_BIN, "clang:1", "src:" + src};
    std::vector<std::string> interp = orka;
    interp.push_back("jit:0");
    std::vector<std::string> plain = {ORKA_PLAIN_BIN, "clang:1", "src:" + src, "jit:0"};
    std::string expect = output(orka);
    if (output(interp) != expect) std::printf("  %s: jit:0 prints something else!\n", w.name);
    if (output(plain) != expect) std::printf("  %s: plain prints something else!\n", w.name);
    std::vector<Peer> peers;
    if (!lua.empty()) peers.push_back({"lua5.4", {lua, luaSrc}});
    if (!luajit.empty()) peers.push_back({"luajit -joff", {luajit, "-joff", luaSrc}});
    if (!luajit.empty()) peers.push_back({"luajit", {luajit, luaSrc}});
    std::string cpath = cVersion(src, w.name);
    if (!tcc.empty()) peers.push_back({"tcc", {tcc, "-lm", "-run", cpath}});
    for (const char *opt : {"-O0", "-O2"}) {
      if (gcc.empty()) break;
      std::string exe = "/tmp/orka_work_" + std::string(w.name) + opt;
      std::string cmd = gcc + " " + opt + " -fwrapv -ffp-contract=off -o " + exe + " " + cpath + " -lm";
      if (std::system(cmd.c_str()) == 0) peers.push_back({std::string("gcc ") + opt, {exe}});
    }
    std::vector<std::vector<std::string>> commands = {orka, interp, plain};
    if (!other.empty()) commands.push_back({other, "clang:1", "src:" + src});
    for (const Peer &p : peers) commands.push_back(p.args);
    std::vector<double> t = best(commands, runs);
    double tj = t[0], ti = t[1], tp = t[2];
    size_t first = other.empty() ? 3 : 4;
    // fusion: how many times faster the fused loop is than the plain one.
    std::printf("%-8s %8.3f %8.3f %8.3f %7.2fx", w.name, tj, ti, tp, tp / ti);
    if (!other.empty()) std::printf(" %8.3f", t[3]);
    std::printf("\n");
    for (size_t k = 0; k < peers.size(); k++) {
      const Peer &p = peers[k];
      double tk = t[first + k];
      std::string got = output(p.args);
      std::printf("    %-14s %8.3f s  %7.2f  %7.2f%s\n", p.label.c_str(), tk, tk / tj, tk / ti,
                  got == expect ? "" : "  (prints something else!)");
    }
    std::fflush(stdout);
  }
  return 0;
}
