// Fused dispatch: a proven program run without a bound executes its fused
// code, with a bound the plain code. Both must leave every register and
// argument word alike and stop with the same fault at the same word.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <limits>
#include <string>

#include "vm/fuse.h"
#include "vm_program.h"

namespace {

const int32_t INTS = 8;

// Runs body in a frame of INTS registers (r1 = x, r2 = y, r3 = -5 on
// entry), then stores every register in the argument words; compares the
// plain run (bounded) with the fused one (unbounded).
VmOutcome runBoth(const VmProgram &body, int32_t x, int32_t y, const std::string &what) {
  VmProgram p;
  p.ent(INTS, 0, 0).op(Let_RI, 1, x).op(Let_RI, 2, y).op(Let_RI, 3, -5);
  p.w.insert(p.w.end(), body.w.begin(), body.w.end());
  p.op(Lbl_T, 9);
  for (int32_t r = 0; r < INTS; r++) p.op(Put_MR, 256 + r, r);
  p.op(Lev_III);
  EXPECT_TRUE(Vm_proves(p.w.data(), p.index(), INTS)) << what;
  VmOutcome plain = VmProgram_run(p, std::vector<int32_t>(INTS, 0));
  VmOutcome fused = VmProgram_run(p, std::vector<int32_t>(INTS, 0), -1);
  EXPECT_EQ(fused.fault, plain.fault) << what;
  EXPECT_EQ(fused.faultWord, plain.faultWord) << what;
  EXPECT_EQ(fused.args, plain.args) << what;
  EXPECT_EQ(fused.result, plain.result) << what;
  return fused;
}

TEST(VmFuse, CompareThenBranchSetsTheRegisterAndBranchesAlike) {
  const int32_t compares[] = {
#define VM_FUSE_TEST_J(name, rel) name,
      VM_FUSED_COMPARES(VM_FUSE_TEST_J)
#undef VM_FUSE_TEST_J
  };
  const int32_t pairs[][2] = {{-1, 0}, {0, 0}, {1, 0}, {INT_MIN, INT_MAX}, {7, 7}};
  for (int32_t op : compares) {
    bool reg = VmOp_info[op].operand[2] == VM_OPND_R;
    for (const auto &xy : pairs) {
      // The branch skips the Let that marks the fall-through path.
      VmProgram body;
      body.op(op, 4, 1, reg ? 2 : xy[1]).op(Jne_TRI, 8, 4, 0).op(Let_RI, 5, 1).op(Lbl_T, 8);
      runBoth(body, xy[0], xy[1], std::string(VmOp_name(op)) + " " + std::to_string(xy[0]));
    }
  }
}

TEST(VmFuse, OperationThenCopyKeepsBothRegisters) {
  const int32_t ops[] = {
#define VM_FUSE_TEST_L(name, expr) name,
      VM_FUSED_COPIED(VM_FUSE_TEST_L)
#undef VM_FUSE_TEST_L
  };
  for (int32_t op : ops) {
    bool reg = VmOp_info[op].operand[2] == VM_OPND_R;
    VmProgram body;
    // Into a temporary, copied; then into a register that is also a
    // source, copied onto the other source.
    body.op(op, 4, 1, reg ? 2 : 37).op(Let_RR, 5, 4);
    body.op(op, 1, 1, reg ? 2 : -3).op(Let_RR, 2, 1);
    runBoth(body, 0x1234567, -99, VmOp_name(op));
  }
}

// The double pairs, over signs, zeros, infinities and NaNs with payloads
// (which NaN a sum or product keeps is part of the effect).
TEST(VmFuse, DoubleOperationThenCopyKeepsBothRegisters) {
  const int32_t ops[] = {
#define VM_FUSE_TEST_D(name, expr) name,
      VM_FUSED_DCOPIED(VM_FUSE_TEST_D)
#undef VM_FUSE_TEST_D
  };
  const double inf = std::numeric_limits<double>::infinity();
  const double nanA = std::bit_cast<double>(0x7FF8000000000001ull),
               nanB = std::bit_cast<double>(0xFFF8000000000002ull);
  const double pairs[][2] = {{1.5, -2.25}, {0.0, -0.0}, {inf, -inf}, {nanA, nanB}, {3, nanA},
                             {1e308, 0.1}};
  const int32_t floats[] = {0x3FC00000, (int32_t)0x80000000, 0x7F800000, 0x7FC00003};
  for (int32_t op : ops) {
    bool reg = VmOp_info[op].operand[2] == VM_OPND_D;
    for (const auto &xy : pairs)
      for (int32_t f : floats) {
        if (reg && f != floats[0]) continue;
        int32_t c = reg ? 2 : f;
        VmProgram p;
        p.ent(2, 6, 0).loadDouble(1, xy[0]).loadDouble(2, xy[1]);
        p.op(op, 4, 1, c).op(Let_DD, 5, 4);
        p.op(op, 1, 1, c).op(Let_DD, 2, 1);
        for (int32_t d = 0; d < 6; d++) p.op(Put_MD, 256 + 2 * d, d);
        p.op(Lev_III);
        std::string what = std::string(VmOp_name(op)) + " " + std::to_string(xy[0]) + " " +
                           std::to_string(xy[1]) + " " + std::to_string(f);
        VmOutcome plain = VmProgram_run(p, std::vector<int32_t>(12, 0));
        VmOutcome fused = VmProgram_run(p, std::vector<int32_t>(12, 0), -1);
        EXPECT_EQ(fused.args, plain.args) << what;
        EXPECT_EQ(fused.fault, VM_OK) << what;
      }
  }
}

TEST(VmFuse, PairsThatMustStayApartOrThatAlias) {
  struct Case {
    const char *what;
    VmProgram body;
  } cases[] = {
      {"Let then Add reading it", VmProgram().op(Let_RR, 4, 1).op(Add_RRI, 4, 4, 5)},
      {"Let then Add onto its source", VmProgram().op(Let_RR, 4, 1).op(Add_RRI, 1, 1, 1)},
      {"Jne on another register",
       VmProgram().op(Clt_RRR, 4, 1, 2).op(Jne_TRI, 9, 3, 0).op(Let_RI, 5, 1)},
      {"Jne against another value",
       VmProgram().op(Clt_RRR, 4, 1, 2).op(Jne_TRI, 9, 4, 1).op(Let_RI, 5, 1)},
      {"Let of another register", VmProgram().op(Add_RRR, 4, 1, 2).op(Let_RR, 5, 1)},
      // The second instruction is a jump target: the loop runs it alone.
      {"target between",
       VmProgram().op(Let_RI, 6, 3).op(Lbl_T, 7).op(Sub_RRI, 6, 6, 1).op(Add_RRR, 4, 4, 6)
           .op(Cgt_RRI, 5, 6, 0).op(Lbl_T, 10).op(Jne_TRI, 7, 5, 0)},
      {"labels and nops between",
       VmProgram().op(Mul_RRR, 4, 1, 2).op(Lbl_T, 11).op(Nop).op(200).op(Let_RR, 5, 4)},
  };
  for (const Case &c : cases) runBoth(c.body, 6, 7, c.what);
}

TEST(VmFuse, Mul64ShrAloneAndBeforeAnOperationAndCopy) {
  const int32_t shifts[] = {0, 16, 31, 63, 64, 256 + 16, -1};
  for (int32_t s : shifts) {
    VmProgram alone, before, apart;
    alone.op(Mul64Shr_RRRI, 4, 1, 2).op(0, s).op(Add_RRR, 5, 4, 1);
    // The product's register is the operation's source and its copy's
    // destination.
    before.op(Mul64Shr_RRRI, 4, 1, 2).op(0, s).op(Sub_RRR, 5, 4, 1).op(Let_RR, 4, 5);
    apart.op(Mul64Shr_RRRI, 4, 1, 2).op(0, s).op(Lbl_T, 12).op(Xor_RRI, 5, 4, 3)
        .op(Let_RR, 6, 5).op(Lbl_T, 13).op(Jmp_T, 14).op(Lbl_T, 14).op(Cgt_RRI, 7, 7, 0)
        .op(Jne_TRI, 12, 7, 0);
    std::string what = "shift " + std::to_string(s);
    runBoth(alone, -123456789, 987654, what + " alone");
    runBoth(before, 123456789, -987654, what + " before a pair");
    runBoth(apart, INT_MIN, INT_MIN, what + " with a target between");
  }
}

TEST(VmFuse, FaultsNameTheOriginalWord) {
  struct Case {
    const char *what;
    VmProgram body;
    int fault;
  } cases[] = {
      {"division after fused pairs",
       VmProgram().op(Lbl_T, 20).op(Nop).op(Add_RRI, 4, 1, 1).op(Let_RR, 5, 4).op(Lbl_T, 21)
           .op(Div_RRR, 6, 1, 0),
       VM_FAULT_DIV_ZERO},
      {"off the end", VmProgram().op(Clt_RRI, 4, 1, 100).op(Jne_TRI, 30, 4, 0).op(Lbl_T, 30),
       VM_FAULT_OFF_END},
      {"native word after a jump",
       VmProgram().op(Jmp_T, 40).op(Lbl_T, 40).op(Lbl_T, 41).op(CallNative_NIR, 5, 0, 0),
       VM_FAULT_NOT_NATIVE},
  };
  for (const Case &c : cases) {
    VmProgram p = c.body;
    if (c.fault == VM_FAULT_OFF_END) {
      // Runs past the last group: no Lev at the end.
      VmProgram q;
      q.ent(INTS, 0, 0).op(Let_RI, 1, 1);
      q.w.insert(q.w.end(), p.w.begin(), p.w.end());
      VmOutcome plain = VmProgram_run(q, {0});
      VmOutcome fused = VmProgram_run(q, {0}, -1);
      EXPECT_EQ(plain.fault, c.fault) << c.what;
      EXPECT_EQ(fused.fault, c.fault) << c.what;
      EXPECT_EQ(fused.faultWord, q.index()) << c.what;
      continue;
    }
    VmOutcome o = runBoth(p, 5, 0, c.what);
    EXPECT_EQ(o.fault, c.fault) << c.what;
    EXPECT_EQ(o.faultWord, 20 + p.index() - 4) << c.what;
  }
}

// A routine called from fused code returns to the instruction after the
// call, and a loop of fused pairs runs its count.
TEST(VmFuse, CallsAndLoopsInFusedCode) {
  VmProgram p;
  p.ent(INTS, 0, 8).op(Let_RI, 0, 0).op(Let_RI, 1, 0);
  p.op(Lbl_T, 1).op(Put_MR, 0, 1).op(Call_T, 5).op(Get_RM, 3, 1).op(Add_RRR, 4, 0, 3);
  p.op(Let_RR, 0, 4).op(Let_RR, 6, 1).op(Add_RRI, 1, 1, 1).op(Lbl_T, 2);
  p.op(Clt_RRI, 7, 1, 1000).op(Jne_TRI, 1, 7, 0);
  for (int32_t r = 0; r < INTS; r++) p.op(Put_MR, 256 + r, r);
  p.op(Lev_III);
  p.op(Lbl_T, 5).ent(INTS, 0, 8).op(Get_RM, 0, 256).op(Mul_RRR, 1, 0, 0).op(Let_RR, 2, 1);
  p.op(Put_MR, 257, 2).op(Lev_III);
  ASSERT_TRUE(Vm_proves(p.w.data(), p.index(), INTS));
  VmOutcome plain = VmProgram_run(p, std::vector<int32_t>(INTS, 0));
  VmOutcome fused = VmProgram_run(p, std::vector<int32_t>(INTS, 0), -1);
  ASSERT_EQ(plain.fault, VM_OK) << Vm_faultText(plain.fault);
  EXPECT_EQ(fused.args, plain.args);
  EXPECT_EQ(fused.args[0], 332833500);  // the sum of the squares below 1000
}

}  // namespace
