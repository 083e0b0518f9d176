// Arrays: making them, every form of element load and store, the checks
// that no proof removes, their life with the frame that made them, deep
// recursion; native calls that pass doubles; and word text written with the
// header's macros, run from end to end.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "lex/calc.h"
#include "prepro/preprocessor.h"
#include "vm/natives.h"
#include "vm/resolver.h"
#include "unit_support.h"
#include "vm_program.h"

namespace {

// Runs p, ended by a Halt, as it is and with an Ent of other counts behind
// the Halt, which no path reaches and which keeps the program from being
// proven: both must give the same outcome, which is returned.
VmOutcome runBothWays(const VmProgram &program, std::vector<int32_t> args = {0, 0, 0, 0},
                      int64_t bound = 10000000, VmHost *host = nullptr) {
  VmProgram p = program;
  p.op(Halt_I, -1);
  VmProgram checked = p;
  checked.ent(1, 0, 3);
  EXPECT_FALSE(Vm_proves(checked.w.data(), checked.index(), (int32_t)args.size()));
  VmOutcome o = VmProgram_run(p, args, bound, host);
  VmOutcome c = VmProgram_run(checked, args, bound, host);
  EXPECT_EQ(c.fault, o.fault) << Vm_faultText(c.fault) << " / " << Vm_faultText(o.fault);
  EXPECT_EQ(c.faultWord, o.faultWord);
  EXPECT_EQ(c.args, o.args);
  EXPECT_EQ(c.detail.index, o.detail.index);
  EXPECT_EQ(c.detail.count, o.detail.count);
  if (o.fault == VM_OK) {
    // Unbounded, a proven program runs its fused code: the same again.
    std::vector<int32_t> unbounded = args;
    EXPECT_EQ(Vm_run(p.w.data(), p.index(), (int32_t)args.size(), unbounded.data(), host), o.result);
    EXPECT_EQ(unbounded, o.args);
  }
  return o;
}

// The word for an operand of an element access: the array (its number in
// register 0 or 1, or the number itself), the index (in register 2, or the
// word) or the value (int in register 3 or the word; double in D[2]).
int32_t elementWord(VmOperand kind, int32_t number, int32_t index, int32_t value) {
  switch (kind) {
    case VM_OPND_AI: return 0;
    case VM_OPND_AD: return 1;
    case VM_OPND_GI: case VM_OPND_GD: return number;
    case VM_OPND_XR: return 2;
    case VM_OPND_XI: return index;
    case VM_OPND_R: return 3;
    case VM_OPND_I: return value;
    case VM_OPND_D: return 2;
    default: return -999;
  }
}

std::vector<int32_t> opcodesNamed(const char *prefix) {
  std::vector<int32_t> ops;
  for (int32_t op = 0; op < VM_OPCODE_COUNT; op++)
    if (std::string(VmOp_name(op)).rfind(prefix, 0) == 0) ops.push_back(op);
  return ops;
}

TEST(VmArrays, EveryStoreFormMeetsEveryLoadFormAtBothEnds) {
  // Array 0 holds 10 ints and array 1 10 doubles (their numbers also in
  // registers 0 and 1). Each store form writes the first or the last
  // element, each load form reads it back; the neighbour stays 0.
  const int32_t N = 10;
  for (bool doubles : {false, true}) {
    std::vector<int32_t> stores = opcodesNamed(doubles ? "StD_" : "StI_");
    std::vector<int32_t> loads = opcodesNamed(doubles ? "LdD_" : "LdI_");
    ASSERT_EQ(stores.size(), doubles ? 4u : 8u);
    ASSERT_EQ(loads.size(), 4u);
    for (int32_t index : {0, N - 1}) {
      for (int32_t st : stores) {
        for (int32_t ld : loads) {
          const int32_t number = doubles ? 1 : 0, value = -123457;
          const int32_t neighbour = index == 0 ? 1 : N - 2;
          VmProgram p;
          p.ent(8, 4, 0).op(NewI_RI, 0, N).op(NewD_RI, 1, N);
          p.op(Let_RI, 2, index).op(Let_RI, 3, value).loadDouble(2, value + 0.25);
          const VmOpInfo &s = VmOp_info[st], &l = VmOp_info[ld];
          p.op(st, elementWord(s.operand[0], number, index, value),
               elementWord(s.operand[1], number, index, value),
               elementWord(s.operand[2], number, index, value));
          p.op(ld, doubles ? 3 : 4, elementWord(l.operand[1], number, index, value),
               elementWord(l.operand[2], number, index, value));
          p.op(Let_RI, 2, neighbour);
          p.op(ld, doubles ? 0 : 5, elementWord(l.operand[1], number, 0, 0),
               elementWord(l.operand[2], number, neighbour, 0));
          if (doubles) p.op(Put_MD, 256, 3).op(Put_MD, 258, 0);
          else p.op(Put_MR, 256, 4).op(Put_MR, 257, 5);
          p.op(Lev_III);
          SCOPED_TRACE(std::string(VmOp_name(st)) + " then " + VmOp_name(ld) + " at " +
                       std::to_string(index));
          VmOutcome o = runBothWays(p);
          ASSERT_EQ(o.fault, VM_OK) << Vm_faultText(o.fault) << " at " << o.faultWord;
          if (doubles) {
            EXPECT_EQ(VmOutcome_double(o, 0), value + 0.25);
            EXPECT_EQ(VmOutcome_double(o, 2), 0.0);
          } else {
            EXPECT_EQ(o.args[0], value);
            EXPECT_EQ(o.args[1], 0);
          }
        }
      }
    }
  }
}

TEST(VmArrays, AFrameMakesZeroedArraysAndTakesThemAlongWhenItIsLeft) {
  // main makes arrays 0 and 1, then calls f twice. f makes an array, which
  // is number 2 both times and zeroed both times although the first call
  // wrote 7 into it; f returns its number and the element it found.
  VmProgram p;
  p.ent(4, 0, 4).op(NewI_RI, 0, 3).op(NewD_RI, 1, 2);
  p.op(Call_T, 1).op(Get_RM, 0, 0).op(Get_RM, 1, 1).op(Put_MR, 256, 0).op(Put_MR, 257, 1);
  p.op(Call_T, 1).op(Get_RM, 0, 0).op(Get_RM, 1, 1).op(Put_MR, 258, 0).op(Put_MR, 259, 1);
  p.op(Lev_III);
  p.op(Lbl_T, 1).ent(4, 0, 0).op(NewI_RI, 0, 5).op(LdI_RAI, 1, 0, 4).op(StI_AII, 0, 4, 7);
  p.op(Put_MR, 256, 0).op(Put_MR, 257, 1).op(Lev_III);
  VmOutcome o = runBothWays(p);
  ASSERT_EQ(o.fault, VM_OK) << Vm_faultText(o.fault);
  EXPECT_EQ(o.args, (std::vector<int32_t>{2, 0, 2, 0}));

  // After f's return its array is gone: its number names no array.
  VmProgram q;
  q.ent(4, 0, 4).op(NewI_RI, 0, 3).op(Call_T, 1).op(LdI_RGI, 1, 1, 0).op(Lev_III);
  q.op(Lbl_T, 1).ent(4, 0, 0).op(NewI_RI, 0, 5).op(Lev_III);
  VmOutcome g = runBothWays(q);
  EXPECT_EQ(g.fault, VM_FAULT_NOT_ARRAY);
  EXPECT_EQ(g.faultWord, 16);
}

TEST(VmArrays, ARoutineReachesTheArraysOfItsCallers) {
  // The caller passes its array's number in local word 0; the routine,
  // two calls down, writes through it and through the number of the array
  // main made first (0), which every frame can name by number.
  VmProgram p;
  p.ent(4, 2, 2).op(NewD_RI, 0, 2).op(NewI_RI, 0, 4).op(Put_MR, 0, 0).op(Call_T, 1);
  p.op(LdI_RAI, 1, 0, 3).op(Put_MR, 256, 1).op(LdD_DGI, 0, 0, 1).op(Put_MD, 257, 0).op(Lev_III);
  p.op(Lbl_T, 1).ent(2, 0, 2).op(Get_RM, 0, 256).op(Put_MR, 0, 0).op(Call_T, 2).op(Lev_III);
  p.op(Lbl_T, 2).ent(2, 1, 0).op(Get_RM, 0, 256).op(StI_AII, 0, 3, 42);
  p.op(Let_DF, 0, 0x40200000).op(StD_GID, 0, 1, 0).op(Lev_III);  // 2.5
  VmOutcome o = runBothWays(p);
  ASSERT_EQ(o.fault, VM_OK) << Vm_faultText(o.fault) << " at " << o.faultWord;
  EXPECT_EQ(o.args[0], 42);
  EXPECT_EQ(VmOutcome_double(o, 1), 2.5);
}

// sum(n) = n + sum(n - 1), sum(0) = 0: the argument in the caller's local
// word 0, the result in its local word 1. Each call keeps n in an array of
// its own and reads it back after the inner call returns.
VmProgram recursiveSum(int32_t n) {
  VmProgram p;
  p.ent(4, 0, 2).op(Put_MI, 0, n).op(Call_T, 1).op(Get_RM, 0, 1).op(Put_MR, 256, 0).op(Lev_III);
  p.op(Lbl_T, 1).ent(4, 0, 2).op(Get_RM, 0, 256).op(NewI_RI, 1, 3).op(StI_AIR, 1, 0, 0);
  p.op(Let_RI, 2, 0).op(Jeq_TRI, 2, 0, 0);
  p.op(Sub_RRI, 3, 0, 1).op(Put_MR, 0, 3).op(Call_T, 1).op(Get_RM, 2, 1);
  p.op(Lbl_T, 2).op(LdI_RAI, 3, 1, 0).op(Add_RRR, 2, 2, 3).op(Put_MR, 257, 2).op(Lev_III);
  return p;
}

TEST(VmArrays, RecursionTenThousandAndTwoHundredThousandDeep) {
  for (int32_t n : {10000, 200000}) {
    VmOutcome o = runBothWays(recursiveSum(n), {0}, 100000000);
    ASSERT_EQ(o.fault, VM_OK) << n << ": " << Vm_faultText(o.fault);
    EXPECT_EQ(o.args[0], (int32_t)(uint32_t)((uint64_t)n * (n + 1) / 2)) << n;
  }
}

TEST(VmArrays, EndlessRecursionStopsAtTheFrameLimit) {
  // Small frames reach the limit of nested frames, frames of 256 and 256
  // registers the size of the register store first: either way the run
  // stops with "too many nested frames" at the Ent.
  for (int32_t ints : {2, 256}) {
    VmProgram p;
    p.op(Lbl_T, 1).ent(ints, ints == 256 ? 256 : 0, 0).op(NewI_RI, 0, 1).op(Call_T, 1);
    VmOutcome o = VmProgram_run(p, {}, 100000000);
    EXPECT_EQ(o.fault, VM_FAULT_FRAME_DEPTH) << ints << ": " << Vm_faultText(o.fault);
    EXPECT_EQ(o.faultWord, 4) << ints;
  }
}

struct ArrayFault {
  const char *name;
  VmProgram program;
  int fault;
  int32_t word;
  const char *text;  // as Vm_describeFault says it
};

TEST(VmArrays, FaultsSayWhatWentWrong) {
  auto frame = [] { return VmProgram().ent(4, 2, 0).op(NewI_RI, 0, 10).op(NewD_RI, 1, 3); };
  ArrayFault cases[] = {
      {"index one past the end", frame().op(Let_RI, 2, 10).op(LdI_RAX, 3, 0, 2), VM_FAULT_INDEX, 20,
       "index 10 out of range 0..9"},
      {"negative index", frame().op(StI_AII, 0, -1, 5), VM_FAULT_INDEX, 16,
       "index -1 out of range 0..9"},
      {"double array", frame().op(StD_GID, 1, 3, 0), VM_FAULT_INDEX, 16,
       "index 3 out of range 0..2"},
      {"no such array", frame().op(LdI_RGI, 3, 2, 0), VM_FAULT_NOT_ARRAY, 16,
       "indexed access to a word that is not an array"},
      {"ints of a double array", frame().op(LdI_RAI, 3, 1, 0), VM_FAULT_INT_OF_DOUBLES, 16,
       "int access to an array of doubles"},
      {"doubles of an int array", frame().op(LdD_DGI, 0, 0, 0), VM_FAULT_DOUBLE_OF_INTS, 16,
       "double access to an array of ints"},
      {"empty array", frame().op(NewI_RI, 2, 0), VM_FAULT_ARRAY_SIZE, 16,
       "array size out of range"},
      {"negative size", frame().op(NewD_RI, 2, -4), VM_FAULT_ARRAY_SIZE, 16,
       "array size out of range"},
      {"past the memory", frame().op(NewI_RI, 2, (1 << 26) - 2), VM_FAULT_ARRAY_SIZE, 16,
       "array size out of range"},
      {"largest count", frame().op(NewD_RI, 2, INT_MAX), VM_FAULT_ARRAY_SIZE, 16,
       "array size out of range"},
      {"before any frame", VmProgram().op(NewI_RI, 0, 1), VM_FAULT_INT_REG, 0,
       "integer register outside the frame"},
  };
  for (ArrayFault &t : cases) {
    VmOutcome o = runBothWays(t.program);
    EXPECT_EQ(o.fault, t.fault) << t.name << ": " << Vm_faultText(o.fault);
    EXPECT_EQ(o.faultWord, t.word) << t.name;
    Buf text = Buf_empty;
    Vm_describeFault(&text, o.fault, &o.detail);
    EXPECT_STREQ(text, t.text) << t.name;
    Buf_free(&text);
  }
}

TEST(VmArrays, TheNumberOfArraysIsBounded) {
  VmProgram p;
  p.ent(2, 0, 0).op(Lbl_T, 1).op(NewI_RI, 0, 1).op(Jmp_T, 1);
  VmOutcome o = VmProgram_run(p, {}, 100000000);
  EXPECT_EQ(o.fault, VM_FAULT_ARRAY_COUNT) << Vm_faultText(o.fault);
  EXPECT_EQ(o.faultWord, 12);
}

TEST(VmArraysDeathTest, VmRunNamesTheIndexAndTheRange) {
  VmProgram p;
  p.ent(4, 0, 0).op(NewI_RI, 0, 10).op(Let_RI, 1, 10).op(StI_AXI, 0, 1, 3).op(Lev_III);
  int32_t args[1] = {0};
  EXPECT_EXIT(Vm_run(p.w.data(), p.index(), 1, args), testing::ExitedWithCode(1),
              "^vm: index 10 out of range 0..9 at word 16\n$");
}

// ---- Native calls with doubles

// Runs p with ten argument words and returns what it printed.
std::string captured(const VmProgram &p, VmTestHost &host, VmOutcome *o) {
  testing::internal::CaptureStdout();
  *o = VmProgram_run(p, std::vector<int32_t>(10, 0), 10000000, &host.h);
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

TEST(VmNativeValues, PrintfTakesIntegerAndDoubleRegisters) {
  // Value words: register r, or double register d as -1 - d. The result
  // register gets the count of characters.
  VmTestHost host;
  VmProgram p;
  p.ent(8, 4, 0).op(Let_RI, 1, host.text("%d|%.3f|%s|%e|%g|%d\n")).op(Let_RI, 2, -7);
  p.op(Let_RI, 3, host.text("txt")).loadDouble(0, 3.14159).loadDouble(3, -2.75);
  p.op(CallNativeV_NIR, Vm_nativeWord(VM_PRINTF), 7, 5);
  p.op(0, 1, 2, -1).op(0, 3, -4, -1).op(0, -4, 0, 0);
  p.op(Put_MR, 256, 5).op(Lev_III);
  VmOutcome o;
  EXPECT_EQ(captured(p, host, &o), "-7|3.142|txt|-2.750000e+00|3.14159|-2\n");
  EXPECT_EQ(o.fault, VM_OK) << Vm_faultText(o.fault);
  EXPECT_EQ(o.args[0], 38);

  // A count of 0 is one group and passes nothing, not even a format; a
  // negative count passes the three words of the second group.
  VmProgram q;
  q.ent(4, 2, 0).op(Let_RI, 0, host.text("none\n")).loadDouble(1, 0.5);
  q.op(CallNativeV_NIR, Vm_nativeWord(VM_PRINTF), 0, 3);
  q.op(Let_RI, 1, host.text("<%.1f>\n")).op(CallNativeV_NIR, Vm_nativeWord(VM_PRINTF), -1, 3);
  q.op(0, 1, -2, 0).op(Lev_III);
  EXPECT_EQ(captured(q, host, &o), "<0.5>\n");
  EXPECT_EQ(o.fault, VM_OK) << Vm_faultText(o.fault);
}

TEST(VmNativeValues, WrongFormsStopTheRun) {
  // flushWin with count values: it does nothing, but its words are read.
  auto call = [](int32_t count) {
    return VmProgram().ent(2, 2, 0).op(CallNativeV_NIR, Vm_nativeWord(VM_FLUSH_WIN), count, 0);
  };
  struct Case {
    const char *name;
    VmProgram program;
    int fault;
  } cases[] = {
      {"double register outside", call(1).op(0, -3, 0, 0), VM_FAULT_DOUBLE_REG},
      {"lowest word", call(1).op(0, INT_MIN, 0, 0), VM_FAULT_DOUBLE_REG},
      {"integer register outside", call(2).op(0, 0, 2, 0), VM_FAULT_INT_REG},
      {"not a native", VmProgram().ent(2, 2, 0).op(CallNativeV_NIR, 3, 0, 0), VM_FAULT_NOT_NATIVE},
      {"ten values", call(10).op(0).op(0).op(0), VM_FAULT_NATIVE_ARGS},
      {"cut short", call(5).op(0), VM_FAULT_OFF_END},
  };
  for (Case &t : cases) {
    // A form cut short has no words after it, not even an Ent that would
    // keep it from being proven.
    bool cut = t.fault == VM_FAULT_OFF_END;
    VmOutcome o = cut ? VmProgram_run(t.program) : runBothWays(t.program);
    EXPECT_EQ(o.fault, t.fault) << t.name << ": " << Vm_faultText(o.fault);
    EXPECT_EQ(o.faultWord, 8) << t.name;
  }
}

// ---- printf's floating conversions

VmValue I(int32_t v) { return VmValue{false, v, 0.0}; }
VmValue D(double v) { return VmValue{true, 0, v}; }

std::string formatValues(VmTestHost &host, const char *fmt, std::vector<VmValue> values) {
  values.insert(values.begin(), I(host.text(fmt)));
  Buf out = Buf_empty;
  int32_t n = Vm_formatPrintfValues(&host.h, &out, values.data(), (int32_t)values.size());
  std::string s(out, (size_t)Buf_len(out));
  EXPECT_EQ(n, (int32_t)s.size());
  Buf_free(&out);
  return s;
}

const double inf = INFINITY;
const double nan_ = std::nan("");

TEST(VmPrintfDoubles, ConversionsAsC) {
  VmTestHost host;
  struct Case { const char *fmt; std::vector<VmValue> values; std::string expect; } cases[] = {
      {"%f", {D(1.5)}, "1.500000"},
      {"%.2f|%10.3f|%-10.1f|", {D(3.14159), D(3.14159), D(3.14159)}, "3.14|     3.142|3.1       |"},
      {"%+f % f %010.2f", {D(1), D(1), D(-3.5)}, "+1.000000  1.000000 -000003.50"},
      {"%.0f %.0f %.0f %#.0f", {D(0.5), D(1.5), D(2.5), D(1)}, "0 2 2 1."},
      {"%f", {D(-0.0)}, "-0.000000"},
      {"%.0f", {D(1e23)}, "99999999999999991611392"},
      {"%e|%E|%.0e|%#.0e", {D(12345.678), D(0.000123), D(5e300), D(2)},
       "1.234568e+04|1.230000E-04|5e+300|2.e+00"},
      {"%g %g %g %#g %G", {D(0.0001), D(0.00001), D(123456789), D(1), D(1e-10)},
       "0.0001 1e-05 1.23457e+08 1.00000 1E-10"},
      {"%.17g %.3g %g", {D(0.1), D(2.0 / 3), D(5e-324)}, "0.10000000000000001 0.667 4.94066e-324"},
      {"%lf %Lf %F", {D(2.5), D(2.5), D(2.5)}, "2.500000 2.500000 2.500000"},
      {"%*.*f|", {I(8), I(2), D(3.14159)}, "    3.14|"},
      {"%d %f %d", {I(1), D(2), I(3)}, "1 2.000000 3"},
      {"%5.1f%%", {D(2.5)}, "  2.5%"},
      // Infinities and NaNs.
      {"%f %F %e %E %g %G", {D(inf), D(inf), D(-inf), D(-inf), D(inf), D(-inf)},
       "inf INF -inf -INF inf -INF"},
      {"%f %F %g %e", {D(nan_), D(nan_), D(-nan_), D(std::copysign(nan_, -1.0))},
       "nan NAN -nan -nan"},
      {"%+f|% f|%8f|%-8f|%08.3f|%#g|%+-6G|",
       {D(inf), D(nan_), D(inf), D(-inf), D(-inf), D(inf), D(nan_)},
       "+inf| nan|     inf|-inf    |    -inf|inf|+NAN  |"},
      // Without a double the conversion is copied as written and takes
      // nothing, as before doubles could be passed; integer conversions
      // read a double's truncation.
      {"%f %d", {I(7)}, "%f 7"},
      {"%e|%g|", {}, "%e|%g|"},
      {"%d %d %d %i", {D(2.7), D(-2.7), D(nan_), D(1e10)}, "2 -2 -2147483648 -2147483648"},
      {"%a %d", {D(1), I(4)}, "%a 1"},  // no hexadecimal form: %d gets the double
  };
  for (const Case &t : cases) EXPECT_EQ(formatValues(host, t.fmt, t.values), t.expect) << t.fmt;
}

TEST(VmPrintfDoubles, BitForBitTheCLibrary) {
  // Every format with every value, against this platform's own printf.
  VmTestHost host;
  const char *formats[] = {
      "%f",    "%.0f",   "%.1f",   "%.3f",   "%12.4f",  "%-12.4f|", "%+.2f", "% .2f",
      "%#.0f", "%010.3f", "%.20f", "%e",     "%.0e",    "%.10e",   "%+12.3E", "%#.0e",
      "%g",    "%.0g",   "%.1g",   "%.10g",  "%#g",     "%-+12G|", "%012.5g", "%.17g",
      "%F",    "%#.3g",  "%-#10.0e|", "%.40f",
  };
  const double values[] = {
      0.0,  -0.0,      1.0,     -1.0,   0.1,     1.0 / 3,  2.0 / 3,     1e-300, 5e-324,
      1.7976931348623157e308,   123456.789, 1e16, 0.5,     1.5,         2.5,    -2.5,
      999999.5, 0.000123456, 9.5e-5,  1e21,   inf,     -inf,     nan_, std::copysign(nan_, -1.0),
  };
  for (const char *f : formats) {
    for (double v : values) {
      char expect[512];
      std::snprintf(expect, sizeof expect, f, v);
      EXPECT_EQ(formatValues(host, f, {D(v)}), expect) << f << " of " << v;
    }
  }
}

// ---- Word text through the instruction macro header

// Preprocesses the text after the header as the clang mode does and turns
// every item into a word; text words are entered in host.
std::vector<int32_t> wordsThroughHeader(const std::string &text, VmHost *host) {
  PreproSettings settings;
  PreproSettings_init(&settings, Unit_tables());
  PreproSettings_addSearchDir(&settings, ORKA_SOURCE_DIR "/headers");
  std::string spec = "imm<sys>:#include \"orka-clang-v0.h\"\n" + text;
  Buf plain = Buf_empty;
  Preprocessor_run(&settings, spec.data(), (int32_t)spec.size(), PREPRO_PLAIN, &plain);
  std::vector<int32_t> words;
  VmCalc vc;
  VmCalc_init(&vc, host);
  Lexer lx = Unit_lexer();
  Lexer_set(&lx, plain, Buf_end(plain));
  for (;;) {
    const char *tok = Lexer_next(&lx);
    if (lx.kind == ',' || lx.kind == ';') continue;
    if (lx.kind == 0) break;
    lx.pos = tok;
    vc.calc.error = 0;
    int32_t v = Calc_eval(&vc.calc, &lx, CALC_WHOLE);
    EXPECT_EQ(vc.calc.error, 0) << "at " << tok;
    if (vc.calc.error) break;
    words.push_back(v);
  }
  Buf_free(&vc.calc.scratch);
  Buf_free(&plain);
  PreproSettings_free(&settings);
  return words;
}

// The primes below 100 with an int array, the count kept in a double array
// and printed through a native call that passes doubles; then one index
// past the end.
const char *SIEVE = R"(Ent_III(256, 4, 0);
NewI(Int:0, CInt:100);
Let(Int:1, CInt:2);
Lbl_T(LT0000);
LdI(Int:2, Int:0, Int:1);
Jne(Int:2, CInt:0, Txt:LT0002);
Mul(Int:3, Int:1, Int:1);
Jmp_T(LT0003);
Lbl_T(LT0001);
StI(Int:0, Int:3, CInt:1);
Add(Int:3, Int:3, Int:1);
Lbl_T(LT0003);
Clt(Int:4, Int:3, CInt:100);
Jne(Int:4, CInt:0, Txt:LT0001);
Lbl_T(LT0002);
Add(Int:1, Int:1, CInt:1);
Clt(Int:4, Int:1, CInt:100);
Jne(Int:4, CInt:0, Txt:LT0000);
Let(Int:6, CInt:0);
Let(Int:1, CInt:2);
Lbl_T(LT0004);
LdI(Int:2, CInt:0, Int:1);
Ceq(Int:2, Int:2, CInt:0);
Add(Int:6, Int:6, Int:2);
Add(Int:1, Int:1, CInt:1);
Clt(Int:4, Int:1, CInt:100);
Jne(Int:4, CInt:0, Txt:LT0004);
NewD(Int:5, CInt:3);
66, 0, 6, 0;
StD(Int:5, CInt:2, Dbl:0);
LdD(Dbl:1, CInt:1, CInt:2);
78, 1, 1, 0x40800000;
Let(tmp1, CInt:"%d primes, a quarter is %.2f (%e)\n");
CallNativeV(printf, tmp1, Int:6, Dbl:1, Dbl:1);
LdI(Int:2, Int:0, CInt:100);
Lev_III(256, 4, 0);
)";

TEST(VmMemHeader, ASieveWrittenWithTheMacrosRuns) {
  VmTestHost host;
  VmProgram p;
  p.w = wordsThroughHeader(SIEVE, &host.h);
  VmOutcome o;
  EXPECT_EQ(captured(p, host, &o), "25 primes, a quarter is 6.25 (6.250000e+00)\n");
  EXPECT_EQ(o.fault, VM_FAULT_INDEX) << Vm_faultText(o.fault);
  EXPECT_EQ(o.detail.index, 100);
  EXPECT_EQ(o.detail.count, 100);
  // The last group before Lev is the access past the end.
  EXPECT_EQ(o.faultWord, p.index() - 8);
}

TEST(VmMemHeader, EveryFormHasItsOpcode) {
  struct Case { const char *text; std::vector<int32_t> words; } cases[] = {
      {"NewI(Int:3, CInt:10);", {NewI_RI, 3, 10, 0}},
      {"NewD(tmp0, CInt:2);", {NewD_RI, 254, 2, 0}},
      {"LdI(Int:1, Int:2, Int:3);", {LdI_RAX, 1, 2, 3}},
      {"LdI(Int:1, Int:2, CInt:3);", {LdI_RAI, 1, 2, 3}},
      {"LdI(Int:1, CInt:2, Int:3);", {LdI_RGX, 1, 2, 3}},
      {"LdI(tmp0, CInt:2, CInt:-3);", {LdI_RGI, 254, 2, -3}},
      {"StI(Int:1, Int:2, Int:3);", {StI_AXR, 1, 2, 3}},
      {"StI(Int:1, CInt:2, Int:3);", {StI_AIR, 1, 2, 3}},
      {"StI(CInt:1, Int:2, Int:3);", {StI_GXR, 1, 2, 3}},
      {"StI(CInt:1, CInt:2, Int:3);", {StI_GIR, 1, 2, 3}},
      {"StI(Int:1, Int:2, CInt:3);", {StI_AXI, 1, 2, 3}},
      {"StI(Int:1, CInt:2, CInt:3);", {StI_AII, 1, 2, 3}},
      {"StI(CInt:1, Int:2, CInt:3);", {StI_GXI, 1, 2, 3}},
      {"StI(CInt:1, CInt:2, CInt:0x10);", {StI_GII, 1, 2, 16}},
      {"LdD(Dbl:1, Int:2, Int:3);", {LdD_DAX, 1, 2, 3}},
      {"LdD(Dbl:1, Int:2, CInt:3);", {LdD_DAI, 1, 2, 3}},
      {"LdD(Dbl:1, CInt:2, Int:3);", {LdD_DGX, 1, 2, 3}},
      {"LdD(Dbl:255, CInt:2, CInt:3);", {LdD_DGI, 255, 2, 3}},
      {"StD(Int:1, Int:2, Dbl:3);", {StD_AXD, 1, 2, 3}},
      {"StD(Int:1, CInt:2, Dbl:3);", {StD_AID, 1, 2, 3}},
      {"StD(CInt:1, Int:2, Dbl:3);", {StD_GXD, 1, 2, 3}},
      {"StD(CInt:1, CInt:2, Dbl:3);", {StD_GID, 1, 2, 3}},
      {"CallNativeV(flushWin);", {CallNativeV_NIR, Vm_nativeWord(VM_FLUSH_WIN), 0, 254}},
      {"CallNativeV(printf, tmp0, Dbl:0);",
       {CallNativeV_NIR, Vm_nativeWord(VM_PRINTF), 2, 254, 0, 254, -1, 0}},
      {"CallNativeV(setPix, Int:1, Dbl:2, tmp3, Dbl:255, Int:0, Int:9, Dbl:7, tmp1, Dbl:3);",
       {CallNativeV_NIR, Vm_nativeWord(VM_SET_PIX), 9, 254, 0, 1, -3, 251, 0, -256, 0, 9, 0, -8,
        253, -4}},
  };
  VmTestHost host;
  for (const Case &t : cases) EXPECT_EQ(wordsThroughHeader(t.text, &host.h), t.words) << t.text;
}

}  // namespace
