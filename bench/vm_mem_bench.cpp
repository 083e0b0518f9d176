// What the element index test of the machine's arrays costs: a sieve of
// Eratosthenes over an int array of 100,000 elements (400 KB, which stays in
// the cache), a hundred times.
// vm_mem_bench runs the machine as it is built; vm_mem_bench_unchecked is
// the same program on a loop built without the test (see CMakeLists.txt),
// so the two figures side by side are the test's price. Both run the
// program in the interpreter (the native code always tests, and is timed
// as well). Then a recursive
// Fibonacci whose routine has a frame of its own, smaller than main's, run
// as the proof allows and forced onto the checked loop.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vm/host.h"
#include "vm/opcodes.h"
#include "vm/vm.h"

namespace {

struct Program {
  std::vector<int32_t> w;
  Program &op(int32_t o, int32_t a = 0, int32_t b = 0, int32_t c = 0) {
    w.insert(w.end(), {o, a, b, c});
    return *this;
  }
};

const int32_t N = 100000, ROOT = 316, PASSES = 100;

// Each pass clears the flags, then marks the multiples of every prime up to
// the square root and counts the primes; the count is the result.
Program sieve() {
  enum { PASS = 1, CLEAR, OUTER, INNER, NEXT };
  Program p;
  p.op(Ent_III, 16, 0, 0).op(0).op(NewI_RI, 0, N).op(Let_RI, 10, 0);
  p.op(Lbl_T, PASS).op(Let_RI, 1, 0);
  p.op(Lbl_T, CLEAR).op(StI_AXI, 0, 1, 0).op(Add_RRI, 1, 1, 1).op(Jlt_TRI, CLEAR, 1, N);
  p.op(Let_RI, 1, 2).op(Let_RI, 5, 0);
  p.op(Lbl_T, OUTER).op(LdI_RAX, 2, 0, 1).op(Jne_TRI, NEXT, 2, 0).op(Add_RRI, 5, 5, 1);
  p.op(Jgt_TRI, NEXT, 1, ROOT).op(Mul_RRR, 3, 1, 1);
  p.op(Lbl_T, INNER).op(StI_AXI, 0, 3, 1).op(Add_RRR, 3, 3, 1).op(Jlt_TRI, INNER, 3, N);
  p.op(Lbl_T, NEXT).op(Add_RRI, 1, 1, 1).op(Jlt_TRI, OUTER, 1, N);
  p.op(Add_RRI, 10, 10, 1).op(Jlt_TRI, PASS, 10, PASSES);
  p.op(Put_MR, 256, 5).op(Lev_III);
  return p;
}

// fib(n) = fib(n - 1) + fib(n - 2), the argument in the caller's local word
// 0 and the result in its local word 1; main has 8 registers and 2 local
// words, the routine 4 registers and 2 local words. `forceChecks` appends
// an Ent that no path reaches, which keeps the program from being proven.
Program fibonacci(int32_t n, bool forceChecks) {
  enum { FIB = 1, SMALL };
  Program p;
  p.op(Ent_III, 8, 0, 2).op(0).op(Put_MI, 0, n).op(Call_T, FIB).op(Get_RM, 0, 1);
  p.op(Put_MR, 256, 0).op(Lev_III);
  p.op(Lbl_T, FIB).op(Ent_III, 4, 0, 2).op(0).op(Get_RM, 0, 256).op(Jlt_TRI, SMALL, 0, 2);
  p.op(Sub_RRI, 1, 0, 1).op(Put_MR, 0, 1).op(Call_T, FIB).op(Get_RM, 2, 1);
  p.op(Sub_RRI, 1, 0, 2).op(Put_MR, 0, 1).op(Call_T, FIB).op(Get_RM, 3, 1);
  p.op(Add_RRR, 0, 2, 3).op(Lbl_T, SMALL).op(Put_MR, 257, 0).op(Lev_III);
  if (forceChecks) p.op(Ent_III, 9, 0, 0).op(0);
  return p;
}

// The best time of runs runs, in the interpreter or as native code.
void measure(const char *name, const Program &p, int runs, bool interpretOnly) {
  double best = 1e30;
  int32_t result = 0;
  for (int i = 0; i < runs; i++) {
    int32_t args[2] = {0, 0};
    VmHost host;
    VmHost_init(&host);
    host.interpretOnly = interpretOnly;
    int fault = 0;
    auto t0 = std::chrono::steady_clock::now();
    Vm_runBounded(p.w.data(), (int32_t)p.w.size(), 2, args, -1, &fault, nullptr, &host);
    auto t1 = std::chrono::steady_clock::now();
    VmHost_release(&host);
    result = fault ? -1 : args[0];
    double s = std::chrono::duration<double>(t1 - t0).count();
    if (s < best) best = s;
  }
  std::printf("%-44s %.3f s  (%s, result %d)\n", name, best,
              Vm_proves(p.w.data(), (int32_t)p.w.size(), 2) ? "proven" : "checked", result);
}

}  // namespace

// Optional arguments: how many runs to take the best of (5), and "sieve" or
// "fib" to run only that one.
int main(int argc, char **argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  std::string only = argc > 2 ? argv[2] : "";
  if (only != "fib") {
#ifdef ORKA_VM_UNCHECKED_INDEX
    measure("sieve, interpreter, unchecked indexes", sieve(), runs, true);
#else
    measure("sieve, interpreter, checked indexes", sieve(), runs, true);
    measure("sieve, native code (checked indexes)", sieve(), runs, false);
#endif
  }
  if (only != "sieve") {
    measure("fib(30), routine frame, interpreter", fibonacci(30, false), runs, true);
    measure("fib(30), routine frame, native code", fibonacci(30, false), runs, false);
    measure("fib(30), routine frame, checked", fibonacci(30, true), runs, true);
  }
  return 0;
}
