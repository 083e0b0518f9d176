// What the element index test of the machine's arrays costs: a sieve of
// Eratosthenes over an int array of a million elements, run a few times.
// vm_mem_bench runs the machine as it is built; vm_mem_bench_unchecked is
// the same program on a loop built without the test (see CMakeLists.txt),
// so the two figures side by side are the test's price.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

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

const int32_t N = 1000000, ROOT = 1000, PASSES = 10;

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

}  // namespace

// An optional argument: how many runs to take the best of (5).
int main(int argc, char **argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 5;
#ifdef ORKA_VM_UNCHECKED_INDEX
  const char *name = "sieve, unchecked indexes";
#else
  const char *name = "sieve, checked indexes";
#endif
  Program p = sieve();
  double best = 1e30;
  int32_t result = 0;
  for (int i = 0; i < runs; i++) {
    int32_t args[2] = {0, 0};
    auto t0 = std::chrono::steady_clock::now();
    Vm_run(p.w.data(), (int32_t)p.w.size(), 2, args);
    auto t1 = std::chrono::steady_clock::now();
    result = args[0];
    double s = std::chrono::duration<double>(t1 - t0).count();
    if (s < best) best = s;
  }
  std::printf("%-28s %.3f s for %d passes (%s, %d primes below %d)\n", name, best, PASSES,
              Vm_proves(p.w.data(), (int32_t)p.w.size(), 2) ? "proven" : "checked", result, N);
  return 0;
}
