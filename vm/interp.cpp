// The execution loop. One source gives four variants: operands checked at
// run time or proven in advance, and with or without an instruction bound.
// The loop is written once with the small macros vmdispatch, vmcase and
// vmbreak, so it compiles to computed-goto threading on GCC and Clang and
// to a switch elsewhere. Hot state (the instruction pointer and the three
// areas) lives in locals that only Ent, Call and Lev recompute.
#include <bit>
#include <cmath>
#include <cstring>

#include "vm/fuse.h"
#include "vm/interp.h"
#include "vm/jit.h"
#include "vm/natives.h"
#include "vm/opcodes.h"
#include "vm/vm.h"

#if (defined(__GNUC__) || defined(__clang__)) && !defined(ORKA_VM_SWITCH)
#define VM_THREADED 1
#elif defined(__GNUC__) || defined(__clang__)
// The switch over VmOpcode must name every opcode of the list.
#pragma GCC diagnostic error "-Wswitch"
#endif

namespace {

// pi / 32768: 65536 angle units make a full turn. Given by its bits so the
// value never depends on how a decimal constant is rounded.
constexpr double K = std::bit_cast<double>(uint64_t{0x3F1921FB54442D18});
constexpr double FIX_ONE = 65536.0;
constexpr double FIX_UNIT = 1.52587890625e-05;  // 2^-16

inline double F(int32_t x) { return (double)std::bit_cast<float>(x); }
inline double Q(int32_t lo, int32_t hi) {
  return std::bit_cast<double>((uint64_t)(uint32_t)lo | (uint64_t)(uint32_t)hi << 32);
}

// Truncation toward zero; NaN and every value whose truncation does not fit
// give -2147483648.
inline int32_t toInt(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return (int32_t)v;
}
inline int32_t roundAway(double v) { return toInt(v >= 0 ? v + 0.5 : v - 0.5); }

// Which NaN a sum or product of two NaNs keeps is the processor's (x86
// keeps its first operand's), and a compiler may put either operand of +
// or * first: the machine keeps the NaN of the operand its effect names
// first, quieted, in every build and in the native code.
inline double keepFirstNaN(double r, double first) {
  if (r == r || first == first) return r;
  return std::bit_cast<double>(std::bit_cast<uint64_t>(first) | uint64_t{0x0008000000000000});
}

inline int32_t wrapAdd(int32_t x, int32_t y) { return (int32_t)((uint32_t)x + (uint32_t)y); }
inline int32_t wrapSub(int32_t x, int32_t y) { return (int32_t)((uint32_t)x - (uint32_t)y); }
inline int32_t wrapMul(int32_t x, int32_t y) { return (int32_t)((uint32_t)x * (uint32_t)y); }
inline int32_t shl(int32_t x, int32_t s) { return (int32_t)((uint32_t)x << (s & 31)); }
inline int32_t shr(int32_t x, int32_t s) { return x >> (s & 31); }

// A handler reads a word as a register, an area index or an immediate only
// where the opcode list says the word is one: otherwise the build stops.
enum { SLOT_a, SLOT_b, SLOT_c };
template <int32_t OP, int SLOT, VmOperand KIND>
constexpr bool slotIs() {
  static_assert(VmOp_info[OP].operand[SLOT] == KIND,
                "the handler reads an operand word as the opcode list does not say it is");
  return true;
}

template <int32_t OP, int SLOT>
constexpr bool slotIsArray() {
  static_assert(VmOperand_isArray(VmOp_info[OP].operand[SLOT]),
                "the handler reads an operand word as an array the opcode list does not name");
  return true;
}
template <int32_t OP, int SLOT>
constexpr bool slotIsIndex() {
  static_assert(VmOperand_isIndex(VmOp_info[OP].operand[SLOT]),
                "the handler reads an operand word as an index the opcode list does not name");
  return true;
}

inline int32_t mul64Shr(int32_t x, int32_t y, int32_t s) {
  int64_t p = (int64_t)x * y;
  s &= 255;
  if (s >= 64) return p < 0 ? -1 : 0;
  return (int32_t)(p >> s);
}

}  // namespace

int32_t Vm_fixCos(int32_t x) { return roundAway(std::cos(x * K) * FIX_ONE); }
int32_t Vm_fixSin(int32_t x) { return roundAway(std::sin(x * K) * FIX_ONE); }
int32_t Vm_fixSqrt(int32_t x) { return x < 0 ? INT32_MIN : roundAway(std::sqrt(x * FIX_UNIT) * FIX_ONE); }

int Vm_makeArray(VmMachine *m, int32_t count, bool isDouble) {
  int32_t arrays = Buf_len(m->arrays) / (int32_t)sizeof(VmArray);
  if (arrays >= VM_ARRAY_LIMIT) return VM_FAULT_ARRAY_COUNT;
  int64_t bytes = ((int64_t)count * (isDouble ? 8 : 4) + 7) & ~(int64_t)7;
  int64_t offset = Buf_len(m->memory);
  if (count < 1 || offset + bytes > VM_MEMORY_LIMIT) return VM_FAULT_ARRAY_SIZE;
  Buf_zeroExtend(&m->memory, offset + bytes);
  VmArray *a = (VmArray *)Buf_push(&m->arrays, sizeof(VmArray));
  a->offset = (int32_t)offset;
  a->ints = isDouble ? 0 : count;
  a->doubles = isDouble ? count : 0;
  a->unused = 0;
  return VM_OK;
}

int Vm_elementFault(const VmArray *arrays, int32_t arrayCount, int32_t h, int32_t x, bool isDouble,
                    int32_t *index, int32_t *count) {
  if ((uint32_t)h >= (uint32_t)arrayCount) return VM_FAULT_NOT_ARRAY;
  const VmArray &a = arrays[h];
  int32_t n = isDouble ? a.doubles : a.ints;
  if (n == 0) return isDouble ? VM_FAULT_DOUBLE_OF_INTS : VM_FAULT_INT_OF_DOUBLES;
  *index = x;
  *count = n;
  return VM_FAULT_INDEX;
}

int32_t Vm_sparseLabel(const VmMachine *m, int32_t label) {
  const int32_t *pairs = (const int32_t *)m->sparse;
  int32_t lo = 0, hi = Buf_len(m->sparse) / 8;
  while (lo < hi) {
    int32_t mid = lo + (hi - lo) / 2;
    if (pairs[2 * mid] < label) lo = mid + 1;
    else hi = mid;
  }
  return lo < Buf_len(m->sparse) / 8 && pairs[2 * lo] == label ? pairs[2 * lo + 1] : -1;
}

namespace {

template <bool CHECKED, bool COUNTED>
int32_t execute(VmMachine *m) {
  const int32_t *const code = m->code;
  const int32_t *const codeEnd = code + m->codeCount;
  const int32_t *const labels = m->labels;
  const int32_t labelCount = m->labelCount;
  const int32_t *ip = code;
  int64_t budget = m->budget;
  int32_t op, a, b, c;
  int fault = VM_OK;
  int32_t result = 0;

  // The current frame and its areas; at depth 0 there are no registers and
  // the upper area is the argument area.
  VmFrame *fr = nullptr;
  int32_t depth = 0;
  int32_t *I = nullptr, *LA = nullptr, *UA = (int32_t *)m->store;
  double *D = nullptr;
  int32_t upperOffset = 0;
  int32_t icount = 0, dcount = 0, lcount = 0, ucount = m->argCount;
  // The arrays alive and their memory; moved only by NewI_RI and NewD_RI.
  const VmArray *arrays = (const VmArray *)m->arrays;
  int32_t arrayCount = Buf_len(m->arrays) / (int32_t)sizeof(VmArray);
  char *mem = m->memory;

#define FAULT(code_) do { fault = (code_); goto faulted; } while (0)
#define CK_I(x) if constexpr (CHECKED) { if ((uint32_t)(x) >= (uint32_t)icount) FAULT(VM_FAULT_INT_REG); }
#define CK_D(x) if constexpr (CHECKED) { if ((uint32_t)(x) >= (uint32_t)dcount) FAULT(VM_FAULT_DOUBLE_REG); }
#define CK_V(x) if constexpr (CHECKED) { \
    if ((x) >= 0) { CK_I(x) } \
    else if ((uint32_t)(-1 - (x)) >= (uint32_t)dcount) FAULT(VM_FAULT_DOUBLE_REG); }
#define CK_M(x) if constexpr (CHECKED) { \
    if ((x) < 256 ? (uint32_t)(x) >= (uint32_t)lcount : (x) - 256 >= ucount) FAULT(VM_FAULT_AREA); }
#define AREA(x) ((x) < 256 ? LA + (x) : UA + ((x) - 256))
#define NEXT_INDEX(x) ((int32_t)((uint32_t)(x) + 1u))
#define LOAD_AREAS() do { \
    char *s_ = m->store; \
    I = (int32_t *)(s_ + fr->intOffset); \
    D = (double *)(s_ + fr->doubleOffset); \
    LA = (int32_t *)(s_ + fr->localOffset); \
    UA = (int32_t *)(s_ + upperOffset); \
    icount = fr->intCount; dcount = fr->doubleCount; lcount = fr->localCount; \
  } while (0)
// Label entry of x into e_, or a fault. In a proven program the label
// operand already holds its entry.
#define LABEL_ENTRY(x, e_) \
  if constexpr (CHECKED) { \
    e_ = (uint32_t)(x) < (uint32_t)labelCount ? labels[x] : (x) >= 0 ? Vm_sparseLabel(m, x) : -1; \
    if (e_ < 0) FAULT(VM_FAULT_LABEL); \
  } else { e_ = (x); }
#define JUMP(x) do { int32_t e_; LABEL_ENTRY(x, e_) ip = code + e_; } while (0)
#define FETCH() do { \
    op = ip[0]; a = ip[1]; b = ip[2]; c = ip[3]; ip += 4; \
    if constexpr (COUNTED) { if (--budget < 0) FAULT(VM_FAULT_LIMIT); } \
  } while (0)

// Operand checks of a checked run, by what the opcode list says each word
// is; labels are checked when a jump is taken.
#define CK_KIND(kind, x) \
  if constexpr ((kind) == VM_OPND_R) { CK_I(x) } \
  else if constexpr ((kind) == VM_OPND_D) { CK_D(x) } \
  else if constexpr ((kind) == VM_OPND_M) { CK_M(x) } \
  else if constexpr ((kind) == VM_OPND_M2) { CK_M(x) CK_M(NEXT_INDEX(x)) } \
  else if constexpr ((kind) == VM_OPND_AI || (kind) == VM_OPND_AD) { CK_I(x) } \
  else if constexpr ((kind) == VM_OPND_XR) { CK_I(x) } \
  else if constexpr ((kind) == VM_OPND_V) { CK_V(x) }
#define OPERANDS(name) \
  CK_KIND(VmOp_info[name].operand[0], a) \
  CK_KIND(VmOp_info[name].operand[1], b) \
  CK_KIND(VmOp_info[name].operand[2], c)
// The operand words as what they are: REG(op, a) is I[a], and so on.
#define REG(n, s) ((void)slotIs<n, SLOT_##s, VM_OPND_R>(), I[s])
#define DREG(n, s) ((void)slotIs<n, SLOT_##s, VM_OPND_D>(), D[s])
#define IMM(n, s) ((void)slotIs<n, SLOT_##s, VM_OPND_I>(), s)
#define FIMM(n, s) ((void)slotIs<n, SLOT_##s, VM_OPND_F>(), F(s))
#define QIMM(n) ((void)slotIs<n, SLOT_b, VM_OPND_Q>(), (void)slotIs<n, SLOT_c, VM_OPND_Q>(), Q(b, c))
#define WORD_AT(n, s) ((void)slotIs<n, SLOT_##s, VM_OPND_M>(), *AREA(s))
#define LOW_AT(n, s) ((void)slotIs<n, SLOT_##s, VM_OPND_M2>(), *AREA(s))
#define HIGH_AT(n, s) ((void)slotIs<n, SLOT_##s, VM_OPND_M2>(), *AREA(NEXT_INDEX(s)))
// The right operand X: the register C or the word C itself, as the list
// says (for doubles the word C is a single-precision immediate).
#define X_INT(n) (VmOp_info[n].operand[2] == VM_OPND_R ? I[c] : c)
#define X_DBL(n) (VmOp_info[n].operand[2] == VM_OPND_D ? D[c] : F(c))
// An array operand: the number in register s (AI, AD) or the word itself
// (GI, GD); an index operand likewise (XR, XI).
#define ARRAY_AT(n, s) ((void)slotIsArray<n, SLOT_##s>(), \
    KIND_IS(n, s, VM_OPND_AI) || KIND_IS(n, s, VM_OPND_AD) ? I[s] : s)
#define INDEX_AT(n, s) ((void)slotIsIndex<n, SLOT_##s>(), KIND_IS(n, s, VM_OPND_XR) ? I[s] : s)
#define KIND_IS(n, s, kind) (VmOp_info[n].operand[SLOT_##s] == (kind))
// Every element access, proven program or not, tests the array number and
// the index: an index outside the array (or an array of the other element
// type, whose count for this type is 0) stops the run. A benchmark build
// may leave the test out to measure what it costs.
#ifdef ORKA_VM_UNCHECKED_INDEX
#define CK_ELEMENT(h, x, count, isDouble)
#else
#define CK_ELEMENT(h, x, count, isDouble) \
  if ((uint32_t)(h) >= (uint32_t)arrayCount || (uint32_t)(x) >= (uint32_t)arrays[h].count) { \
    fault = Vm_elementFault(arrays, arrayCount, h, x, isDouble, &m->faultIndex, &m->faultCount); \
    goto faulted; \
  }
#endif
#define INT_ELEMENT(h, x) (((int32_t *)(mem + arrays[h].offset))[x])
#define DOUBLE_ELEMENT(h, x) (((double *)(mem + arrays[h].offset))[x])
// Words of the continuation groups of the instruction at ip - 4.
#define MORE_WORDS(name) (4 * (VmOp_info[name].groups - 1))

#ifdef VM_THREADED
  // Threaded code: before the run, every group's first word is replaced by
  // the distance of its handler from the first one, so dispatch is an add
  // and a jump with no table read in between.
#define VM_LABEL_OFFSET(name, ...) (int32_t)((const char *)&&L_##name - (const char *)&&L_Nop),
#define VM_FUSED_OFFSET_J(name, rel) VM_LABEL_OFFSET(VmFused_##name##_Jne)
#define VM_FUSED_OFFSET_L(name, expr) VM_LABEL_OFFSET(VmFused_##name##_Let)
#define VM_FUSED_OFFSET_M(name, expr) VM_LABEL_OFFSET(VmFused_Mul64_##name##_Let)
  static const int32_t handlerOffsets[VM_FUSED_END] = {
      VM_OPCODES(VM_LABEL_OFFSET) VM_LABEL_OFFSET(VM_OPCODE_COUNT)
      VM_FUSED_COMPARES(VM_FUSED_OFFSET_J) VM_FUSED_COPIED(VM_FUSED_OFFSET_L)
      VM_LABEL_OFFSET(VmFused_Let_Add) VM_LABEL_OFFSET(VmFused_Mul64)
      VM_FUSED_COPIED(VM_FUSED_OFFSET_M) VM_FUSED_DCOPIED(VM_FUSED_OFFSET_L)};
#undef VM_FUSED_OFFSET_J
#undef VM_FUSED_OFFSET_L
#undef VM_FUSED_OFFSET_M
#undef VM_LABEL_OFFSET
  for (int32_t g = 0; g < m->codeCount + 8; g += 4) m->code[g] = handlerOffsets[m->code[g]];
#define vmdispatch(o) goto *(const void *)((const char *)&&L_Nop + (o));
#define vmcase(l) L_##l:
#define vmbreak do { FETCH(); vmdispatch(op) } while (0)
#else
  // Every opcode of the list, and the stop group, must have its case.
#define vmdispatch(o) switch ((VmOpcode)(o))
#define vmcase(l) case l:
#define vmbreak break
#endif

#define INT_OP(name, expr) vmcase(name) { OPERANDS(name) int32_t x = REG(name, b), y = X_INT(name); REG(name, a) = (expr); } vmbreak;
#define DIVISION(name, xv, yv, isMod) vmcase(name) { \
    OPERANDS(name) \
    int32_t x = (xv), y = (yv); \
    if (y == 0) FAULT(VM_FAULT_DIV_ZERO); \
    if (y == -1) { \
      if (!(isMod) && x == INT32_MIN) FAULT(VM_FAULT_DIV_OVERFLOW); \
      REG(name, a) = (isMod) ? 0 : wrapSub(0, x); \
    } else REG(name, a) = (isMod) ? x % y : x / y; \
  } vmbreak;
#define BRANCH(name, rel) vmcase(name) { OPERANDS(name) if (REG(name, b) rel X_INT(name)) JUMP(a); } vmbreak;
#define DBL_UNARY(name, expr) vmcase(name) { OPERANDS(name) double x = DREG(name, b); DREG(name, a) = (expr); } vmbreak;
#define DBL_OP(name, expr) vmcase(name) { OPERANDS(name) double x = DREG(name, b), y = X_DBL(name); DREG(name, a) = (expr); } vmbreak;
#define DSET(name, rel) vmcase(name) { OPERANDS(name) REG(name, a) = DREG(name, b) rel X_DBL(name); } vmbreak;
#define DBRANCH(name, rel) vmcase(name) { OPERANDS(name) if (DREG(name, b) rel X_DBL(name)) JUMP(a); } vmbreak;
// Element loads (A the destination, B the array, C the index) and stores
// (A the array, B the index, C the value).
#define ELEMENT_TYPE_IS(name, slot, isDouble) \
  static_assert(VmOperand_isDoubleArray(VmOp_info[name].operand[slot]) == (isDouble), \
                "the handler's element type is not the array's");
#define LOAD_INT(name) vmcase(name) { \
    OPERANDS(name) ELEMENT_TYPE_IS(name, SLOT_b, false) \
    int32_t h = ARRAY_AT(name, b), x = INDEX_AT(name, c); \
    CK_ELEMENT(h, x, ints, false) \
    REG(name, a) = INT_ELEMENT(h, x); \
  } vmbreak;
#define STORE_INT(name) vmcase(name) { \
    OPERANDS(name) ELEMENT_TYPE_IS(name, SLOT_a, false) \
    int32_t h = ARRAY_AT(name, a), x = INDEX_AT(name, b); \
    CK_ELEMENT(h, x, ints, false) \
    INT_ELEMENT(h, x) = X_INT(name); \
  } vmbreak;
#define LOAD_DOUBLE(name) vmcase(name) { \
    OPERANDS(name) ELEMENT_TYPE_IS(name, SLOT_b, true) \
    int32_t h = ARRAY_AT(name, b), x = INDEX_AT(name, c); \
    CK_ELEMENT(h, x, doubles, true) \
    DREG(name, a) = DOUBLE_ELEMENT(h, x); \
  } vmbreak;
#define STORE_DOUBLE(name) vmcase(name) { \
    OPERANDS(name) ELEMENT_TYPE_IS(name, SLOT_a, true) \
    int32_t h = ARRAY_AT(name, a), x = INDEX_AT(name, b); \
    CK_ELEMENT(h, x, doubles, true) \
    DOUBLE_ELEMENT(h, x) = DREG(name, c); \
  } vmbreak;
#define NEW_ARRAY(name, isDouble) vmcase(name) { \
    OPERANDS(name) \
    static_assert(VmOp_info[name].operand[1] == VM_OPND_S, "the element count is B"); \
    int made = Vm_makeArray(m, b, isDouble); \
    if (made != VM_OK) FAULT(made); \
    arrays = (const VmArray *)m->arrays; \
    mem = m->memory; \
    REG(name, a) = arrayCount++; \
  } vmbreak;

  for (;;) {
    FETCH();
    vmdispatch(op) {
      vmcase(Nop) vmcase(Lbl_T) vmbreak;
      vmcase(Jmp_T) JUMP(a); vmbreak;
      vmcase(Halt_I) result = IMM(Halt_I, a); goto halted;

      vmcase(Let_RI) OPERANDS(Let_RI) REG(Let_RI, a) = IMM(Let_RI, b); vmbreak;
      vmcase(Let_RR) OPERANDS(Let_RR) REG(Let_RR, a) = REG(Let_RR, b); vmbreak;
      INT_OP(Or_RRI, x | y) INT_OP(Or_RRR, x | y)
      INT_OP(Xor_RRI, x ^ y) INT_OP(Xor_RRR, x ^ y)
      INT_OP(And_RRI, x & y) INT_OP(And_RRR, x & y)
      INT_OP(Shl_RRI, shl(x, y)) INT_OP(Shl_RRR, shl(x, y))
      INT_OP(Shr_RRI, shr(x, y)) INT_OP(Shr_RRR, shr(x, y))
      INT_OP(Add_RRI, wrapAdd(x, y)) INT_OP(Add_RRR, wrapAdd(x, y))
      INT_OP(Sub_RRI, wrapSub(x, y)) INT_OP(Sub_RRR, wrapSub(x, y))
      INT_OP(Mul_RRI, wrapMul(x, y)) INT_OP(Mul_RRR, wrapMul(x, y))
      vmcase(Sub_RIR) OPERANDS(Sub_RIR) REG(Sub_RIR, a) = wrapSub(IMM(Sub_RIR, c), REG(Sub_RIR, b)); vmbreak;
      DIVISION(Div_RRI, REG(Div_RRI, b), X_INT(Div_RRI), false)
      DIVISION(Div_RRR, REG(Div_RRR, b), X_INT(Div_RRR), false)
      DIVISION(Mod_RRI, REG(Mod_RRI, b), X_INT(Mod_RRI), true)
      DIVISION(Mod_RRR, REG(Mod_RRR, b), X_INT(Mod_RRR), true)
      DIVISION(Div_RIR, IMM(Div_RIR, c), REG(Div_RIR, b), false)
      DIVISION(Mod_RIR, IMM(Mod_RIR, c), REG(Mod_RIR, b), true)

      vmcase(Mul64Shr_RRRI) {
        OPERANDS(Mul64Shr_RRRI)
        if (ip + MORE_WORDS(Mul64Shr_RRRI) > codeEnd) FAULT(VM_FAULT_OFF_END);
        static_assert(VmOp_info[Mul64Shr_RRRI].more[0] == VM_OPND_I, "the shift is word 5");
        REG(Mul64Shr_RRRI, a) = mul64Shr(REG(Mul64Shr_RRRI, b), REG(Mul64Shr_RRRI, c), ip[1]);
        ip += MORE_WORDS(Mul64Shr_RRRI);
      } vmbreak;
      vmcase(Cos_RR) OPERANDS(Cos_RR)
        REG(Cos_RR, a) = roundAway(std::cos(REG(Cos_RR, b) * K) * FIX_ONE); vmbreak;
      vmcase(Sin_RR) OPERANDS(Sin_RR)
        REG(Sin_RR, a) = roundAway(std::sin(REG(Sin_RR, b) * K) * FIX_ONE); vmbreak;
      vmcase(Sqrt_RR) {
        OPERANDS(Sqrt_RR)
        int32_t x = REG(Sqrt_RR, b);
        REG(Sqrt_RR, a) = x < 0 ? INT32_MIN : roundAway(std::sqrt(x * FIX_UNIT) * FIX_ONE);
      } vmbreak;

      INT_OP(Clt_RRI, x < y) INT_OP(Clt_RRR, x < y)
      INT_OP(Cge_RRI, x >= y) INT_OP(Cge_RRR, x >= y)
      INT_OP(Cle_RRI, x <= y) INT_OP(Cle_RRR, x <= y)
      INT_OP(Cgt_RRI, x > y) INT_OP(Cgt_RRR, x > y)
      INT_OP(Ceq_RRI, x == y) INT_OP(Ceq_RRR, x == y)
      INT_OP(Cne_RRI, x != y) INT_OP(Cne_RRR, x != y)
      BRANCH(Jlt_TRI, <) BRANCH(Jlt_TRR, <)
      BRANCH(Jge_TRI, >=) BRANCH(Jge_TRR, >=)
      BRANCH(Jle_TRI, <=) BRANCH(Jle_TRR, <=)
      BRANCH(Jgt_TRI, >) BRANCH(Jgt_TRR, >)
      BRANCH(Jeq_TRI, ==) BRANCH(Jeq_TRR, ==)
      BRANCH(Jne_TRI, !=) BRANCH(Jne_TRR, !=)

      vmcase(Get_RM) OPERANDS(Get_RM) REG(Get_RM, a) = WORD_AT(Get_RM, b); vmbreak;
      vmcase(Put_MR) OPERANDS(Put_MR) WORD_AT(Put_MR, a) = REG(Put_MR, b); vmbreak;
      vmcase(Put_MI) OPERANDS(Put_MI) WORD_AT(Put_MI, a) = IMM(Put_MI, b); vmbreak;
      vmcase(Put_MQ) {
        OPERANDS(Put_MQ)
        (void)QIMM(Put_MQ);
        LOW_AT(Put_MQ, a) = b;
        HIGH_AT(Put_MQ, a) = c;
      } vmbreak;
      vmcase(Get_DM) {
        OPERANDS(Get_DM)
        DREG(Get_DM, a) = Q(LOW_AT(Get_DM, b), HIGH_AT(Get_DM, b));
      } vmbreak;
      vmcase(Put_MD) {
        OPERANDS(Put_MD)
        uint64_t bits = std::bit_cast<uint64_t>(DREG(Put_MD, b));
        LOW_AT(Put_MD, a) = (int32_t)(uint32_t)bits;
        HIGH_AT(Put_MD, a) = (int32_t)(uint32_t)(bits >> 32);
      } vmbreak;

      vmcase(Call_T) {
        if (depth == 0) FAULT(VM_FAULT_CALL_NO_FRAME);
        int32_t e;
        LABEL_ENTRY(a, e)
        fr->returnPc = (int32_t)(ip - code);
        fr->savedUpperOffset = upperOffset;
        fr->savedUpperCount = ucount;
        upperOffset = fr->localOffset;
        UA = LA;
        ucount = lcount;
        ip = code + e;
      } vmbreak;

      vmcase(CallNative_NIR) {
        int32_t groups = VmOp_groups(CallNative_NIR, b);
        if (groups == 0) FAULT(VM_FAULT_NATIVE_ARGS);
        int native = Vm_nativeIndex(a);
        if (native < 0) FAULT(VM_FAULT_NOT_NATIVE);
        if (ip + 4 * (groups - 1) > codeEnd) FAULT(VM_FAULT_OFF_END);
        // Every register word of the form's groups is read and passed.
        constexpr const VmOperand *more = VmOp_info[CallNative_NIR].more;
        static_assert(more[0] == VM_OPND_R && more[1] == VM_OPND_R && more[2] == VM_OPND_R,
                      "native arguments are integer registers");
        int32_t values[9];
        int32_t passed = 3 * (groups - 1);
        for (int32_t e = 0; e < groups - 1; e++) {
          const int32_t *w = ip + 4 * e;
          CK_KIND(more[0], w[1]) CK_KIND(more[1], w[2]) CK_KIND(more[2], w[3])
          values[3 * e] = I[w[1]];
          values[3 * e + 1] = I[w[2]];
          values[3 * e + 2] = I[w[3]];
        }
        OPERANDS(CallNative_NIR)
        static_assert(VmOp_info[CallNative_NIR].operand[0] == VM_OPND_N &&
                          VmOp_info[CallNative_NIR].operand[1] == VM_OPND_K,
                      "the native in A, the count in B");
        int nativeFault = VM_OK;
        int32_t r = Vm_callNative(m->host, native, values, b < 0 ? passed : b, m->bounded,
                                  &nativeFault);
        if (nativeFault) FAULT(nativeFault);
        REG(CallNative_NIR, c) = r;
        ip += 4 * (groups - 1);
      } vmbreak;

      vmcase(Ent_III) {
        if (a < 0 || b < 0 || c < 0) FAULT(VM_FAULT_FRAME_SIZE);
        if (ip + MORE_WORDS(Ent_III) > codeEnd) FAULT(VM_FAULT_OFF_END);
        int64_t evenA = ((int64_t)a + 1) & ~(int64_t)1, evenC = ((int64_t)c + 1) & ~(int64_t)1;
        int64_t len = Buf_len(m->store);
        int64_t size = 4 * (evenA + evenC) + 8 * (int64_t)b;
        // A frame that cannot fit is too large; one that no longer fits
        // above the frames entered before it is one nesting too many.
        if (size > VM_STORE_LIMIT - len)
          FAULT(depth > 0 && size <= VM_STORE_LIMIT - m->argCount * 4 ? VM_FAULT_FRAME_DEPTH
                                                                   : VM_FAULT_FRAME_SIZE);
        if (depth >= VM_FRAME_LIMIT) FAULT(VM_FAULT_FRAME_DEPTH);
        fr = (VmFrame *)Buf_push(&m->frames, sizeof(VmFrame));
        fr->savedLength = fr->intOffset = (int32_t)len;
        fr->doubleOffset = (int32_t)(len + 4 * evenA);
        fr->localOffset = (int32_t)(fr->doubleOffset + 8 * (int64_t)b);
        fr->returnPc = -1;
        fr->savedUpperOffset = upperOffset;
        fr->intCount = a;
        fr->doubleCount = b;
        fr->localCount = c;
        fr->savedUpperCount = ucount;
        fr->savedArrayCount = arrayCount;
        fr->savedMemoryLength = Buf_len(m->memory);
        Buf_setLen(&m->store, len + size);
        if (size > 0) std::memset(m->store + len, 0, (size_t)size);
        depth++;
        LOAD_AREAS();
        ip += MORE_WORDS(Ent_III);
      } vmbreak;

      vmcase(Lev_III) {
        if (depth == 0) FAULT(VM_FAULT_LEV_NO_FRAME);
        if (depth > 1 && fr[-1].returnPc < 0) FAULT(VM_FAULT_LEV_NO_CALL);
        arrayCount = fr->savedArrayCount;  // the frame's arrays go with it
        Buf_truncate(&m->arrays, (int64_t)arrayCount * (int64_t)sizeof(VmArray));
        Buf_truncate(&m->memory, fr->savedMemoryLength);
        Buf_setLen(&m->store, fr->savedLength);
        Buf_truncate(&m->frames, Buf_len(m->frames) - (int64_t)sizeof(VmFrame));
        if (--depth == 0) goto leftOutermost;
        fr--;
        upperOffset = fr->savedUpperOffset;
        ucount = fr->savedUpperCount;
        ip = code + fr->returnPc;
        fr->returnPc = -1;
        LOAD_AREAS();
      } vmbreak;

      vmcase(Let_DF) OPERANDS(Let_DF) DREG(Let_DF, a) = FIMM(Let_DF, b); vmbreak;
      vmcase(Let_DD) OPERANDS(Let_DD) DREG(Let_DD, a) = DREG(Let_DD, b); vmbreak;
      vmcase(Let_DR) OPERANDS(Let_DR) DREG(Let_DR, a) = (double)REG(Let_DR, b); vmbreak;
      vmcase(Let_RD) OPERANDS(Let_RD) REG(Let_RD, a) = toInt(DREG(Let_RD, b)); vmbreak;
      vmcase(Let_DQ) OPERANDS(Let_DQ) DREG(Let_DQ, a) = QIMM(Let_DQ); vmbreak;

      DBL_OP(Sub_DFD, y - x) DBL_OP(Div_DFD, y / x) DBL_OP(Add_DDF, keepFirstNaN(y + x, y))
      DBL_OP(Add_DDD, keepFirstNaN(y + x, y)) DBL_OP(Sub_DDF, x - y) DBL_OP(Sub_DDD, x - y)
      DBL_OP(Mul_DDF, keepFirstNaN(y * x, y)) DBL_OP(Mul_DDD, keepFirstNaN(y * x, y))
      DBL_OP(Div_DDF, x / y)
      DBL_OP(Div_DDD, x / y)

      DBL_UNARY(Fabs_DD, std::fabs(x)) DBL_UNARY(Neg_DD, -x) DBL_UNARY(Sqrt_DD, std::sqrt(x))
      DBL_UNARY(Exp_DD, std::exp(x)) DBL_UNARY(Log_DD, std::log(x))
      DBL_UNARY(Cos_DD, std::cos(x)) DBL_UNARY(Sin_DD, std::sin(x))
      DBL_UNARY(Tan_DD, std::tan(x)) DBL_OP(Pow_DDD, std::pow(x, y))
      vmcase(Floor_DD) vmcase(Floor_DD_89) vmcase(Floor_DD_90) vmcase(Floor_DD_91)
      vmcase(Floor_DD_92) vmcase(Floor_DD_93) DBL_UNARY(Floor_DD_94, std::floor(x))
      DBL_UNARY(Ceil_DD, std::ceil(x))

      DSET(Clt_RDF, <) DSET(Clt_RDD, <)
      DSET(Cge_RDF, >=) DSET(Cge_RDD, >=)
      DSET(Cle_RDF, <=) DSET(Cle_RDD, <=)
      DSET(Cgt_RDF, >) DSET(Cgt_RDD, >)
      DSET(Ceq_RDF, ==) DSET(Ceq_RDD, ==)
      DSET(Cne_RDF, !=) DSET(Cne_RDD, !=)

      vmcase(Jlt_TDF_110) vmcase(Jlt_TDF_111) DBRANCH(Jlt_TDF, <) DBRANCH(Jlt_TDD, <)
      DBRANCH(Jge_TDF, >=) DBRANCH(Jge_TDD, >=)
      DBRANCH(Jle_TDF, <=) DBRANCH(Jle_TDD, <=)
      DBRANCH(Jgt_TDF, >) DBRANCH(Jgt_TDD, >)
      DBRANCH(Jeq_TDF, ==) DBRANCH(Jeq_TDD, ==)
      DBRANCH(Jne_TDF, !=) DBRANCH(Jne_TDD, !=)

      NEW_ARRAY(NewI_RI, false) NEW_ARRAY(NewD_RI, true)
      LOAD_INT(LdI_RAX) LOAD_INT(LdI_RAI) LOAD_INT(LdI_RGX) LOAD_INT(LdI_RGI)
      STORE_INT(StI_AXR) STORE_INT(StI_AIR) STORE_INT(StI_GXR) STORE_INT(StI_GIR)
      STORE_INT(StI_AXI) STORE_INT(StI_AII) STORE_INT(StI_GXI) STORE_INT(StI_GII)
      LOAD_DOUBLE(LdD_DAX) LOAD_DOUBLE(LdD_DAI) LOAD_DOUBLE(LdD_DGX) LOAD_DOUBLE(LdD_DGI)
      STORE_DOUBLE(StD_AXD) STORE_DOUBLE(StD_AID) STORE_DOUBLE(StD_GXD) STORE_DOUBLE(StD_GID)

      // A native call whose values may be doubles: like opcode 61, but each
      // value word names an integer register, or (negative) a double one.
      vmcase(CallNativeV_NIR) {
        int32_t groups = VmOp_groups(CallNativeV_NIR, b);
        if (groups == 0) FAULT(VM_FAULT_NATIVE_ARGS);
        int native = Vm_nativeIndex(a);
        if (native < 0) FAULT(VM_FAULT_NOT_NATIVE);
        if (ip + 4 * (groups - 1) > codeEnd) FAULT(VM_FAULT_OFF_END);
        constexpr const VmOperand *more = VmOp_info[CallNativeV_NIR].more;
        static_assert(more[0] == VM_OPND_V && more[1] == VM_OPND_V && more[2] == VM_OPND_V,
                      "native values are integer or double registers");
        VmValue values[9];
        int32_t passed = 3 * (groups - 1);
        for (int32_t e = 0; e < groups - 1; e++) {
          const int32_t *w = ip + 4 * e;
          CK_KIND(more[0], w[1]) CK_KIND(more[1], w[2]) CK_KIND(more[2], w[3])
          for (int k = 0; k < 3; k++)
            values[3 * e + k] = w[1 + k] >= 0 ? VmValue{false, I[w[1 + k]], 0.0}
                                              : VmValue{true, 0, D[-1 - w[1 + k]]};
        }
        OPERANDS(CallNativeV_NIR)
        int nativeFault = VM_OK;
        int32_t r = Vm_callNativeValues(m->host, native, values, b < 0 ? passed : b, m->bounded,
                                        &nativeFault);
        if (nativeFault) FAULT(nativeFault);
        REG(CallNativeV_NIR, c) = r;
        ip += 4 * (groups - 1);
      } vmbreak;

      // The two groups after the words: execution ran off the end.
      vmcase(VM_OPCODE_COUNT) FAULT(VM_FAULT_OFF_END);

#ifdef VM_THREADED
      // Fused pairs (vm/fuse.h), only in fused code: the first group is
      // the first instruction's, with its opcode replaced; the second
      // instruction's group follows at ip.
#define FUSED_JNE(name, rel) vmcase(VmFused_##name##_Jne) { \
    int32_t r_ = REG(name, b) rel X_INT(name); \
    REG(name, a) = r_; \
    if (r_) JUMP(ip[1]); else ip += 4; \
  } vmbreak;
#define FUSED_LET(name, expr) vmcase(VmFused_##name##_Let) { \
    int32_t x = REG(name, b), y = X_INT(name), v_ = (expr); \
    REG(name, a) = v_; \
    I[ip[1]] = v_; \
    ip += 4; \
  } vmbreak;
#define FUSED_DLET(name, expr) vmcase(VmFused_##name##_Let) { \
    double x = DREG(name, b), y = X_DBL(name), v_ = (expr); \
    DREG(name, a) = v_; \
    D[ip[1]] = v_; \
    ip += 4; \
  } vmbreak;
      VM_FUSED_COMPARES(FUSED_JNE)
      VM_FUSED_COPIED(FUSED_LET)
      VM_FUSED_DCOPIED(FUSED_DLET)
      vmcase(VmFused_Let_Add) {
        REG(Let_RR, a) = REG(Let_RR, b);
        I[ip[1]] = wrapAdd(I[ip[2]], ip[3]);
        ip += 4;
      } vmbreak;
      // The shift, below 64 and already taken to its low 8 bits, is word 5.
#define FUSED_MUL64() \
  REG(Mul64Shr_RRRI, a) = (int32_t)(((int64_t)REG(Mul64Shr_RRRI, b) * REG(Mul64Shr_RRRI, c)) >> ip[1])
      vmcase(VmFused_Mul64) {
        FUSED_MUL64();
        ip += 4;
      } vmbreak;
#define FUSED_MUL64_LET(name, expr) vmcase(VmFused_Mul64_##name##_Let) { \
    FUSED_MUL64(); \
    const int32_t *w_ = ip + 4; \
    int32_t x = I[w_[2]], y = VmOp_info[name].operand[2] == VM_OPND_R ? I[w_[3]] : w_[3]; \
    int32_t v_ = (expr); \
    I[w_[1]] = v_; \
    I[w_[5]] = v_; \
    ip += 12; \
  } vmbreak;
      VM_FUSED_COPIED(FUSED_MUL64_LET)
#undef FUSED_MUL64
#undef FUSED_MUL64_LET
#undef FUSED_JNE
#undef FUSED_LET
#undef FUSED_DLET
#endif
    }
  }

leftOutermost:
  m->leftOutermost = true;
halted:
  m->budget = budget;
  return result;
faulted:
  m->budget = budget;
  m->fault = fault;
  m->faultWord = (int32_t)(ip - 4 - code);
  return 0;
}

}  // namespace

int32_t Vm_execute(VmMachine *m) {
  bool counted = m->budget >= 0;
  if (!m->verified) return counted ? execute<true, true>(m) : execute<true, false>(m);
  if (counted) return execute<false, true>(m);
  int32_t result;
  if (!m->host->interpretOnly && VmJit_run(m, &result)) return result;
#if defined(VM_THREADED) && !defined(ORKA_VM_PLAIN_DISPATCH)
  // Without a bound, a proven program runs its fused code; a fault's word
  // is then found through the groups' origins. (bench/ builds a copy of
  // this file with ORKA_VM_PLAIN_DISPATCH, which runs the words as they
  // are, to show what the fusion gains.)
  VmFusedCode f;
  if (VmFuse_build(m, &f)) {
    int32_t *plain = m->code, plainCount = m->codeCount;
    m->code = f.code;
    m->codeCount = f.codeCount;
    result = execute<false, false>(m);
    if (m->fault) m->faultWord = f.origin[m->faultWord / 4];
    m->code = plain;
    m->codeCount = plainCount;
    VmFuse_release(&f);
    return result;
  }
#endif
  return execute<false, false>(m);
}
