// Speed of the VM's execution loop: word programs built here (an integer
// counting loop, a 16.16 fixed-point loop, a double loop, and the integer
// loop forced onto the checked path), each run a few times; prints the
// executed instructions per second of the best run.
#include <chrono>
#include <cstdio>
#include <cstring>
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

const int32_t LOOPS = 100000000;

// Five simple integer instructions a turn: four arithmetic groups and the
// branch that closes the loop.
Program counting(bool forceChecks) {
  Program p;
  p.op(Ent_III, 8, 0, 0).op(0).op(Let_RI, 0, 0).op(Let_RI, 2, 3);
  p.op(Lbl_T, 1);
  p.op(Add_RRI, 0, 0, 1).op(Xor_RRR, 1, 1, 0).op(Add_RRR, 3, 3, 2).op(Sub_RRI, 4, 3, 7);
  p.op(Jlt_TRI, 1, 0, LOOPS);
  p.op(Put_MR, 256, 1).op(Lev_III);
  // An Ent with other counts, never reached, makes the program unprovable.
  if (forceChecks) p.op(Ent_III, 9, 0, 0).op(0);
  return p;
}

// 16.16: x = x * k >> 16 and an accumulator; five instructions a turn.
Program fixedPoint() {
  Program p;
  p.op(Ent_III, 8, 0, 0).op(0).op(Let_RI, 0, 0).op(Let_RI, 1, 65536).op(Let_RI, 2, 65535);
  p.op(Lbl_T, 1);
  p.op(Mul64Shr_RRRI, 1, 1, 2).op(0, 16).op(Add_RRR, 3, 3, 1).op(Or_RRI, 1, 1, 65536);
  p.op(Add_RRI, 0, 0, 1).op(Jlt_TRI, 1, 0, LOOPS);
  p.op(Put_MR, 256, 3).op(Lev_III);
  return p;
}

// Doubles: x = x * 0.5 + 1.0, a sum, and a double counter compared with an
// integer limit converted once; five instructions a turn.
Program doubles() {
  Program p;
  p.op(Ent_III, 8, 8, 0).op(0).op(Let_RI, 0, LOOPS).op(Let_DR, 3, 0);
  p.op(Lbl_T, 1);
  p.op(Mul_DDF, 0, 0, 0x3F000000).op(Add_DDF, 0, 0, 0x3F800000).op(Add_DDD, 1, 1, 0);
  p.op(Add_DDF, 2, 2, 0x3F800000).op(Jlt_TDD, 1, 2, 3);
  p.op(Let_RD, 4, 1).op(Put_MR, 256, 4).op(Lev_III);
  return p;
}

void measure(const char *name, const Program &p, double instructions) {
  double best = 1e30;
  int32_t result = 0;
  for (int i = 0; i < 5; i++) {
    int32_t args[2] = {0, 0};
    auto t0 = std::chrono::steady_clock::now();
    Vm_run(p.w.data(), (int32_t)p.w.size(), 2, args);
    auto t1 = std::chrono::steady_clock::now();
    result = args[0];
    double s = std::chrono::duration<double>(t1 - t0).count();
    if (s < best) best = s;
  }
  std::printf("%-28s %8.1f M instructions/s  (%.3f s, result %d)\n", name,
              instructions / best / 1e6, best, result);
}

}  // namespace

int main() {
  const double turn = 5.0 * LOOPS;
  measure("integer loop", counting(false), turn);
  measure("integer loop, checked", counting(true), turn);
  measure("fixed-point loop", fixedPoint(), turn);
  measure("double loop", doubles(), turn);
  return 0;
}
