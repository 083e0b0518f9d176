// The opcodes' effects, the machine's frames and calls, and the faults that
// stop a program breaking the machine's limits.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>

#include "vm/natives.h"
#include "vm_program.h"

namespace {

// An F operand is the bit pattern of a float held in an instruction word, for example 0x3FC00000
// for 1.5.
int32_t floatBits(float f) { return std::bit_cast<int32_t>(f); }
// NaN is unequal to itself, so a result expected to be NaN is checked with std::isnan or by its
// bits and not with EXPECT_EQ.
const double NaN = std::nan("");

// Runs `body` in a frame of 8 integer and 4 double registers, then stores
// I[0] as argument word 0 and D[0] as argument words 1 and 2. The program
// runs in all four variants of the loop: proven or checked (an unreachable
// Ent with other counts defeats the proof), bounded or not; all must agree.
VmOutcome runInFrame(const VmProgram &body) {
  VmProgram p;
  p.ent(8, 4, 0);
  p.w.insert(p.w.end(), body.w.begin(), body.w.end());
  // Lev copies the argument words back to the caller, so storing the two registers there is how a
  // body's result gets out. A body must therefore leave its integer result in I[0] and its double
  // result in D[0].
  p.op(Put_MR, 256, 0).op(Put_MD, 257, 0).op(Lev_III);
  VmProgram checked = p;
  // This Ent stands after Lev and is not reached. It asks for 9 integer registers where the first
  // asked for 8, so no single frame size holds for the whole program.
  checked.ent(9, 4, 0);
  VmOutcome o = VmProgram_run(p, {0, 0, 0});
  EXPECT_EQ(o.fault, VM_OK) << Vm_faultText(o.fault) << " at " << o.faultWord;
  VmOutcome c = VmProgram_run(checked, {0, 0, 0});
  EXPECT_EQ(c.fault, VM_OK) << Vm_faultText(c.fault) << " at " << c.faultWord;
  EXPECT_EQ(c.args, o.args) << "checked run differs";
  for (const VmProgram *q : {&p, &checked}) {
    std::vector<int32_t> args = {0, 0, 0};
    // Vm_run ends the process on a fault, where VmProgram_run hands the fault back. A body given
    // to this helper must therefore run through to Lev, or the whole test program stops here.
    Vm_run(q->w.data(), q->index(), 3, args.data());
    EXPECT_EQ(args, o.args) << "unbounded run differs";
  }
  return o;
}

struct IntCase {
  int32_t op;
  bool regForm;  // y in I[2] (C = 2) or the word C itself
  int32_t x, y, expect;
};

// Sums, differences and products wrap to 32 bits: INT_MAX + 1 is INT_MIN, and 65536 * 65536 is
// 2^32, whose low word is 0. Shift counts use their low 5 bits, so 33 shifts by 1, 36 by 4 and -1
// by 31. A right shift copies the sign: -8 by 1 is -4.
TEST(VmOps, IntegerArithmeticAndComparisons) {
  // Division rounds toward zero and the remainder takes the sign of the dividend: -7 by 2 gives -3
  // and -1. INT_MIN modulo -1 is 0, while the same division is a fault and is tested with the
  // faults. The RIR forms swap the operands: Sub_RIR with x = 3 and y = 10 gives 10 - 3 = 7.
  const IntCase cases[] = {
      {Or_RRI, false, 0xF0, 0x0F, 0xFF},      {Or_RRR, true, 0x100, 1, 0x101},
      {Xor_RRI, false, 0xFF, 0x0F, 0xF0},     {Xor_RRR, true, -1, 1, -2},
      {And_RRI, false, 0xFF, 0x3C, 0x3C},     {And_RRR, true, -1, 0x70, 0x70},
      {Shl_RRI, false, 1, 33, 2},             {Shl_RRR, true, 1, 31, INT_MIN},
      {Shr_RRI, false, -8, 1, -4},            {Shr_RRR, true, INT_MIN, 31, -1},
      {Shr_RRI, false, 16, 36, 1},            {Shl_RRI, false, 3, -1, INT_MIN},
      {Add_RRI, false, INT_MAX, 1, INT_MIN},  {Add_RRR, true, 5, -7, -2},
      {Sub_RRI, false, INT_MIN, 1, INT_MAX},  {Sub_RRR, true, 3, 10, -7},
      {Mul_RRI, false, 65536, 65536, 0},      {Mul_RRR, true, -3, 7, -21},
      {Mul_RRI, false, INT_MIN, -1, INT_MIN},
      {Div_RRI, false, -7, 2, -3},            {Div_RRR, true, 7, -2, -3},
      {Div_RRI, false, INT_MAX, -1, -INT_MAX}, {Div_RRR, true, INT_MIN, 1, INT_MIN},
      {Mod_RRI, false, -7, 2, -1},            {Mod_RRR, true, 7, -2, 1},
      {Mod_RRI, false, INT_MIN, -1, 0},       {Mod_RRR, true, INT_MIN, 3, -2},
      {Sub_RIR, false, 3, 10, 7},             {Sub_RIR, false, 1, INT_MIN, INT_MAX},
      {Div_RIR, false, 3, 10, 3},             {Div_RIR, false, -2, 7, -3},
      {Mod_RIR, false, 3, 10, 1},             {Mod_RIR, false, 4, -7, -3},
      {Clt_RRI, false, -1, 0, 1},             {Clt_RRR, true, 0, 0, 0},
      {Cge_RRI, false, 0, 0, 1},              {Cge_RRR, true, -1, 0, 0},
      {Cle_RRI, false, 1, 1, 1},              {Cle_RRR, true, 2, 1, 0},
      {Cgt_RRI, false, INT_MIN, INT_MAX, 0},  {Cgt_RRR, true, 1, -1, 1},
      {Ceq_RRI, false, 5, 5, 1},              {Ceq_RRR, true, 5, 6, 0},
      {Cne_RRI, false, 5, 6, 1},              {Cne_RRR, true, 5, 5, 0},
  };
  for (const IntCase &t : cases) {
    VmProgram p;
    // Both registers are loaded for either form, so the forms differ just in C: the register
    // number 2, or y itself.
    p.op(Let_RI, 1, t.x).op(Let_RI, 2, t.y).op(t.op, 0, 1, t.regForm ? 2 : t.y);
    EXPECT_EQ(runInFrame(p).args[0], t.expect) << "op " << t.op << " x " << t.x << " y " << t.y;
  }
}

TEST(VmOps, MovesKeepTheWordItself) {
  VmProgram p;
  p.op(Let_RI, 3, -123456).op(Let_RR, 0, 3);
  EXPECT_EQ(runInFrame(p).args[0], -123456);
}

TEST(VmOps, FixedPointHelpers) {
  // The full 64-bit product is shifted right with sign fill and its low word kept. 196608 * 131072
  // is 6 * 2^32, and shifted by 16 that is 6 * 65536 = 393216. A count of 64 is not reduced to 0:
  // it leaves only the sign, -1 for -35. The square of INT_MIN is 2^62, which shifted by 32 is
  // 2^30.
  struct Mul64 { int32_t x, y, shift, expect; } products[] = {
      {196608, 131072, 16, 393216},  // 3.0 * 2.0 = 6.0
      {1073741824, 8, 0, 0},         // low word of 2^33
      {-5, 7, 64, -1},
      {5, 7, 64, 0},
      {5, 7, 256, 35},  // only the low 8 bits of the shift count
      {-1, 1, 1, -1},
      {INT_MIN, INT_MIN, 32, 0x40000000},
  };
  for (const Mul64 &t : products) {
    VmProgram p;
    // The shift count does not fit into the first group, which holds the opcode and three
    // registers, so it stands in the second word of the next group.
    p.op(Let_RI, 1, t.x).op(Let_RI, 2, t.y).op(Mul64Shr_RRRI, 0, 1, 2).op(0, t.shift);
    EXPECT_EQ(runInFrame(p).args[0], t.expect) << t.x << " * " << t.y << " >> " << t.shift;
  }
  // Values are scaled by 65536 and a full turn is 65536 as well, so 16384 is a quarter turn with
  // cosine 0 and sine 65536. Negative angles and angles past a full turn wrap around. Results are
  // rounded: the sine of an eighth turn is 46340.95 and gives 46341. The root of 4 is sqrt(4 /
  // 65536) * 65536 = 512, and a negative input gives INT_MIN.
  struct Unary { int32_t op, x, expect; } unary[] = {
      {Cos_RR, 0, 65536},        {Cos_RR, 16384, 0},         {Sin_RR, 16384, 65536},
      {Cos_RR, 32768, -65536},   {Cos_RR, 8192, 46341},      {Sin_RR, 8192, 46341},
      {Cos_RR, -16384, 0},       {Sin_RR, -16384, -65536},   {Sin_RR, 32768, 0},
      {Sin_RR, 65536 + 16384, 65536},
      {Sqrt_RR, 65536, 65536},   {Sqrt_RR, 131072, 92682},   {Sqrt_RR, 4, 512},
      {Sqrt_RR, 0, 0},           {Sqrt_RR, -1, INT_MIN},
  };
  for (const Unary &t : unary) {
    VmProgram p;
    p.op(Let_RI, 1, t.x).op(t.op, 0, 1);
    EXPECT_EQ(runInFrame(p).args[0], t.expect) << "op " << t.op << " of " << t.x;
  }
}

// A branch has the label number in A and compares register B with C, which is a register number or
// the value itself.
TEST(VmOps, IntegerBranches) {
  struct Case { int32_t op; bool regForm; int32_t x, y; bool taken; } cases[] = {
      {Jlt_TRI, false, -1, 0, true},  {Jlt_TRR, true, 0, 0, false},
      {Jge_TRI, false, 0, 0, true},   {Jge_TRR, true, -1, 0, false},
      {Jle_TRI, false, 1, 1, true},   {Jle_TRR, true, 2, 1, false},
      {Jgt_TRI, false, INT_MIN, INT_MAX, false}, {Jgt_TRR, true, 1, -1, true},
      {Jeq_TRI, false, 5, 5, true},   {Jeq_TRR, true, 5, 6, false},
      {Jne_TRI, false, 5, 6, true},   {Jne_TRR, true, 5, 5, false},
  };
  for (const Case &t : cases) {
    VmProgram p;
    p.op(Let_RI, 1, t.x).op(Let_RI, 2, t.y).op(t.op, 7, 1, t.regForm ? 2 : t.y);
    // The fall-through path stores 0 and jumps over the taken path, which starts at label 7 and
    // stores 1. I[0] thus tells which way the branch went.
    p.op(Let_RI, 0, 0).op(Jmp_T, 8).op(Lbl_T, 7).op(Let_RI, 0, 1).op(Lbl_T, 8);
    EXPECT_EQ(runInFrame(p).args[0], t.taken) << "op " << t.op;
  }
}

struct DoubleCase {
  int32_t op;
  char form;  // 'u': D[B] only, 'f': C is F(y), 'd': C = 2 with D[2] = y
  double x, y, expect;
};

// The DFD forms put the float first: Sub_DFD with x = 0.5 and y = 2 gives 2 - 0.5 = 1.5. Dividing
// by zero is no fault for doubles but gives an infinity or NaN, unlike the integer forms. The
// numbered Floor_DD opcodes are all expected to round down just as Floor_DD does, so -7.1 gives
// -8.
TEST(VmOps, DoubleArithmeticAndFunctions) {
  const double inf = INFINITY;
  const DoubleCase cases[] = {
      {Sub_DFD, 'f', 0.5, 2, 1.5},   {Div_DFD, 'f', 4, 1, 0.25},   {Add_DDF, 'f', 1.25, 0.5, 1.75},
      {Add_DDD, 'd', 1e300, 1e300, 2e300}, {Sub_DDF, 'f', 1, 0.25, 0.75}, {Sub_DDD, 'd', 1, 3, -2},
      {Mul_DDF, 'f', 3, 0.5, 1.5},   {Mul_DDD, 'd', -2, 1e308, -inf}, {Div_DDF, 'f', 1, 4, 0.25},
      {Div_DDD, 'd', 1, 0, inf},     {Div_DDD, 'd', 0, 0, NaN},     {Div_DDF, 'f', -1, 0, -inf},
      {Fabs_DD, 'u', -2.5, 0, 2.5},  {Sqrt_DD, 'u', 2.25, 0, 1.5},  {Sqrt_DD, 'u', -1, 0, NaN},
      {Exp_DD, 'u', 0, 0, 1},        {Log_DD, 'u', 1, 0, 0},        {Log_DD, 'u', 0, 0, -inf},
      {Log_DD, 'u', -1, 0, NaN},     {Cos_DD, 'u', 0, 0, 1},        {Sin_DD, 'u', 0, 0, 0},
      {Tan_DD, 'u', 0, 0, 0},        {Pow_DDD, 'd', 2, 10, 1024},   {Pow_DDD, 'd', -8, 1.0 / 3, NaN},
      {Floor_DD, 'u', -1.5, 0, -2},  {Floor_DD_89, 'u', 2.5, 0, 2}, {Floor_DD_90, 'u', -0.5, 0, -1},
      {Floor_DD_91, 'u', 7.9, 0, 7}, {Floor_DD_92, 'u', -7.1, 0, -8}, {Floor_DD_93, 'u', 1e20, 0, 1e20},
      {Floor_DD_94, 'u', 0.999, 0, 0}, {Ceil_DD, 'u', -1.5, 0, -1}, {Ceil_DD, 'u', 1.25, 0, 2},
  };
  for (const DoubleCase &t : cases) {
    VmProgram p;
    p.loadDouble(1, t.x).loadDouble(2, t.y);
    // The 'f' rows narrow y to a float, so their y values are ones that a float holds exactly. In
    // the 'u' rows C is unused and set to 0.
    int32_t c = t.form == 'd' ? 2 : t.form == 'f' ? floatBits((float)t.y) : 0;
    p.op(t.op, 0, 1, c);
    // Argument word 0 belongs to I[0], so the double is put together from words 1 and 2.
    double got = VmOutcome_double(runInFrame(p), 1);
    if (std::isnan(t.expect)) EXPECT_TRUE(std::isnan(got)) << "op " << t.op;
    else EXPECT_EQ(got, t.expect) << "op " << t.op << " x " << t.x << " y " << t.y;
  }
}

// Neg_DD flips the sign bit whatever the value, which a product with -1
// does not do for a NaN.
TEST(VmOps, DoubleNegationFlipsTheSignBit) {
  // Both zeros, both infinities and NaNs of either sign are listed because they are the values
  // where changing the sign bit is easily confused with arithmetic.
  const double values[] = {2.5, 0.0, -0.0, INFINITY, -INFINITY, NaN, -NaN};
  for (double x : values) {
    VmProgram p;
    p.loadDouble(1, x).op(Neg_DD, 0, 1);
    double got = VmOutcome_double(runInFrame(p), 1);
    // The bits are compared because 0.0 == -0.0 would hide a missing sign change and a NaN would
    // fail a comparison by value.
    EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(x) ^ (1ull << 63)) << x;
  }
}

TEST(VmOps, DoubleMovesAndConversions) {
  struct Load { VmProgram p; double expect; };
  // Let_DF widens a float, so -0.1f arrives as the double nearest to that float and not as -0.1.
  // Let_DQ takes the two halves of a double with the low word first: 0 and 0x3FF80000 make 1.5.
  // INT_MIN converts exactly, since a double holds each 32-bit integer.
  Load loads[] = {
      {VmProgram().op(Let_DF, 0, 0x3FC00000), 1.5},
      {VmProgram().op(Let_DF, 0, floatBits(-0.1f)), (double)-0.1f},
      {VmProgram().op(Let_DQ, 0, 0, 0x3FF80000), 1.5},
      {VmProgram().op(Let_DQ, 3, 0, 0x40000000).op(Let_DD, 0, 3), 2.0},
      {VmProgram().op(Let_RI, 5, INT_MIN).op(Let_DR, 0, 5), -2147483648.0},
  };
  for (const Load &t : loads) EXPECT_EQ(VmOutcome_double(runInFrame(t.p), 1), t.expect);

  // Conversion cuts off the fraction before the range counts: 2147483647.9 becomes INT_MAX and
  // -2147483648.9 becomes INT_MIN, both in range. What does not fit after that gives INT_MIN, and
  // so do NaN and the infinity.
  struct Conv { double v; int32_t expect; } conversions[] = {
      {2.7, 2}, {-2.7, -2}, {-0.9, 0}, {NaN, INT_MIN}, {2147483647.9, INT_MAX},
      {2147483648.0, INT_MIN}, {-2147483648.9, INT_MIN}, {1e10, INT_MIN}, {-INFINITY, INT_MIN},
  };
  for (const Conv &t : conversions) {
    VmProgram p;
    p.loadDouble(1, t.v).op(Let_RD, 0, 1);
    EXPECT_EQ(runInFrame(p).args[0], t.expect) << t.v;
  }
}

TEST(VmOps, DoubleComparisonsAndBranches) {
  // A comparison with NaN does not hold, apart from "not equal", which does. This matters when a
  // condition is inverted: "not less" is no replacement for "greater or equal" once NaN can occur.
  // The two zeros compare as equal.
  struct Case { int32_t op; char form; double x, y; bool holds; } sets[] = {
      {Clt_RDF, 'f', 1, 2, true},   {Clt_RDD, 'd', NaN, 1, false}, {Cge_RDF, 'f', 2, 2, true},
      {Cge_RDD, 'd', NaN, NaN, false}, {Cle_RDF, 'f', 3, 2, false}, {Cle_RDD, 'd', -0.0, 0.0, true},
      {Cgt_RDF, 'f', 2.5, 2, true}, {Cgt_RDD, 'd', 1, NaN, false}, {Ceq_RDF, 'f', 0.5, 0.5, true},
      {Ceq_RDD, 'd', NaN, NaN, false}, {Cne_RDF, 'f', 1, 1, false}, {Cne_RDD, 'd', NaN, NaN, true},
  };
  for (const Case &t : sets) {
    VmProgram p;
    p.loadDouble(1, t.x).loadDouble(2, t.y);
    p.op(t.op, 0, 1, t.form == 'd' ? 2 : floatBits((float)t.y));
    // The expected bool is compared as a number, so a comparison that holds must store exactly 1
    // and not some other nonzero word.
    EXPECT_EQ(runInFrame(p).args[0], t.holds) << "op " << t.op;
  }
  // The branches follow the same NaN rules as the comparisons. The numbered Jlt_TDF opcodes are
  // expected to branch like Jlt_TDF itself.
  Case branches[] = {
      {Jlt_TDF_110, 'f', 1, 2, true}, {Jlt_TDF_111, 'f', 1, 2, true}, {Jlt_TDF, 'f', 1, 2, true},
      {Jlt_TDF_111, 'f', 3, 2, false}, {Jlt_TDD, 'd', NaN, NaN, false}, {Jge_TDF, 'f', 2, 2, true},
      {Jge_TDD, 'd', NaN, 0, false}, {Jle_TDF, 'f', 2, 1, false}, {Jle_TDD, 'd', 1, 1, true},
      {Jgt_TDF, 'f', 3, 2, true},  {Jgt_TDD, 'd', 1, 2, false},  {Jeq_TDF, 'f', 2, 2, true},
      {Jeq_TDD, 'd', NaN, NaN, false}, {Jne_TDF, 'f', 2, 2, false}, {Jne_TDD, 'd', NaN, NaN, true},
  };
  for (const Case &t : branches) {
    VmProgram p;
    p.loadDouble(1, t.x).loadDouble(2, t.y);
    p.op(t.op, 7, 1, t.form == 'd' ? 2 : floatBits((float)t.y));
    p.op(Let_RI, 0, 0).op(Jmp_T, 8).op(Lbl_T, 7).op(Let_RI, 0, 1).op(Lbl_T, 8);
    EXPECT_EQ(runInFrame(p).args[0], t.holds) << "op " << t.op;
  }
}

// Index 0 is the first local word and index 256 the first argument word, and a double takes two
// neighbouring words. The stored 1.5 therefore goes to argument words 0 and 1 and the 42 to word
// 2. Word 3 comes in as 100 and goes back as 101.
TEST(VmOps, FrameAreaLoadsAndStores) {
  VmProgram p;
  p.ent(4, 2, 4);
  p.op(Put_MI, 0, 42).op(Get_RM, 1, 0);          // local word 0
  p.op(Put_MQ, 2, 0, 0x3FF80000).op(Get_DM, 0, 2);  // locals 2 and 3 hold 1.5
  p.op(Put_MD, 256, 0).op(Put_MR, 258, 1);      // results in the argument area
  p.op(Get_RM, 2, 259).op(Add_RRI, 2, 2, 1).op(Put_MR, 259, 2);
  p.op(Lev_III);
  VmOutcome o = VmProgram_run(p, {7, 7, 7, 100});
  ASSERT_EQ(o.fault, VM_OK) << Vm_faultText(o.fault);
  EXPECT_EQ(VmOutcome_double(o, 0), 1.5);
  EXPECT_EQ(o.args[2], 42);
  EXPECT_EQ(o.args[3], 101);
}

TEST(VmControl, LabelsAndSkippedGroups) {
  // A label defined twice jumps to its later definition; opcodes past the
  // list (124 today) and -1 are one-group no-operations.
  VmProgram p;
  p.ent(2, 0, 0).op(Let_RI, 0, 0).op(Jmp_T, 5);
  p.op(Lbl_T, 5).op(Let_RI, 0, 1);
  // The group past the list carries the words of a Let that would put 99 into I[0]. Skipping just
  // the opcode word and not the whole group would run it.
  p.op(Lbl_T, 5).op(VM_OPCODE_COUNT, Let_RI, 0, 99).op(-1, 1, 2, 3).op(Add_RRI, 0, 0, 10);
  p.op(Put_MR, 256, 0).op(Lev_III);
  // The jump goes past the Let that stores 1, so the result is 0 + 10. Landing on the earlier
  // label would give 11.
  EXPECT_EQ(VmProgram_run(p, {0}).args[0], 10);
}

TEST(VmControl, LabelInAContinuationGroup) {
  // The second group of Ent starts with 3: the pre-pass defines label 9
  // there, so the loop jumps back to the group after Ent.
  VmProgram p;
  p.op(Ent_III, 4, 0, 0).op(Lbl_T, 9);
  // I[1] is not set before the loop, so the count relies on registers starting at zero. It goes 1,
  // 2, 3 and the branch fails at 3. Had Ent run again on each jump, the register would start over
  // and the loop would not end.
  p.op(Add_RRI, 1, 1, 1).op(Jlt_TRI, 9, 1, 3).op(Put_MR, 256, 1).op(Lev_III);
  VmOutcome o = VmProgram_run(p, {0});
  EXPECT_EQ(o.fault, VM_OK);
  EXPECT_EQ(o.args[0], 3);
}

TEST(VmControl, ContinuationGroupsThatReadLikeJumpsKeepTheirWords) {
  // The second groups start with Jmp_T and Jlt_TRI; labels 16 and 1 exist,
  // yet the shift count stays 16 and the native still reads register 1.
  VmTestHost host;
  VmProgram p;
  p.ent(4, 0, 0).op(Let_RI, 1, 196608).op(Let_RI, 2, 131072);
  // The word 16 stands where a jump has its label number. Replacing it with the position of label
  // 16 would change the shift and so the product.
  p.op(Mul64Shr_RRRI, 0, 1, 2).op(Jmp_T, 16);
  p.op(Let_RI, 1, host.text("%d\n")).op(Let_RI, 2, 7);
  // The second group begins with an opcode number, yet its other words are register numbers: I[1]
  // holds the format and I[2] the value 7. The number of characters printed goes to I[3], which is
  // 2 for "7\n".
  p.op(CallNative_NIR, Vm_nativeWord(0), 2, 3).op(Jlt_TRI, 1, 2, 0);
  p.op(Put_MR, 256, 0).op(Put_MR, 257, 3).op(Lev_III);
  // The labels stand behind Lev, so they are defined but not reached in a correct run. Ending up
  // there would stop with -1.
  p.op(Lbl_T, 16).op(Lbl_T, 1).op(Halt_I, -1);
  testing::internal::CaptureStdout();
  VmOutcome o = VmProgram_run(p, {0, 0}, 1000000, &host.h);
  // Printed text may still sit in the stdio buffer, so it is flushed before the captured output is
  // compared.
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "7\n");
  EXPECT_EQ(o.fault, VM_OK);
  EXPECT_EQ(o.args, (std::vector<int32_t>{393216, 2}));
}

TEST(VmControl, HugeLabelNumbersNeedNoTable) {
  VmProgram p;
  // The jump must pass the first Halt, so a result of 1 would mean that it was not taken. A table
  // with one entry for each number up to the label would need two billion entries.
  p.ent(1, 0, 0).op(Jmp_T, 2000000000).op(Halt_I, 1).op(Lbl_T, 2000000000).op(Halt_I, 2);
  EXPECT_EQ(VmProgram_run(p).result, 2);
}

TEST(VmControl, ArgumentsAndResults) {
  // Odd n: exactly n words come back, the pad word never leaves the store.
  VmProgram p;
  // Index 258 is argument word 2, the last of the three given. Lev returns argument word 0 as the
  // result, which is still 1.
  p.ent(1, 0, 0).op(Put_MI, 258, 30).op(Lev_III);
  VmOutcome o = VmProgram_run(p, {1, 2, 3});
  EXPECT_EQ(o.result, 1);
  EXPECT_EQ(o.args, (std::vector<int32_t>{1, 2, 30}));

  // n = 0 has no argument word 0: the result is 0.
  VmProgram q;
  q.ent(1, 0, 0).op(Lev_III);
  EXPECT_EQ(VmProgram_run(q).result, 0);

  // Halt returns the word A and copies nothing back.
  VmProgram h;
  // The 5 is written to the argument area before the Halt, yet the caller still sees 1 afterwards:
  // the copy back belongs to Lev.
  h.ent(1, 0, 0).op(Put_MI, 256, 5).op(Halt_I, -77);
  VmOutcome ho = VmProgram_run(h, {1});
  EXPECT_EQ(ho.result, -77);
  EXPECT_EQ(ho.args[0], 1);
}

// Caller: I[1] = 11, local 0 = 5, call; the routine returns 10 * its
// argument through the caller's local 0 and clobbers its own registers.
// With calleeInts different from 4 the frames differ and every operand is
// checked while running: both ways must agree.
VmProgram callProgram(int32_t calleeInts, bool haltInside) {
  VmProgram p;
  // The call takes no operands but its label. What the caller keeps in its local words becomes the
  // argument area of the routine.
  p.ent(4, 1, 2).op(Let_RI, 1, 11).op(Put_MI, 0, 5).op(Call_T, 1);
  p.op(Get_RM, 2, 0).op(Put_MR, 256, 2).op(Put_MR, 257, 1).op(Lev_III);
  // Index 256 here is the caller's local 0, so the routine reads 5 and stores 50 there. The 99
  // goes into the routine's own I[1] and must not show up in the caller's.
  p.op(Lbl_T, 1).ent(calleeInts, 1, 2).op(Get_RM, 0, 256).op(Mul_RRI, 0, 0, 10);
  p.op(Let_RI, 1, 99).op(Put_MR, 256, 0);
  // A Halt inside the routine ends the whole run with 123, not just the call, so the caller's
  // stores into the arguments do not happen.
  if (haltInside) p.op(Halt_I, 123);
  p.op(Lev_III);
  return p;
}

TEST(VmControl, CallAndReturn) {
  for (int32_t ints : {4, 5}) {
    VmOutcome o = VmProgram_run(callProgram(ints, false), {0, 0, 0});
    ASSERT_EQ(o.fault, VM_OK) << Vm_faultText(o.fault) << " at " << o.faultWord;
    EXPECT_EQ(o.args[0], 50);
    EXPECT_EQ(o.args[1], 11);  // the caller's register survived the call
    VmOutcome h = VmProgram_run(callProgram(ints, true), {0, 0, 0});
    EXPECT_EQ(h.result, 123);
    // Nothing is copied back after a Halt, whatever the depth of the call, so the arguments keep
    // their zeros.
    EXPECT_EQ(h.args, (std::vector<int32_t>{0, 0, 0}));
  }
}

TEST(VmControl, RecursionGrowsAndMovesTheStore) {
  // fib(n) with its argument and result in the caller's local 0; each
  // frame has 256 registers, so the store is reallocated many times.
  for (int32_t ints : {256, 200}) {
    VmProgram p;
    p.ent(256, 256, 2).op(Put_MI, 0, 20).op(Call_T, 1).op(Get_RM, 0, 0).op(Put_MR, 256, 0);
    p.op(Lev_III);
    // Below 2 the branch goes straight to label 2 with n still in I[0], so fib(0) is 0 and fib(1)
    // is 1.
    p.op(Lbl_T, 1).ent(ints, 256, 2).op(Get_RM, 0, 256).op(Jlt_TRI, 2, 0, 2);
    // The first result waits in I[2] while the second call runs. That call may move the store, so
    // a frame address kept across it would be stale and this sum wrong.
    p.op(Sub_RRI, 1, 0, 1).op(Put_MR, 0, 1).op(Call_T, 1).op(Get_RM, 2, 0);
    p.op(Sub_RRI, 1, 0, 2).op(Put_MR, 0, 1).op(Call_T, 1).op(Get_RM, 3, 0);
    p.op(Add_RRR, 0, 2, 3).op(Lbl_T, 2).op(Put_MR, 256, 0).op(Lev_III);
    // The larger bound leaves room for the tens of thousands of calls that fib(20) = 6765 takes.
    VmOutcome o = VmProgram_run(p, {0}, 10000000);
    ASSERT_EQ(o.fault, VM_OK) << Vm_faultText(o.fault) << " at " << o.faultWord;
    EXPECT_EQ(o.args[0], 6765);
  }
}

TEST(VmNativeCall, FormsReadTheirGroups) {
  // printf with B = 2 reads three registers and occupies eight words; the
  // result register gets the character count.
  VmTestHost host;
  int32_t fmt = host.text("%d-%d\n");
  VmProgram p;
  p.ent(8, 0, 0).op(Let_RI, 1, fmt).op(Let_RI, 2, 41).op(Let_RI, 3, 42);
  // B counts the format and one value, so the 42 in I[3] is named in the group but not printed,
  // and the second conversion comes out as 0. The five characters of "41-0\n" are counted into
  // I[5].
  p.op(CallNative_NIR, Vm_nativeWord(0), 2, 5).op(0, 1, 2, 3);
  p.op(Put_MR, 256, 5).op(Lev_III);
  testing::internal::CaptureStdout();
  VmOutcome o = VmProgram_run(p, {0}, 1000000, &host.h);
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "41-0\n");
  EXPECT_EQ(o.fault, VM_OK);
  EXPECT_EQ(o.args[0], 5);

  // Nine values in four groups: the values after the format fill its
  // conversions in order.
  int32_t fmt9 = host.text("%d%d%d%d%d%d%d%d");
  VmProgram q;
  q.ent(10, 0, 0);
  for (int r = 1; r <= 8; r++) q.op(Let_RI, r, r);
  q.op(Let_RI, 9, fmt9).op(CallNative_NIR, Vm_nativeWord(0), 9, 0);
  // Each further group carries three register numbers after its first word. The format is the
  // first argument and sits in I[9], so the registers are listed as 9, then 1 to 8, to print the
  // digits in order.
  q.op(0, 9, 1, 2).op(0, 3, 4, 5).op(0, 6, 7, 8).op(Lev_III);
  testing::internal::CaptureStdout();
  EXPECT_EQ(VmProgram_run(q, {}, 1000000, &host.h).fault, VM_OK);
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "12345678");
}

// A program with the fault it must stop with and the index of the word where the offending
// instruction begins.
struct FaultCase {
  const char *name;
  VmProgram program;
  std::vector<int32_t> args;
  int fault;
  int32_t word;
};

TEST(VmFaults, StopTheRunAtTheOffendingWord) {
  // A plain small number in the place of a native's word, which the machine must refuse and not
  // call.
  const int32_t notNative = 5;
  // Ent takes two groups of four words, so the first instruction after it is at word 8 and the
  // next at 12. A form cut short is reported at its own start, while running off the end names the
  // first word past the program. Registers start at zero, which makes the divisor of Div_RIR zero
  // without a Let. The endless recursion stops at the Ent that cannot get its frame, not at the
  // call.
  FaultCase cases[] = {
      {"undefined label", VmProgram().ent(1, 0, 0).op(Jmp_T, 5), {}, VM_FAULT_LABEL, 8},
      {"negative label", VmProgram().ent(1, 0, 0).op(Lbl_T, -1).op(Jmp_T, -1), {}, VM_FAULT_LABEL, 12},
      {"undefined huge label", VmProgram().ent(1, 0, 0).op(Call_T, 1 << 30), {}, VM_FAULT_LABEL, 8},
      {"branch to undefined label",
       VmProgram().ent(2, 0, 0).op(Jeq_TRI, 9, 0, 0), {}, VM_FAULT_LABEL, 8},
      {"off the end", VmProgram().ent(1, 0, 0).op(Let_RI, 0, 1), {}, VM_FAULT_OFF_END, 12},
      {"label after the last group",
       VmProgram().ent(1, 0, 0).op(Jmp_T, 4).op(Lbl_T, 4), {}, VM_FAULT_OFF_END, 16},
      {"two-group form cut short", VmProgram().ent(3, 0, 0).op(Mul64Shr_RRRI, 0, 1, 2), {},
       VM_FAULT_OFF_END, 8},
      {"integer register", VmProgram().ent(2, 0, 0).op(Let_RI, 2, 1), {}, VM_FAULT_INT_REG, 8},
      {"negative register", VmProgram().ent(2, 0, 0).op(Let_RR, 0, -1), {}, VM_FAULT_INT_REG, 8},
      {"register before Ent", VmProgram().op(Let_RI, 0, 1), {}, VM_FAULT_INT_REG, 0},
      {"double register", VmProgram().ent(2, 1, 0).op(Let_DF, 1, 0), {}, VM_FAULT_DOUBLE_REG, 8},
      {"local word", VmProgram().ent(2, 0, 1).op(Put_MI, 1, 0), {}, VM_FAULT_AREA, 8},
      {"argument word", VmProgram().ent(2, 0, 0).op(Put_MI, 257, 0), {0}, VM_FAULT_AREA, 8},
      {"double's second word", VmProgram().ent(2, 0, 1).op(Put_MQ, 0, 0, 0), {}, VM_FAULT_AREA, 8},
      {"negative area index", VmProgram().ent(2, 0, 4).op(Get_RM, 0, -1), {}, VM_FAULT_AREA, 8},
      {"call without frame", VmProgram().op(Lbl_T, 1).op(Call_T, 1), {}, VM_FAULT_CALL_NO_FRAME, 4},
      {"Lev without frame", VmProgram().op(Lev_III), {}, VM_FAULT_LEV_NO_FRAME, 0},
      {"Lev without call", VmProgram().ent(1, 0, 0).ent(1, 0, 0).op(Lev_III), {},
       VM_FAULT_LEV_NO_CALL, 16},
      {"division by zero", VmProgram().ent(2, 0, 0).op(Div_RRI, 0, 1, 0), {}, VM_FAULT_DIV_ZERO, 8},
      {"remainder by zero", VmProgram().ent(2, 0, 0).op(Mod_RRR, 0, 1, 0), {}, VM_FAULT_DIV_ZERO, 8},
      {"division by zero register", VmProgram().ent(2, 0, 0).op(Div_RIR, 0, 1, 7), {},
       VM_FAULT_DIV_ZERO, 8},
      {"division overflow",
       VmProgram().ent(2, 0, 0).op(Let_RI, 1, INT_MIN).op(Div_RRI, 0, 1, -1), {},
       VM_FAULT_DIV_OVERFLOW, 12},
      {"not a native", VmProgram().ent(2, 0, 0).op(CallNative_NIR, notNative, 0, 0), {},
       VM_FAULT_NOT_NATIVE, 8},
      {"ten native arguments",
       VmProgram().ent(2, 0, 0).op(CallNative_NIR, Vm_nativeWord(0), 10, 0).op(0).op(0).op(0), {},
       VM_FAULT_NATIVE_ARGS, 8},
      {"native groups cut short",
       VmProgram().ent(2, 0, 0).op(CallNative_NIR, Vm_nativeWord(3), 4, 0).op(0), {},
       VM_FAULT_OFF_END, 8},
      {"native register", VmProgram().ent(2, 0, 0).op(CallNative_NIR, Vm_nativeWord(3), 1, 0).op(0, 0, 0, 2),
       {}, VM_FAULT_INT_REG, 8},
      {"negative frame count", VmProgram().ent(1, -2, 0), {}, VM_FAULT_FRAME_SIZE, 0},
      {"huge frame", VmProgram().ent(1 << 30, 0, 0), {}, VM_FAULT_FRAME_SIZE, 0},
      {"endless recursion", VmProgram().op(Lbl_T, 1).ent(0, 0, 0).op(Call_T, 1), {},
       VM_FAULT_FRAME_DEPTH, 4},
      {"instruction bound", VmProgram().op(Lbl_T, 1).op(Jmp_T, 1), {}, VM_FAULT_LIMIT, 4},
      {"waitInf", VmProgram().ent(1, 0, 0).op(CallNative_NIR, Vm_nativeWord(4), 0, 0), {},
       VM_FAULT_WAIT_INF, 8},
  };
  for (FaultCase &t : cases) {
    // With the bound and, where the program ends by itself, without it.
    for (int64_t bound : {int64_t{5000000}, int64_t{-1}}) {
      // The program that tests the bound jumps to itself for good, so without a bound the run
      // would not come back.
      if (bound < 0 && t.fault == VM_FAULT_LIMIT) continue;
      VmOutcome o = VmProgram_run(t.program, t.args, bound);
      EXPECT_EQ(o.fault, t.fault) << t.name << ": " << Vm_faultText(o.fault);
      EXPECT_EQ(o.faultWord, t.word) << t.name;
      // A run that stops with a fault gives 0 as its result, so the result alone does not tell a
      // fault from a normal end.
      EXPECT_EQ(o.result, 0) << t.name;
    }
  }
}

// An instruction is run only from a whole group of four words. The Halt at word 8 has two, so it
// is not executed: the result is a fault at that word and not the value 5.
TEST(VmFaults, PartialLastGroupIsTheEnd) {
  VmProgram p;
  p.ent(1, 0, 0);
  p.w.insert(p.w.end(), {Halt_I, 5});  // only two words of a group
  VmOutcome o = VmProgram_run(p);
  EXPECT_EQ(o.fault, VM_FAULT_OFF_END);
  EXPECT_EQ(o.faultWord, 8);
}

TEST(VmFaultsDeathTest, VmRunReportsAndExits) {
  VmProgram p;
  // Ent covers words 0 to 7 and Let words 8 to 11, so the division is at word 12, the number the
  // message must name.
  p.ent(2, 0, 0).op(Let_RI, 1, 3).op(Div_RRI, 0, 1, 0).op(Lev_III);
  int32_t args[1] = {0};
  // Vm_run has no way to return a fault, so it prints one line and exits with status 1. The test
  // library runs the call in a child process to see both.
  EXPECT_EXIT(Vm_run(p.w.data(), p.index(), 1, args), testing::ExitedWithCode(1),
              "^vm: division by zero at word 12\n$");
}

}  // namespace
