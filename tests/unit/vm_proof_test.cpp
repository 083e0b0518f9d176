// The proof that lets the loop skip operand checks, for programs whose
// routines have frames of their own: which programs it proves, and, on
// random programs of several routines, that a proven run and a checked run
// of the same program always give the same outcome.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "vm_program.h"

namespace {

// The program ended by a Halt, and the same with an Ent of other counts
// behind the Halt, which no path reaches and which defeats the proof.
struct TwoWays {
  VmProgram plain, checked;
};

TwoWays twoWays(const VmProgram &p) {
  TwoWays t{p, p};
  t.plain.op(Halt_I, -1);
  t.checked.op(Halt_I, -1).ent(1, 0, 3);
  return t;
}

void expectSameOutcome(const VmOutcome &a, const VmOutcome &b, const std::string &what) {
  EXPECT_EQ(a.fault, b.fault) << what << ": " << Vm_faultText(a.fault) << " / "
                              << Vm_faultText(b.fault);
  EXPECT_EQ(a.faultWord, b.faultWord) << what;
  EXPECT_EQ(a.result, b.result) << what;
  EXPECT_EQ(a.args, b.args) << what;
  EXPECT_EQ(a.detail.index, b.detail.index) << what;
  EXPECT_EQ(a.detail.count, b.detail.count) << what;
}

struct ProofCase {
  const char *name;
  VmProgram program;
  bool proven;
  int fault;  // of the run, proven or checked
};

// g: a routine with a frame of its own that adds its two argument words
// (the caller's local words 0 and 1) into the caller's local word 1.
VmProgram &addRoutine(VmProgram &p, int32_t label, int32_t secondArg = 257) {
  p.op(Lbl_T, label).ent(3, 0, 0).op(Get_RM, 0, 256).op(Get_RM, 1, secondArg);
  return p.op(Add_RRR, 2, 0, 1).op(Put_MR, 257, 2).op(Lev_III);
}

TEST(VmProof, RoutinesWithFramesOfTheirOwn) {
  std::vector<ProofCase> cases;
  {
    // main (8 registers, 2 locals) and a helper (3 registers, 4 locals)
    // both call g; g's upper area is at least 2 words either way.
    VmProgram p;
    p.ent(8, 1, 2).op(Put_MI, 0, 20).op(Put_MI, 1, 22).op(Call_T, 1).op(Call_T, 2);
    p.op(Get_RM, 7, 1).op(Put_MR, 256, 7).op(Lev_III);
    p.op(Lbl_T, 2).ent(3, 0, 4).op(Put_MI, 0, 100).op(Put_MI, 1, 1).op(Call_T, 1);
    p.op(Get_RM, 0, 1).op(Put_MR, 257, 0).op(Lev_III);
    addRoutine(p, 1);
    cases.push_back({"one routine, callers of two sizes", p, true, VM_OK});
  }
  {
    // As above, but g reads a third argument word: the helper has it, main
    // does not.
    VmProgram p;
    p.ent(8, 1, 2).op(Call_T, 2).op(Call_T, 1).op(Lev_III);
    p.op(Lbl_T, 2).ent(3, 0, 4).op(Call_T, 1).op(Lev_III);
    addRoutine(p, 1, 258);
    cases.push_back({"an argument one caller lacks", p, false, VM_FAULT_AREA});
  }
  {
    // A routine that uses its caller's registers before its own Ent.
    VmProgram p;
    p.ent(8, 0, 2).op(Call_T, 2).op(Call_T, 1).op(Lev_III);
    p.op(Lbl_T, 2).ent(3, 0, 2).op(Call_T, 1).op(Lev_III);
    p.op(Lbl_T, 1).op(Let_RI, 5, 1).ent(2, 0, 0).op(Lev_III);
    cases.push_back({"a caller's register before Ent", p, false, VM_FAULT_INT_REG});
  }
  {
    // Recursion with a frame of its own, deeper than main's.
    VmProgram p;
    p.ent(1, 0, 2).op(Put_MI, 0, 50).op(Call_T, 1).op(Get_RM, 0, 1).op(Put_MR, 256, 0);
    p.op(Lev_III);
    p.op(Lbl_T, 1).ent(6, 2, 2).op(Get_RM, 0, 256).op(Let_RI, 5, 0).op(Jeq_TRI, 2, 0, 0);
    p.op(Sub_RRI, 1, 0, 1).op(Put_MR, 0, 1).op(Call_T, 1).op(Get_RM, 5, 1);
    p.op(Lbl_T, 2).op(Add_RRR, 5, 5, 0).op(Put_MR, 257, 5).op(Lev_III);
    cases.push_back({"recursion", p, true, VM_OK});
  }
  {
    // A routine nobody calls still has its frame, which its body keeps to.
    VmProgram p;
    p.ent(2, 0, 0).op(Put_MI, 256, 9).op(Lev_III);
    addRoutine(p, 1);
    cases.push_back({"a routine nobody calls", p, true, VM_OK});
  }
  {
    VmProgram p;
    p.ent(2, 0, 0).op(Lev_III);
    p.op(Lbl_T, 1).ent(2, 0, 0).op(Let_RI, 2, 0).op(Lev_III);
    cases.push_back({"a routine nobody calls, outside its frame", p, false, VM_OK});
  }
  {
    // Before any Ent only the argument words exist.
    VmProgram p;
    p.op(Put_MI, 257, 7).ent(2, 0, 0).op(Get_RM, 0, 257).op(Put_MR, 256, 0).op(Lev_III);
    cases.push_back({"argument words before Ent", p, true, VM_OK});
  }
  {
    VmProgram p;
    p.op(Let_RI, 0, 7).ent(2, 0, 0).op(Lev_III);
    cases.push_back({"a register before Ent", p, false, VM_FAULT_INT_REG});
  }
  {
    // A label reached in main's frame and, by a jump, in g's smaller one.
    VmProgram p;
    p.ent(6, 0, 2).op(Lbl_T, 3).op(Let_RI, 4, 1).op(Call_T, 1).op(Lev_III);
    p.op(Lbl_T, 1).ent(2, 0, 0).op(Jmp_T, 3);
    cases.push_back({"one label in two frames", p, false, VM_FAULT_INT_REG});
  }
  for (const ProofCase &t : cases) {
    TwoWays w = twoWays(t.program);
    EXPECT_EQ(Vm_proves(w.plain.w.data(), w.plain.index(), 4), t.proven) << t.name;
    EXPECT_FALSE(Vm_proves(w.checked.w.data(), w.checked.index(), 4)) << t.name;
    VmOutcome a = VmProgram_run(w.plain, {0, 0, 0, 0});
    VmOutcome b = VmProgram_run(w.checked, {0, 0, 0, 0});
    EXPECT_EQ(a.fault, t.fault) << t.name << ": " << Vm_faultText(a.fault);
    expectSameOutcome(a, b, t.name);
  }
}

// Random programs: main and a few routines, each with a frame of its own
// and a body of random instructions whose register, frame-area and array
// operands now and then leave the frame; routines call each other (and
// themselves), branch forward, and end with Lev.
VmProgram randomProgram(std::mt19937 &rng) {
  auto pick = [&](int32_t n) { return (int32_t)(rng() % (uint32_t)n); };
  auto rare = [&] { return pick(80) == 0; };
  const int32_t routines = 1 + pick(4);
  VmProgram p;
  for (int32_t r = 0; r <= routines; r++) {
    int32_t ints = 2 + pick(5), doubles = pick(3), locals = 2 + pick(3);
    if (r > 0) p.op(Lbl_T, 100 + r);
    p.ent(ints, doubles, locals);
    auto reg = [&] { return rare() ? ints + pick(3) : pick(ints); };
    auto dreg = [&] { return rare() ? doubles + pick(2) : pick(std::max(doubles, 1)); };
    auto word = [&] { return pick(2) ? pick(locals + (rare() ? 2 : 0)) : 256 + pick(rare() ? 5 : 2); };
    int32_t forward = 0;  // labels placed so far in this routine
    int32_t length = 4 + pick(14);
    for (int32_t i = 0; i < length; i++) {
      switch (pick(12)) {
        case 0: p.op(Let_RI, reg(), pick(7) - 2); break;
        case 1: p.op(Add_RRR, reg(), reg(), reg()); break;
        case 2: p.op(Put_MR, word(), reg()); break;
        case 3: p.op(Get_RM, reg(), word()); break;
        case 4: if (doubles) p.op(Let_DR, dreg(), reg()); break;
        case 5: if (doubles) p.op(Put_MD, word(), dreg()); break;
        case 6: p.op(Call_T, 101 + pick(routines)); break;
        case 7: p.op(Jlt_TRI, 1000 * (r + 1) + forward, reg(), pick(3)); break;
        case 8: p.op(Lbl_T, 1000 * (r + 1) + forward++); break;
        case 9: p.op(NewI_RI, reg(), 1 + pick(3)); break;
        case 10: p.op(StI_AXR, reg(), reg(), reg()); break;
        case 11: p.op(LdI_RAI, reg(), reg(), pick(4)); break;
      }
    }
    for (int32_t k = forward; k < forward + 3; k++) p.op(Lbl_T, 1000 * (r + 1) + k);
    p.op(Lev_III);
  }
  return p;
}

TEST(VmProof, ProvenAndCheckedRunsOfRandomProgramsAgree) {
  std::mt19937 rng(20240615);
  int proven = 0, clean = 0;
  const int programs = 5000;
  for (int i = 0; i < programs; i++) {
    TwoWays w = twoWays(randomProgram(rng));
    bool isProven = Vm_proves(w.plain.w.data(), w.plain.index(), 4);
    proven += isProven;
    ASSERT_FALSE(Vm_proves(w.checked.w.data(), w.checked.index(), 4));
    VmOutcome a = VmProgram_run(w.plain, {1, 2, 3, 4}, 20000);
    VmOutcome b = VmProgram_run(w.checked, {1, 2, 3, 4}, 20000);
    expectSameOutcome(a, b, "program " + std::to_string(i));
    if (a.fault == VM_OK) {
      // Unbounded, a proven program runs its fused code.
      clean++;
      std::vector<int32_t> args = {1, 2, 3, 4};
      int32_t result = Vm_run(w.plain.w.data(), w.plain.index(), 4, args.data());
      EXPECT_EQ(result, a.result) << i;
      EXPECT_EQ(args, a.args) << i;
    }
    if (isProven) {
      // A proven program never meets a register or frame-area fault.
      EXPECT_NE(a.fault, VM_FAULT_INT_REG) << i;
      EXPECT_NE(a.fault, VM_FAULT_DOUBLE_REG) << i;
      EXPECT_NE(a.fault, VM_FAULT_AREA) << i;
    }
  }
  // The programs must exercise both loops, and not only by faulting.
  EXPECT_GT(proven, programs / 5);
  EXPECT_LT(proven, programs * 4 / 5);
  EXPECT_GT(clean, programs / 20);
}

}  // namespace
