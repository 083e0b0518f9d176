// Every opcode of the list, generated from the list itself: a valid use of
// each runs alike in all four variants of the loop (proven or checked,
// bounded or not), and a register, double register or frame-area index
// outside the frame, in any word the list says is one, stops every variant
// with the checked fault instead of touching memory.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <string>

#include "vm/natives.h"
#include "vm_program.h"

namespace {

// The frame every program runs in, and its argument words.
const int32_t INTS = 8, DOUBLES = 4, LOCALS = 40, ARGS = 40;
// Arrays: number 2 holds ints and number 3 doubles, ELEMS elements each
// (0 and 1 are one-element arrays, so that the numbers differ from the
// registers' values). Register 0 holds 2, register 1 holds 3, register 2
// the last index (4), register 3 one past it and register 7 holds -1.
const int32_t ELEMS = 5, INT_ARRAY = 2, DOUBLE_ARRAY = 3;
// Labels: after the instruction (its jumps land there either way), the
// routine that Call_T calls, and the one that Lbl_T defines.
const int32_t AFTER = 1, ROUTINE = 2, DEFINED = 3;

// A valid word for an operand of the given kind; slot 0 to 2 is A to C,
// 3 on are the words of the continuation groups.
int32_t validWord(int32_t op, VmOperand kind, int slot) {
  switch (kind) {
    case VM_OPND_R: return (slot + 1) % INTS;
    case VM_OPND_D: return slot % DOUBLES;
    case VM_OPND_M: return 1 + slot;
    case VM_OPND_M2: return 2 * slot;
    case VM_OPND_T: return VmOp_info[op].flow == VM_FLOW_CALL ? ROUTINE : AFTER;
    case VM_OPND_L: return DEFINED;
    case VM_OPND_I: return slot == 3 ? 16 : 3;  // word 5 of Mul64Shr_RRRI is its shift
    case VM_OPND_F: return std::bit_cast<int32_t>(0.75f);
    case VM_OPND_Q: return slot == 1 ? 0 : 0x3FF80000;  // 1.5
    case VM_OPND_N: return Vm_nativeWord(VM_FLUSH_WIN);  // no window: does nothing
    case VM_OPND_K: return 9;  // the widest form: every continuation word is read
    case VM_OPND_S: return 3;
    case VM_OPND_AI: return 0;
    case VM_OPND_AD: return 1;
    case VM_OPND_GI: return INT_ARRAY;
    case VM_OPND_GD: return DOUBLE_ARRAY;
    case VM_OPND_XR: return 2;
    case VM_OPND_XI: return slot == 1 ? 0 : ELEMS - 1;
    case VM_OPND_V: return slot % 2 ? (slot + 1) % INTS : -1 - slot % DOUBLES;
    default: return 0;
  }
}

// The words of one valid instruction with opcode op.
std::vector<int32_t> instruction(int32_t op) {
  const VmOpInfo &o = VmOp_info[op];
  std::vector<int32_t> w = {op};
  for (int k = 0; k < 3; k++) w.push_back(validWord(op, o.operand[k], k));
  int32_t groups = VmOp_groups(op, w[2]);
  for (int32_t g = 1; g < groups; g++) {
    w.push_back(0);
    for (int k = 0; k < 3; k++) w.push_back(validWord(op, o.more[k], 3 * g + k));
  }
  return w;
}

// Registers, doubles and locals hold known values; then the instruction
// runs (Ent and Lev are the program's own bracket), and everything is
// copied to the argument words.
VmProgram setUp() {
  VmProgram p;
  p.ent(INTS, DOUBLES, LOCALS);
  p.op(NewI_RI, 0, 1).op(NewD_RI, 0, 1).op(NewI_RI, 0, ELEMS).op(NewD_RI, 0, ELEMS);
  for (int32_t r = 0; r < INTS; r++) p.op(Let_RI, r, r == INTS - 1 ? -1 : r + 2);
  for (int32_t d = 0; d < DOUBLES; d++) p.loadDouble(d, 1.5 + d);
  for (int32_t k = 0; k < 8; k++) p.op(Put_MI, k, 100 + k);
  for (int32_t k = 0; k < ELEMS; k++)
    p.op(StI_GII, INT_ARRAY, k, 200 + k).op(StD_GID, DOUBLE_ARRAY, k, k % DOUBLES);
  return p;
}

// `checked` appends an Ent with other counts that no path reaches, which
// keeps the program from being proven.
VmProgram frame(const std::vector<int32_t> &insn, bool checked) {
  VmProgram p = setUp();
  int32_t op = insn[0];
  if (op != Ent_III && op != Lev_III) p.w.insert(p.w.end(), insn.begin(), insn.end());
  p.op(Lbl_T, AFTER);
  for (int32_t r = 0; r < INTS; r++) p.op(Put_MR, 256 + r, r);
  for (int32_t d = 0; d < DOUBLES; d++) p.op(Put_MD, 256 + INTS + 2 * d, d);
  for (int32_t k = 0; k < 8; k++) p.op(Get_RM, 0, k).op(Put_MR, 256 + 16 + k, 0);
  for (int32_t k = 0; k < ELEMS; k++) {
    p.op(LdI_RGI, 0, INT_ARRAY, k).op(Put_MR, 256 + 24 + k, 0);
    p.op(LdD_DGI, 0, DOUBLE_ARRAY, k).op(Put_MD, 256 + 24 + ELEMS + 2 * k, 0);
  }
  p.op(Lev_III);
  p.op(Lbl_T, ROUTINE).ent(INTS, DOUBLES, LOCALS).op(Let_RI, 0, 77).op(Lev_III);
  if (checked) p.ent(INTS + 1, DOUBLES, LOCALS);
  return p;
}

struct Variant {
  const char *name;
  bool checked;
  int64_t bound;
};
const Variant variants[] = {
    {"proven, bounded", false, 1000000},
    {"proven, unbounded", false, -1},
    {"checked, bounded", true, 1000000},
    {"checked, unbounded", true, -1},
};

TEST(VmOpcodeList, EveryOpcodeRunsAlikeInAllFourLoops) {
  for (int32_t op = 0; op < VM_OPCODE_COUNT; op++) {
    SCOPED_TRACE(VmOp_name(op));
    std::vector<int32_t> insn = instruction(op);
    VmOutcome first;
    for (const Variant &v : variants) {
      VmProgram p = frame(insn, v.checked);
      EXPECT_EQ(Vm_proves(p.w.data(), p.index(), ARGS), !v.checked) << v.name;
      VmOutcome o = VmProgram_run(p, std::vector<int32_t>(ARGS, 0), v.bound);
      EXPECT_EQ(o.fault, VM_OK) << v.name << ": " << Vm_faultText(o.fault) << " at " << o.faultWord;
      if (&v == variants) {
        first = o;
        continue;
      }
      EXPECT_EQ(o.result, first.result) << v.name;
      EXPECT_EQ(o.args, first.args) << v.name;
    }
  }
}

// Values outside the frame for each kind of register-like word.
std::vector<int32_t> outsideValues(VmOperand kind) {
  switch (kind) {
    case VM_OPND_R: return {INTS, -1, 100000, INT_MIN};
    case VM_OPND_D: return {DOUBLES, -1, 100000, INT_MAX};
    case VM_OPND_M: return {LOCALS, 255, 256 + ARGS, -1, 100000, INT_MAX};
    // The index, or the index + 1 that the double's high word takes.
    case VM_OPND_M2: return {LOCALS - 1, 255, 256 + ARGS - 1, -1, 100000, INT_MAX};
    // Registers holding arrays or indexes are registers first.
    case VM_OPND_AI: case VM_OPND_AD: case VM_OPND_XR: return {INTS, -1, 100000, INT_MIN};
    // A native value: an integer register, or (negative) a double one.
    case VM_OPND_V: return {INTS, 100000, -1 - DOUBLES, INT_MIN};
    default: return {};
  }
}

int faultOf(VmOperand kind, int32_t bad) {
  return kind == VM_OPND_R || kind == VM_OPND_AI || kind == VM_OPND_AD || kind == VM_OPND_XR
             ? VM_FAULT_INT_REG
         : kind == VM_OPND_D ? VM_FAULT_DOUBLE_REG
         : kind == VM_OPND_V ? (bad >= 0 ? VM_FAULT_INT_REG : VM_FAULT_DOUBLE_REG)
                             : VM_FAULT_AREA;
}

TEST(VmOpcodeList, EveryRegisterWordOutsideTheFrameStopsEveryLoop) {
  const int32_t at = setUp().index();  // where the instruction starts
  for (int32_t op = 0; op < VM_OPCODE_COUNT; op++) {
    const VmOpInfo &o = VmOp_info[op];
    std::vector<int32_t> insn = instruction(op);
    for (size_t word = 1; word < insn.size(); word++) {
      if (word % 4 == 0) continue;  // the ignored first word of a continuation group
      VmOperand kind = word < 4 ? o.operand[word - 1] : o.more[word % 4 - 1];
      for (int32_t bad : outsideValues(kind)) {
        std::vector<int32_t> wrong = insn;
        wrong[word] = bad;
        SCOPED_TRACE(std::string(VmOp_name(op)) + " word " + std::to_string(word) + " = " +
                     std::to_string(bad));
        for (const Variant &v : variants) {
          VmProgram p = frame(wrong, v.checked);
          EXPECT_FALSE(Vm_proves(p.w.data(), p.index(), ARGS)) << v.name;
          VmOutcome o2 = VmProgram_run(p, std::vector<int32_t>(ARGS, 0), v.bound);
          EXPECT_EQ(o2.fault, faultOf(kind, bad)) << v.name << ": " << Vm_faultText(o2.fault);
          EXPECT_EQ(o2.faultWord, at) << v.name;
        }
      }
    }
  }
}

// Array and index words that name no array, an array of the other element
// type, or an element outside the array, with the fault each must give.
struct BadElement {
  int32_t word;  // the operand word (a register number for AI, AD and XR)
  int fault;
  int32_t index;  // for VM_FAULT_INDEX: the index the fault names
};

std::vector<BadElement> badElements(VmOperand kind) {
  const int NOT = VM_FAULT_NOT_ARRAY, INDEX = VM_FAULT_INDEX;
  switch (kind) {
    case VM_OPND_AI: return {{7, NOT, 0}, {1, VM_FAULT_INT_OF_DOUBLES, 0}};
    case VM_OPND_AD: return {{7, NOT, 0}, {0, VM_FAULT_DOUBLE_OF_INTS, 0}};
    case VM_OPND_GI:
      return {{9, NOT, 0}, {-1, NOT, 0}, {INT_MAX, NOT, 0},
              {DOUBLE_ARRAY, VM_FAULT_INT_OF_DOUBLES, 0}};
    case VM_OPND_GD:
      return {{9, NOT, 0}, {INT_MIN, NOT, 0}, {INT_ARRAY, VM_FAULT_DOUBLE_OF_INTS, 0}};
    case VM_OPND_XR: return {{3, INDEX, ELEMS}, {7, INDEX, -1}};
    case VM_OPND_XI:
      return {{ELEMS, INDEX, ELEMS}, {-1, INDEX, -1}, {INT_MIN, INDEX, INT_MIN},
              {INT_MAX, INDEX, INT_MAX}};
    default: return {};
  }
}

TEST(VmOpcodeList, EveryArrayAndIndexWordIsCheckedEvenInProvenLoops) {
  const int32_t at = setUp().index();
  for (int32_t op = 0; op < VM_OPCODE_COUNT; op++) {
    const VmOpInfo &o = VmOp_info[op];
    std::vector<int32_t> insn = instruction(op);
    for (int slot = 0; slot < 3; slot++) {
      for (const BadElement &bad : badElements(o.operand[slot])) {
        std::vector<int32_t> wrong = insn;
        wrong[1 + slot] = bad.word;
        SCOPED_TRACE(std::string(VmOp_name(op)) + " word " + std::to_string(1 + slot) + " = " +
                     std::to_string(bad.word));
        for (const Variant &v : variants) {
          VmProgram p = frame(wrong, v.checked);
          EXPECT_EQ(Vm_proves(p.w.data(), p.index(), ARGS), !v.checked) << v.name;
          VmOutcome r = VmProgram_run(p, std::vector<int32_t>(ARGS, 0), v.bound);
          EXPECT_EQ(r.fault, bad.fault) << v.name << ": " << Vm_faultText(r.fault);
          EXPECT_EQ(r.faultWord, at) << v.name;
          if (bad.fault == VM_FAULT_INDEX) {
            EXPECT_EQ(r.detail.index, bad.index) << v.name;
            EXPECT_EQ(r.detail.count, ELEMS) << v.name;
          }
        }
      }
    }
  }
}

}  // namespace
