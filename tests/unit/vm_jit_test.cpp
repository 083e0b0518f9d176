// The native code's own ways: what it keeps in machine registers from one
// instruction to the next (a register's value, a division's quotient and
// remainder) must never outlive the value, and code that no path reaches
// may hold any word at all. Every program runs bounded in the interpreter,
// then as native code and in the interpreter alone (vm_program.h), and all
// must agree; the cases also pin the values.
#include <gtest/gtest.h>

#include <climits>

#include "vm/jit.h"
#include "vm/natives.h"
#include "vm_program.h"

namespace {

const int32_t INTS = 8;

// body in a frame of INTS registers (r1 = x, r2 = y on entry); then every
// register goes to the argument words.
VmOutcome inFrame(const VmProgram &body, int32_t x, int32_t y) {
  VmProgram p;
  p.ent(INTS, 0, 0).op(Let_RI, 1, x).op(Let_RI, 2, y);
  p.w.insert(p.w.end(), body.w.begin(), body.w.end());
  p.op(Lbl_T, 9);
  for (int32_t r = 0; r < INTS; r++) p.op(Put_MR, 256 + r, r);
  p.op(Lev_III);
  EXPECT_TRUE(Vm_proves(p.w.data(), p.index(), INTS));
  return VmProgram_run(p, std::vector<int32_t>(INTS, 0));
}

TEST(VmJit, EveryOpcodeHasATemplate) {
  if (!VmJit_available()) GTEST_SKIP() << "no native code on this processor";
  for (int32_t op = 0; op < VM_OPCODE_COUNT; op++) EXPECT_TRUE(VmJit_hasTemplate(op)) << VmOp_name(op);
}

TEST(VmJit, DivisionsOfTheSameOperandsShareOneDivide) {
  struct Case {
    const char *what;
    VmProgram body;
    int32_t x, y;
    int fault;
    int32_t r3, r4;  // expected I[3] and I[4] when no fault
  } cases[] = {
      {"remainder then quotient", VmProgram().op(Mod_RRR, 3, 1, 2).op(Add_RRI, 5, 3, 1)
           .op(Div_RRR, 4, 1, 2), -7, 2, VM_OK, -1, -3},
      {"quotient then remainder", VmProgram().op(Div_RRR, 3, 1, 2).op(Mod_RRR, 4, 1, 2), 7, -2,
       VM_OK, -3, 1},
      {"by -1: no overflow for the remainder, then the quotient overflows",
       VmProgram().op(Mod_RRR, 3, 1, 2).op(Div_RRR, 4, 1, 2), INT_MIN, -1, VM_FAULT_DIV_OVERFLOW, 0, 0},
      {"by -1 both ways", VmProgram().op(Div_RRR, 3, 1, 2).op(Mod_RRR, 4, 1, 2), 5, -1, VM_OK, -5,
       0},
      {"a dividend written between", VmProgram().op(Mod_RRR, 3, 1, 2).op(Add_RRI, 1, 1, 10)
           .op(Div_RRR, 4, 1, 2), 7, 3, VM_OK, 1, 5},
      {"the divisor written between", VmProgram().op(Mod_RRR, 3, 1, 2).op(Let_RI, 2, 5)
           .op(Div_RRR, 4, 1, 2), 17, 3, VM_OK, 2, 3},
      {"the result over its own dividend", VmProgram().op(Div_RRR, 1, 1, 2).op(Mod_RRR, 4, 1, 2)
           .op(Let_RR, 3, 1), 50, 7, VM_OK, 7, 0},
      {"a jump target between", VmProgram().op(Mod_RRR, 3, 1, 2).op(Lbl_T, 20)
           .op(Div_RRR, 4, 1, 2).op(Add_RRI, 1, 1, 7).op(Cgt_RRI, 5, 1, 30).op(Jne_TRI, 9, 5, 0)
           .op(Jmp_T, 20), 8, 3, VM_OK, 2, 9},
      {"immediate divisors", VmProgram().op(Mod_RRI, 3, 1, 10).op(Div_RRI, 4, 1, 10), -95, 0,
       VM_OK, -5, -9},
      {"immediate -1", VmProgram().op(Mod_RRI, 3, 1, -1).op(Div_RRI, 4, 1, -1), INT_MIN, 0,
       VM_FAULT_DIV_OVERFLOW, 0, 0},
      {"immediate 0", VmProgram().op(Div_RRR, 3, 1, 2).op(Mod_RRI, 4, 1, 0), 1, 1,
       VM_FAULT_DIV_ZERO, 0, 0},
      {"an immediate dividend", VmProgram().op(Mod_RIR, 3, 2, 100).op(Div_RIR, 4, 2, 100), 0, 7,
       VM_OK, 2, 14},
  };
  for (const Case &c : cases) {
    VmOutcome o = inFrame(c.body, c.x, c.y);
    EXPECT_EQ(o.fault, c.fault) << c.what << ": " << Vm_faultText(o.fault);
    if (c.fault != VM_OK || o.fault != VM_OK) continue;
    EXPECT_EQ(o.args[3], c.r3) << c.what;
    EXPECT_EQ(o.args[4], c.r4) << c.what;
  }
}

// A constant divisor divides by a multiply and shifts, a register one
// through doubles: both must give C's truncated quotient and remainder for
// every sign, the extremes, and exact multiples and their neighbours.
TEST(VmJit, QuotientsAndRemaindersOfEveryKind) {
  const int32_t divisors[] = {1, 2, 3, 5, 7, 10, 16, 641, 7919, 65536, 1 << 30, INT_MAX, INT_MIN,
                              INT_MIN + 1, -2, -3, -7, -10, -65536, 1000000007, -1000000007};
  std::vector<int32_t> dividends = {0, 1, -1, 2, -2, 9, -9, 100, -100, INT_MAX, INT_MIN,
                                    INT_MIN + 1, INT_MAX - 1, 123456789, -987654321};
  for (int32_t d : divisors) {
    std::vector<int32_t> xs = dividends;
    for (int64_t k : {-3, -1, 1, 2, 3}) {
      int64_t v = (int64_t)d * k;
      if (v >= INT_MIN && v <= INT_MAX)
        for (int64_t e = -1; e <= 1; e++)
          if (v + e >= INT_MIN && v + e <= INT_MAX) xs.push_back((int32_t)(v + e));
    }
    // r1 = x, r2 = d: the four forms into the argument words.
    VmProgram p;
    p.ent(8, 0, 0).op(Let_RI, 2, d);
    for (size_t k = 0; k < xs.size(); k++) {
      p.op(Let_RI, 1, xs[k]).op(Div_RRI, 3, 1, d).op(Mod_RRI, 4, 1, d);
      p.op(Div_RRR, 5, 1, 2).op(Mod_RRR, 6, 1, 2);
      for (int32_t r = 0; r < 4; r++) p.op(Put_MR, 256 + (int32_t)(4 * k) + r, 3 + r);
    }
    p.op(Lev_III);
    ASSERT_TRUE(Vm_proves(p.w.data(), p.index(), (int32_t)(4 * xs.size())));
    VmOutcome o = VmProgram_run(p, std::vector<int32_t>(4 * xs.size(), 0));
    ASSERT_EQ(o.fault, VM_OK) << d;
    for (size_t k = 0; k < xs.size(); k++) {
      int32_t x = xs[k];
      if (x == INT_MIN && d == -1) continue;
      int32_t q = x / d, r = x % d;
      for (int32_t f = 0; f < 4; f++)
        EXPECT_EQ(o.args[4 * k + f], f % 2 ? r : q) << x << (f % 2 ? " % " : " / ") << d
                                                    << (f < 2 ? " (constant)" : " (register)");
    }
  }
}

TEST(VmJit, ARegisterKeptInEaxNeverOutlivesItsValue) {
  struct Case {
    const char *what;
    VmProgram body;
    int32_t r3;
  } cases[] = {
      // The Let_RI writes r3 while eax still holds the sum.
      {"an immediate written over it", VmProgram().op(Add_RRR, 3, 1, 2).op(Let_RI, 3, 99)
           .op(Add_RRI, 3, 3, 1), 100},
      {"a load from the frame area", VmProgram().op(Add_RRR, 3, 1, 2).op(Put_MR, 256, 1)
           .op(Get_RM, 3, 256).op(Add_RRI, 3, 3, 1), 6},
      // The loop's body falls into its condition and is jumped to.
      {"a loop", VmProgram().op(Let_RI, 3, 0).op(Lbl_T, 30).op(Add_RRR, 3, 3, 1)
           .op(Sub_RRI, 2, 2, 1).op(Cgt_RRI, 4, 2, 0).op(Jne_TRI, 30, 4, 0), 25},
      {"a compare that sets, then the register read",
       VmProgram().op(Cle_RRR, 3, 1, 2).op(Jne_TRI, 9, 3, 1).op(Add_RRI, 3, 3, 41), 42},
  };
  for (const Case &c : cases) EXPECT_EQ(inFrame(c.body, 5, 5).args[3], c.r3) << c.what;
}

// Ent clears only what its frame may read before writing it; whatever a
// frame left before in the same place must never show. Each body runs in
// a routine entered where another one has just written every register and
// local word, and leaves its results in main's local words.
TEST(VmJit, AFrameReadsZeroWhereItHasNotWritten) {
  enum { DIRTY = 1, BODY, L1, L2 };
  struct Case {
    const char *what;
    VmProgram body;
    int32_t m0, m1;  // main's local words 0 and 1 at the end
  } cases[] = {
      {"a register read first", VmProgram().op(Put_MR, 256, 5).op(Put_MR, 257, 7), 0, 0},
      {"written on one way only", VmProgram().op(Let_RI, 1, 7).op(Jeq_TRI, L1, 1, 7)
           .op(Let_RI, 5, 9).op(Lbl_T, L1).op(Put_MR, 256, 5).op(Put_MR, 257, 1), 0, 7},
      {"written later in a loop", VmProgram().op(Let_RI, 1, 0).op(Lbl_T, L1)
           .op(Add_RRR, 6, 6, 5).op(Let_RI, 5, 42).op(Add_RRI, 1, 1, 1).op(Jlt_TRI, L1, 1, 3)
           .op(Put_MR, 256, 6), 84, 0},
      {"written before read", VmProgram().op(Let_RI, 5, 3).op(Add_RRR, 6, 5, 5)
           .op(Put_MR, 256, 6).op(Put_MR, 257, 5), 6, 3},
      {"a double register", VmProgram().op(Put_MD, 256, 2), 0, 0},
      {"a double written, another read", VmProgram().op(Let_DF, 1, 0x3FC00000)
           .op(Add_DDD, 3, 1, 2).op(Let_RD, 0, 3).op(Put_MR, 256, 0), 1, 0},
      {"a local word", VmProgram().op(Get_RM, 0, 1).op(Put_MR, 256, 0).op(Put_MI, 0, 5)
           .op(Get_RM, 2, 0).op(Put_MR, 257, 2), 0, 5},
      {"the index of an element access", VmProgram().op(NewI_RI, 0, 4).op(StI_AXI, 0, 3, 8)
           .op(LdI_RAI, 1, 0, 0).op(Put_MR, 256, 1), 8, 0},
      {"the other side of a branch", VmProgram().op(Jmp_T, L2).op(Lbl_T, L1)
           .op(Put_MR, 256, 4).op(Jmp_T, L1 + 10).op(Lbl_T, L2).op(Let_RI, 3, 1)
           .op(Jeq_TRI, L1, 3, 1).op(Lbl_T, L1 + 10), 0, 0},
  };
  for (const Case &c : cases) {
    VmProgram p;
    p.ent(4, 2, 4).op(Call_T, DIRTY).op(Call_T, BODY);
    p.op(Get_RM, 0, 0).op(Put_MR, 256, 0).op(Get_RM, 0, 1).op(Put_MR, 257, 0).op(Lev_III);
    p.op(Lbl_T, DIRTY).ent(8, 4, 2);
    for (int32_t r = 0; r < 8; r++) p.op(Let_RI, r, 1000 + r);
    for (int32_t d = 0; d < 4; d++) p.op(Let_DF, d, 0x40490FDB);  // 3.14159...
    p.op(Put_MI, 0, 55).op(Put_MI, 1, 66).op(Lev_III);
    p.op(Lbl_T, BODY).ent(8, 4, 2);
    p.w.insert(p.w.end(), c.body.w.begin(), c.body.w.end());
    p.op(Lev_III);
    ASSERT_TRUE(Vm_proves(p.w.data(), p.index(), 2)) << c.what;
    VmOutcome o = VmProgram_run(p, {-1, -1});
    EXPECT_EQ(o.fault, VM_OK) << c.what << ": " << Vm_faultText(o.fault);
    EXPECT_EQ(o.args[0], c.m0) << c.what;
    EXPECT_EQ(o.args[1], c.m1) << c.what;
  }
}

// Calls and returns keep their frames, however small, and the run goes
// on after each return, also with no argument words (an empty store).
TEST(VmJit, CallsAndReturnsOfEverySize) {
  for (int32_t args : {0, 2}) {
    VmProgram p;
    p.ent(0, 0, 0).op(Call_T, 1).op(Call_T, 2).op(Halt_I, 7);
    p.op(Lbl_T, 1).ent(0, 0, 0).op(Call_T, 2).op(Lev_III);
    p.op(Lbl_T, 2).ent(3, 1, 1).op(Lev_III);
    VmOutcome o = VmProgram_run(p, std::vector<int32_t>(args, 0));
    EXPECT_EQ(o.fault, VM_OK) << args;
    EXPECT_EQ(o.result, 7) << args;
  }
}

// Which NaN a sum or product of two NaNs keeps is left to the processor
// and to the order a compiler puts the operands in: the machine keeps the
// one its effect names first (D[C] for Add_DDD and Mul_DDD, F(C) for the
// immediate forms), quieted.
TEST(VmJit, TwoNaNsKeepTheFirstOperandsNaN) {
  const int32_t negativeNaN = (int32_t)0xFFC00001, positiveNaN = 0x7FC00002;  // floats
  struct Case {
    const char *what;
    int32_t op, c;
    uint64_t expect;
  } cases[] = {
      {"Add_DDD", Add_DDD, 1, 0xFFF8000020000000},
      {"Mul_DDD", Mul_DDD, 1, 0xFFF8000020000000},
      {"Add_DDF", Add_DDF, negativeNaN, 0xFFF8000020000000},
      {"Mul_DDF", Mul_DDF, negativeNaN, 0xFFF8000020000000},
      {"Sub_DDD", Sub_DDD, 1, 0x7FF8000040000000},  // D[B] - D[C]: D[B] first
  };
  for (const Case &c : cases) {
    VmProgram p;
    p.ent(2, 3, 0).op(Let_DF, 0, positiveNaN).op(Let_DF, 1, negativeNaN);
    p.op(c.op, 2, 0, c.c).op(Put_MD, 256, 2).op(Lev_III);
    VmOutcome o = VmProgram_run(p, {0, 0});
    uint64_t bits = (uint64_t)(uint32_t)o.args[0] | (uint64_t)(uint32_t)o.args[1] << 32;
    EXPECT_EQ(bits, c.expect) << c.what;
  }
}

// Code after a label that no jump names and no path reaches is proven
// with any frame until its Ent: it may name any register at all.
TEST(VmJit, WildWordsInCodeThatNeverRuns) {
  VmProgram p;
  p.ent(INTS, 2, 2).op(Let_RI, 1, 3).op(Put_MR, 256, 1).op(Lev_III);
  p.op(Lbl_T, 5).op(Add_RRR, 0x7FFFFFF0, 0x7FFFFFF1, 0x40000000).op(Let_DD, 0x7FFFFFF0, 3);
  p.op(Put_MR, 0x7FFFFFF0, 0).op(Get_DM, 1, INT_MAX - 1).op(Mul64Shr_RRRI, 0x7FFFFFF0, 1, 2);
  p.op(0, 3);
  p.op(Lev_III);
  ASSERT_TRUE(Vm_proves(p.w.data(), p.index(), 1));
  EXPECT_EQ(VmProgram_run(p, {0}).args[0], 3);
}

}  // namespace
