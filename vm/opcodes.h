// The opcodes of the word program and every fact about each of them, in one
// list. The enum, the table of facts below, the verifier, the group walker,
// the interpreter's dispatch table and the opcode names are all generated
// from VM_OPCODES; nothing else in the machine says what an opcode reads.
//
// An entry is X(name, number, A, B, C, groups, W1, W2, W3, flow):
// - number: the opcode, equal to the entry's position in the list;
// - A, B, C: what the operand words of the first group are;
// - groups: 1 or 2, or N for the count rule of opcode 61 (one group for a
//   count of 0, two for 1 to 3 or a negative count, three for 4 to 6, four
//   for 7 to 9, no form above 9);
// - W1, W2, W3: what words 1 to 3 of every continuation group are (their
//   word 0 is never read); all _ for a one-group instruction;
// - flow: how the instruction hands on control.
//
// Operand kinds, named as in the opcode names:
//   R  integer register          D  double register
//   M  frame-area word           M2 frame-area double (the index and the next)
//   T  label jumped to           L  label defined (read by the pre-pass)
//   I  integer immediate         F  single-precision immediate
//   Q  half of a double immediate (B low, C high)
//   N  native word               K  native argument count
//   S  element count of a new array (checked when executed)
//   AI an integer register holding an int array (the array's number)
//   AD an integer register holding a double array
//   GI the number of an int array     GD the number of a double array
//   XR an integer register holding an element index
//   XI an element index
//   V  a native argument: integer register r (r >= 0) or double register
//      d, written as -1 - d
//   _  ignored
// Registers are checked against the frame unless the program is proven;
// arrays and element indexes (AI, AD, GI, GD, XR, XI) are checked against
// the arrays the run has made at every access, proven or not.
// Flows: NEXT (the group after the instruction), JUMP (always to label A),
// BRANCH (to label A when the relation holds), CALL (the routine at label
// A), LEAVE (Lev: back to the caller or the end of the run), HALT.
//
// Opcodes 88 to 94 all compute floor and 110 to 112 all branch on "less
// than": the extra names only give each slot a label.
#pragma once
#include <cstdint>

// clang-format off
#define VM_OPCODES(X) \
  /* name            number A   B   C   groups  W1 W2 W3  flow */ \
  X(Nop,             0,     _,  _,  _,  1,      _, _, _,  NEXT)   \
  X(Jmp_T,           1,     T,  _,  _,  1,      _, _, _,  JUMP)   \
  X(Halt_I,          2,     I,  _,  _,  1,      _, _, _,  HALT)   \
  X(Lbl_T,           3,     L,  _,  _,  1,      _, _, _,  NEXT)   \
  X(Let_RI,          4,     R,  I,  _,  1,      _, _, _,  NEXT)   \
  X(Let_RR,          5,     R,  R,  _,  1,      _, _, _,  NEXT)   \
  X(Or_RRI,          6,     R,  R,  I,  1,      _, _, _,  NEXT)   \
  X(Or_RRR,          7,     R,  R,  R,  1,      _, _, _,  NEXT)   \
  X(Xor_RRI,         8,     R,  R,  I,  1,      _, _, _,  NEXT)   \
  X(Xor_RRR,         9,     R,  R,  R,  1,      _, _, _,  NEXT)   \
  X(And_RRI,         10,    R,  R,  I,  1,      _, _, _,  NEXT)   \
  X(And_RRR,         11,    R,  R,  R,  1,      _, _, _,  NEXT)   \
  X(Shl_RRI,         12,    R,  R,  I,  1,      _, _, _,  NEXT)   \
  X(Shl_RRR,         13,    R,  R,  R,  1,      _, _, _,  NEXT)   \
  X(Shr_RRI,         14,    R,  R,  I,  1,      _, _, _,  NEXT)   \
  X(Shr_RRR,         15,    R,  R,  R,  1,      _, _, _,  NEXT)   \
  X(Add_RRI,         16,    R,  R,  I,  1,      _, _, _,  NEXT)   \
  X(Add_RRR,         17,    R,  R,  R,  1,      _, _, _,  NEXT)   \
  X(Sub_RRI,         18,    R,  R,  I,  1,      _, _, _,  NEXT)   \
  X(Sub_RRR,         19,    R,  R,  R,  1,      _, _, _,  NEXT)   \
  X(Mul_RRI,         20,    R,  R,  I,  1,      _, _, _,  NEXT)   \
  X(Mul_RRR,         21,    R,  R,  R,  1,      _, _, _,  NEXT)   \
  X(Div_RRI,         22,    R,  R,  I,  1,      _, _, _,  NEXT)   \
  X(Div_RRR,         23,    R,  R,  R,  1,      _, _, _,  NEXT)   \
  X(Mod_RRI,         24,    R,  R,  I,  1,      _, _, _,  NEXT)   \
  X(Mod_RRR,         25,    R,  R,  R,  1,      _, _, _,  NEXT)   \
  X(Sub_RIR,         26,    R,  R,  I,  1,      _, _, _,  NEXT)   \
  X(Div_RIR,         27,    R,  R,  I,  1,      _, _, _,  NEXT)   \
  X(Mod_RIR,         28,    R,  R,  I,  1,      _, _, _,  NEXT)   \
  X(Mul64Shr_RRRI,   29,    R,  R,  R,  2,      I, _, _,  NEXT)   \
  X(Cos_RR,          30,    R,  R,  _,  1,      _, _, _,  NEXT)   \
  X(Sin_RR,          31,    R,  R,  _,  1,      _, _, _,  NEXT)   \
  X(Clt_RRI,         32,    R,  R,  I,  1,      _, _, _,  NEXT)   \
  X(Clt_RRR,         33,    R,  R,  R,  1,      _, _, _,  NEXT)   \
  X(Cge_RRI,         34,    R,  R,  I,  1,      _, _, _,  NEXT)   \
  X(Cge_RRR,         35,    R,  R,  R,  1,      _, _, _,  NEXT)   \
  X(Cle_RRI,         36,    R,  R,  I,  1,      _, _, _,  NEXT)   \
  X(Cle_RRR,         37,    R,  R,  R,  1,      _, _, _,  NEXT)   \
  X(Cgt_RRI,         38,    R,  R,  I,  1,      _, _, _,  NEXT)   \
  X(Cgt_RRR,         39,    R,  R,  R,  1,      _, _, _,  NEXT)   \
  X(Ceq_RRI,         40,    R,  R,  I,  1,      _, _, _,  NEXT)   \
  X(Ceq_RRR,         41,    R,  R,  R,  1,      _, _, _,  NEXT)   \
  X(Cne_RRI,         42,    R,  R,  I,  1,      _, _, _,  NEXT)   \
  X(Cne_RRR,         43,    R,  R,  R,  1,      _, _, _,  NEXT)   \
  X(Get_RM,          44,    R,  M,  _,  1,      _, _, _,  NEXT)   \
  X(Put_MR,          45,    M,  R,  _,  1,      _, _, _,  NEXT)   \
  X(Put_MI,          46,    M,  I,  _,  1,      _, _, _,  NEXT)   \
  X(Call_T,          47,    T,  _,  _,  1,      _, _, _,  CALL)   \
  X(Jlt_TRI,         48,    T,  R,  I,  1,      _, _, _,  BRANCH) \
  X(Jlt_TRR,         49,    T,  R,  R,  1,      _, _, _,  BRANCH) \
  X(Jge_TRI,         50,    T,  R,  I,  1,      _, _, _,  BRANCH) \
  X(Jge_TRR,         51,    T,  R,  R,  1,      _, _, _,  BRANCH) \
  X(Jle_TRI,         52,    T,  R,  I,  1,      _, _, _,  BRANCH) \
  X(Jle_TRR,         53,    T,  R,  R,  1,      _, _, _,  BRANCH) \
  X(Jgt_TRI,         54,    T,  R,  I,  1,      _, _, _,  BRANCH) \
  X(Jgt_TRR,         55,    T,  R,  R,  1,      _, _, _,  BRANCH) \
  X(Jeq_TRI,         56,    T,  R,  I,  1,      _, _, _,  BRANCH) \
  X(Jeq_TRR,         57,    T,  R,  R,  1,      _, _, _,  BRANCH) \
  X(Jne_TRI,         58,    T,  R,  I,  1,      _, _, _,  BRANCH) \
  X(Jne_TRR,         59,    T,  R,  R,  1,      _, _, _,  BRANCH) \
  X(Sqrt_RR,         60,    R,  R,  _,  1,      _, _, _,  NEXT)   \
  X(CallNative_NIR,  61,    N,  K,  R,  N,      R, R, R,  NEXT)   \
  X(Ent_III,         62,    I,  I,  I,  2,      _, _, _,  NEXT)   \
  X(Lev_III,         63,    _,  _,  _,  1,      _, _, _,  LEAVE)  \
  X(Let_DF,          64,    D,  F,  _,  1,      _, _, _,  NEXT)   \
  X(Let_DD,          65,    D,  D,  _,  1,      _, _, _,  NEXT)   \
  X(Let_DR,          66,    D,  R,  _,  1,      _, _, _,  NEXT)   \
  X(Let_RD,          67,    R,  D,  _,  1,      _, _, _,  NEXT)   \
  X(Let_DQ,          68,    D,  Q,  Q,  1,      _, _, _,  NEXT)   \
  X(Put_MQ,          69,    M2, Q,  Q,  1,      _, _, _,  NEXT)   \
  X(Sub_DFD,         70,    D,  D,  F,  1,      _, _, _,  NEXT)   \
  X(Div_DFD,         71,    D,  D,  F,  1,      _, _, _,  NEXT)   \
  X(Add_DDF,         72,    D,  D,  F,  1,      _, _, _,  NEXT)   \
  X(Add_DDD,         73,    D,  D,  D,  1,      _, _, _,  NEXT)   \
  X(Sub_DDF,         74,    D,  D,  F,  1,      _, _, _,  NEXT)   \
  X(Sub_DDD,         75,    D,  D,  D,  1,      _, _, _,  NEXT)   \
  X(Mul_DDF,         76,    D,  D,  F,  1,      _, _, _,  NEXT)   \
  X(Mul_DDD,         77,    D,  D,  D,  1,      _, _, _,  NEXT)   \
  X(Div_DDF,         78,    D,  D,  F,  1,      _, _, _,  NEXT)   \
  X(Div_DDD,         79,    D,  D,  D,  1,      _, _, _,  NEXT)   \
  X(Fabs_DD,         80,    D,  D,  _,  1,      _, _, _,  NEXT)   \
  X(Sqrt_DD,         81,    D,  D,  _,  1,      _, _, _,  NEXT)   \
  X(Exp_DD,          82,    D,  D,  _,  1,      _, _, _,  NEXT)   \
  X(Log_DD,          83,    D,  D,  _,  1,      _, _, _,  NEXT)   \
  X(Cos_DD,          84,    D,  D,  _,  1,      _, _, _,  NEXT)   \
  X(Sin_DD,          85,    D,  D,  _,  1,      _, _, _,  NEXT)   \
  X(Tan_DD,          86,    D,  D,  _,  1,      _, _, _,  NEXT)   \
  X(Pow_DDD,         87,    D,  D,  D,  1,      _, _, _,  NEXT)   \
  X(Floor_DD,        88,    D,  D,  _,  1,      _, _, _,  NEXT)   \
  X(Floor_DD_89,     89,    D,  D,  _,  1,      _, _, _,  NEXT)   \
  X(Floor_DD_90,     90,    D,  D,  _,  1,      _, _, _,  NEXT)   \
  X(Floor_DD_91,     91,    D,  D,  _,  1,      _, _, _,  NEXT)   \
  X(Floor_DD_92,     92,    D,  D,  _,  1,      _, _, _,  NEXT)   \
  X(Floor_DD_93,     93,    D,  D,  _,  1,      _, _, _,  NEXT)   \
  X(Floor_DD_94,     94,    D,  D,  _,  1,      _, _, _,  NEXT)   \
  X(Ceil_DD,         95,    D,  D,  _,  1,      _, _, _,  NEXT)   \
  X(Clt_RDF,         96,    R,  D,  F,  1,      _, _, _,  NEXT)   \
  X(Clt_RDD,         97,    R,  D,  D,  1,      _, _, _,  NEXT)   \
  X(Cge_RDF,         98,    R,  D,  F,  1,      _, _, _,  NEXT)   \
  X(Cge_RDD,         99,    R,  D,  D,  1,      _, _, _,  NEXT)   \
  X(Cle_RDF,         100,   R,  D,  F,  1,      _, _, _,  NEXT)   \
  X(Cle_RDD,         101,   R,  D,  D,  1,      _, _, _,  NEXT)   \
  X(Cgt_RDF,         102,   R,  D,  F,  1,      _, _, _,  NEXT)   \
  X(Cgt_RDD,         103,   R,  D,  D,  1,      _, _, _,  NEXT)   \
  X(Ceq_RDF,         104,   R,  D,  F,  1,      _, _, _,  NEXT)   \
  X(Ceq_RDD,         105,   R,  D,  D,  1,      _, _, _,  NEXT)   \
  X(Cne_RDF,         106,   R,  D,  F,  1,      _, _, _,  NEXT)   \
  X(Cne_RDD,         107,   R,  D,  D,  1,      _, _, _,  NEXT)   \
  X(Get_DM,          108,   D,  M2, _,  1,      _, _, _,  NEXT)   \
  X(Put_MD,          109,   M2, D,  _,  1,      _, _, _,  NEXT)   \
  X(Jlt_TDF_110,     110,   T,  D,  F,  1,      _, _, _,  BRANCH) \
  X(Jlt_TDF_111,     111,   T,  D,  F,  1,      _, _, _,  BRANCH) \
  X(Jlt_TDF,         112,   T,  D,  F,  1,      _, _, _,  BRANCH) \
  X(Jlt_TDD,         113,   T,  D,  D,  1,      _, _, _,  BRANCH) \
  X(Jge_TDF,         114,   T,  D,  F,  1,      _, _, _,  BRANCH) \
  X(Jge_TDD,         115,   T,  D,  D,  1,      _, _, _,  BRANCH) \
  X(Jle_TDF,         116,   T,  D,  F,  1,      _, _, _,  BRANCH) \
  X(Jle_TDD,         117,   T,  D,  D,  1,      _, _, _,  BRANCH) \
  X(Jgt_TDF,         118,   T,  D,  F,  1,      _, _, _,  BRANCH) \
  X(Jgt_TDD,         119,   T,  D,  D,  1,      _, _, _,  BRANCH) \
  X(Jeq_TDF,         120,   T,  D,  F,  1,      _, _, _,  BRANCH) \
  X(Jeq_TDD,         121,   T,  D,  D,  1,      _, _, _,  BRANCH) \
  X(Jne_TDF,         122,   T,  D,  F,  1,      _, _, _,  BRANCH) \
  X(Jne_TDD,         123,   T,  D,  D,  1,      _, _, _,  BRANCH) \
  /* orka's own: arrays, and native calls that pass doubles */ \
  X(NewI_RI,         124,   R,  S,  _,  1,      _, _, _,  NEXT)   \
  X(NewD_RI,         125,   R,  S,  _,  1,      _, _, _,  NEXT)   \
  X(LdI_RAX,         126,   R,  AI, XR, 1,      _, _, _,  NEXT)   \
  X(LdI_RAI,         127,   R,  AI, XI, 1,      _, _, _,  NEXT)   \
  X(LdI_RGX,         128,   R,  GI, XR, 1,      _, _, _,  NEXT)   \
  X(LdI_RGI,         129,   R,  GI, XI, 1,      _, _, _,  NEXT)   \
  X(StI_AXR,         130,   AI, XR, R,  1,      _, _, _,  NEXT)   \
  X(StI_AIR,         131,   AI, XI, R,  1,      _, _, _,  NEXT)   \
  X(StI_GXR,         132,   GI, XR, R,  1,      _, _, _,  NEXT)   \
  X(StI_GIR,         133,   GI, XI, R,  1,      _, _, _,  NEXT)   \
  X(StI_AXI,         134,   AI, XR, I,  1,      _, _, _,  NEXT)   \
  X(StI_AII,         135,   AI, XI, I,  1,      _, _, _,  NEXT)   \
  X(StI_GXI,         136,   GI, XR, I,  1,      _, _, _,  NEXT)   \
  X(StI_GII,         137,   GI, XI, I,  1,      _, _, _,  NEXT)   \
  X(LdD_DAX,         138,   D,  AD, XR, 1,      _, _, _,  NEXT)   \
  X(LdD_DAI,         139,   D,  AD, XI, 1,      _, _, _,  NEXT)   \
  X(LdD_DGX,         140,   D,  GD, XR, 1,      _, _, _,  NEXT)   \
  X(LdD_DGI,         141,   D,  GD, XI, 1,      _, _, _,  NEXT)   \
  X(StD_AXD,         142,   AD, XR, D,  1,      _, _, _,  NEXT)   \
  X(StD_AID,         143,   AD, XI, D,  1,      _, _, _,  NEXT)   \
  X(StD_GXD,         144,   GD, XR, D,  1,      _, _, _,  NEXT)   \
  X(StD_GID,         145,   GD, XI, D,  1,      _, _, _,  NEXT)   \
  X(CallNativeV_NIR, 146,   N,  K,  R,  N,      V, V, V,  NEXT)   \
  X(Neg_DD,          147,   D,  D,  _,  1,      _, _, _,  NEXT)
// clang-format on

// What an operand word is (the kinds of the list, prefixed).
enum VmOperand : uint8_t {
  VM_OPND__,
  VM_OPND_R,
  VM_OPND_D,
  VM_OPND_M,
  VM_OPND_M2,
  VM_OPND_T,
  VM_OPND_L,
  VM_OPND_I,
  VM_OPND_F,
  VM_OPND_Q,
  VM_OPND_N,
  VM_OPND_K,
  VM_OPND_S,
  VM_OPND_AI,
  VM_OPND_AD,
  VM_OPND_GI,
  VM_OPND_GD,
  VM_OPND_XR,
  VM_OPND_XI,
  VM_OPND_V,
};

// Whether an operand kind names an array (in a register or by number), and
// which element type it holds.
constexpr bool VmOperand_isArray(VmOperand k) {
  return k == VM_OPND_AI || k == VM_OPND_AD || k == VM_OPND_GI || k == VM_OPND_GD;
}
constexpr bool VmOperand_isIndex(VmOperand k) { return k == VM_OPND_XR || k == VM_OPND_XI; }
constexpr bool VmOperand_isDoubleArray(VmOperand k) { return k == VM_OPND_AD || k == VM_OPND_GD; }

enum VmFlow : uint8_t {
  VM_FLOW_NEXT,
  VM_FLOW_JUMP,
  VM_FLOW_BRANCH,
  VM_FLOW_CALL,
  VM_FLOW_LEAVE,
  VM_FLOW_HALT,
};

// Group counts as the list writes them; 0 stands for the count rule.
enum : uint8_t { VM_GROUPS_1 = 1, VM_GROUPS_2 = 2, VM_GROUPS_N = 0 };

#define VM_OPCODE_ENUM(name, number, a, b, c, groups, w1, w2, w3, flow) name = number,
enum VmOpcode : int32_t {
  VM_OPCODES(VM_OPCODE_ENUM)
  // One past the last opcode; inside the interpreter also the "off the end"
  // group that follows the words.
  VM_OPCODE_COUNT
};
#undef VM_OPCODE_ENUM

struct VmOpInfo {
  const char *name;
  int32_t number;
  VmOperand operand[3];  // A, B, C
  uint8_t groups;        // 1, 2, or VM_GROUPS_N
  VmOperand more[3];     // words 1 to 3 of each continuation group
  VmFlow flow;
};

#define VM_OPCODE_INFO(name, number, a, b, c, groups, w1, w2, w3, flow)                 \
  {#name, number, {VM_OPND_##a, VM_OPND_##b, VM_OPND_##c}, VM_GROUPS_##groups,          \
   {VM_OPND_##w1, VM_OPND_##w2, VM_OPND_##w3}, VM_FLOW_##flow},
inline constexpr VmOpInfo VmOp_info[] = {VM_OPCODES(VM_OPCODE_INFO)};
#undef VM_OPCODE_INFO

// The list must be complete and consistent: a wrong entry stops the build.
consteval bool VmOp_listIsConsistent() {
  for (int32_t op = 0; op < VM_OPCODE_COUNT; op++) {
    const VmOpInfo &o = VmOp_info[op];
    if (o.number != op) return false;  // numbered by position, none missing
    bool jumps = o.flow == VM_FLOW_JUMP || o.flow == VM_FLOW_BRANCH || o.flow == VM_FLOW_CALL;
    if (jumps != (o.operand[0] == VM_OPND_T)) return false;  // a label, and only in A
    if (o.operand[1] == VM_OPND_T || o.operand[2] == VM_OPND_T) return false;
    bool continued = o.groups != VM_GROUPS_1;
    for (VmOperand k : o.more)
      if (!continued && k != VM_OPND__) return false;  // one group reads nothing more
    // The count rule reads its count in B, the native in A.
    if ((o.groups == VM_GROUPS_N) != (o.operand[1] == VM_OPND_K)) return false;
    if ((o.operand[0] == VM_OPND_N) != (o.operand[1] == VM_OPND_K)) return false;
    // An element access names one array and one index; a native value
    // word only stands in continuation groups of a native call.
    int arrays = 0, indexes = 0;
    for (VmOperand k : o.operand) {
      arrays += VmOperand_isArray(k);
      indexes += VmOperand_isIndex(k);
      if (k == VM_OPND_V) return false;
    }
    if (arrays > 1 || arrays != indexes) return false;
    for (VmOperand k : o.more)
      if (VmOperand_isArray(k) || VmOperand_isIndex(k) ||
          (k == VM_OPND_V && o.groups != VM_GROUPS_N))
        return false;
  }
  return true;
}
static_assert(sizeof VmOp_info / sizeof VmOp_info[0] == VM_OPCODE_COUNT,
              "every opcode has one entry");
static_assert(VmOp_listIsConsistent(), "VM_OPCODES: an entry's facts disagree");

// The number of groups of an instruction with opcode op (0 to
// VM_OPCODE_COUNT - 1) and operand B; 0 when the form does not exist (a
// native call with more than nine arguments).
constexpr int32_t VmOp_groups(int32_t op, int32_t b) {
  int32_t g = VmOp_info[op].groups;
  if (g != VM_GROUPS_N) return g;
  return b == 0 ? 1 : b <= 3 ? 2 : b <= 6 ? 3 : b <= 9 ? 4 : 0;
}

// The opcode's name as the list writes it ("Add_RRI"), or nullptr outside
// 0 to VM_OPCODE_COUNT - 1.
constexpr const char *VmOp_name(int32_t op) {
  return op >= 0 && op < VM_OPCODE_COUNT ? VmOp_info[op].name : nullptr;
}
