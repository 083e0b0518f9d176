// Fused dispatch: when a proven program runs without an instruction bound,
// the machine executes a copy of its code in which the common pairs of
// instructions are one instruction each, and Lbl and Nop groups are gone.
// Every register, frame-area word and output keeps exactly what the plain
// code gives it: a fused instruction does all the work of its parts, only
// with one dispatch instead of two. Faults name the original words.
#pragma once
#include <cstdint>

#include "vm/opcodes.h"

struct VmMachine;

// The pairs, each as the list of its first instructions with the effect
// that the interpreter computes from x (I[B]) and y (the right operand).
//
// A compare into a register, then Jne on that register against 0: the
// register is set and the branch is taken when the relation holds.
#define VM_FUSED_COMPARES(X) \
  X(Clt_RRI, <) X(Clt_RRR, <) X(Cge_RRI, >=) X(Cge_RRR, >=) \
  X(Cle_RRI, <=) X(Cle_RRR, <=) X(Cgt_RRI, >) X(Cgt_RRR, >) \
  X(Ceq_RRI, ==) X(Ceq_RRR, ==) X(Cne_RRI, !=) X(Cne_RRR, !=)
// An operation into a register, then Let_RR copying that register.
#define VM_FUSED_COPIED(X) \
  X(Or_RRI, x | y) X(Or_RRR, x | y) X(Xor_RRI, x ^ y) X(Xor_RRR, x ^ y) \
  X(And_RRI, x & y) X(And_RRR, x & y) X(Shl_RRI, shl(x, y)) X(Shl_RRR, shl(x, y)) \
  X(Shr_RRI, shr(x, y)) X(Shr_RRR, shr(x, y)) X(Add_RRI, wrapAdd(x, y)) \
  X(Add_RRR, wrapAdd(x, y)) X(Sub_RRI, wrapSub(x, y)) X(Sub_RRR, wrapSub(x, y)) \
  X(Mul_RRI, wrapMul(x, y)) X(Mul_RRR, wrapMul(x, y))
// A double operation into a register, then Let_DD copying that register
// (x = D[B], y = the right operand; the effects of the plain opcodes).
#define VM_FUSED_DCOPIED(X) \
  X(Sub_DFD, y - x) X(Div_DFD, y / x) X(Add_DDF, keepFirstNaN(y + x, y)) \
  X(Add_DDD, keepFirstNaN(y + x, y)) X(Sub_DDF, x - y) X(Sub_DDD, x - y) \
  X(Mul_DDF, keepFirstNaN(y * x, y)) X(Mul_DDD, keepFirstNaN(y * x, y)) X(Div_DDF, x / y) \
  X(Div_DDD, x / y)

// Internal opcodes of the fused code, after the stop group's opcode
// (VM_OPCODE_COUNT). Every fused instruction keeps the groups of its parts
// one after the other; only its first word changes.
// Mul64Shr_RRRI with a shift below 64 needs no test of its shift: it is
// fused alone (its two groups), or with an operation and copy after it
// (four groups).
#define VM_FUSED_ENUM_J(name, rel) VmFused_##name##_Jne,
#define VM_FUSED_ENUM_L(name, expr) VmFused_##name##_Let,
#define VM_FUSED_ENUM_M(name, expr) VmFused_Mul64_##name##_Let,
enum VmFusedOp : int32_t {
  VM_FUSED_FIRST = VM_OPCODE_COUNT + 1,
  VmFused_Before = VM_FUSED_FIRST - 1,
  VM_FUSED_COMPARES(VM_FUSED_ENUM_J)
  VM_FUSED_COPIED(VM_FUSED_ENUM_L)
  VmFused_Let_Add,  // Let_RR, then Add_RRI
  VmFused_Mul64,
  VM_FUSED_COPIED(VM_FUSED_ENUM_M)
  VM_FUSED_DCOPIED(VM_FUSED_ENUM_L)
  VM_FUSED_END
};
#undef VM_FUSED_ENUM_J
#undef VM_FUSED_ENUM_L
#undef VM_FUSED_ENUM_M

// The operation-and-copy pairs lie in the order of VM_FUSED_COPIED, as do
// the fused Mul64Shr_RRRI before each of them.
#define VM_FUSED_ONE(name, expr) +1
constexpr int32_t VM_FUSED_COPIED_COUNT = 0 VM_FUSED_COPIED(VM_FUSED_ONE);
#undef VM_FUSED_ONE
constexpr int32_t VM_FUSED_COPIED_FIRST = VmFused_Let_Add - VM_FUSED_COPIED_COUNT;
constexpr int32_t VM_FUSED_MUL64_COPIED_FIRST = VmFused_Mul64 + 1;

// The fused code of a proven program whose jumps hold their entries.
struct VmFusedCode {
  int32_t *code;       // the instructions, then two stop groups
  int32_t codeCount;   // words without the stop groups
  int32_t *origin;     // for each group of code: the index of its word in the program
};

// Builds the fused code of m's program; false (and nothing to release)
// when the program's shape does not allow it, for instance a jump into the
// middle of an instruction of several groups.
bool VmFuse_build(const VmMachine *m, VmFusedCode *out);
void VmFuse_release(VmFusedCode *f);
