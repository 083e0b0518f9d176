// The execution loop. One source gives four variants: operands checked at
// run time or proven in advance, and with or without an instruction bound.
// The loop is written once with the small macros vmdispatch, vmcase and
// vmbreak, so it compiles to computed-goto threading on GCC and Clang and
// to a switch elsewhere. Hot state (the instruction pointer and the three
// areas) lives in locals that only Ent, Call and Lev recompute.
#include <bit>
#include <cmath>
#include <cstring>

#include "vm/interp.h"
#include "vm/natives.h"
#include "vm/opcodes.h"
#include "vm/vm.h"

#if (defined(__GNUC__) || defined(__clang__)) && !defined(ORKA_VM_SWITCH)
#define VM_THREADED 1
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

inline int32_t wrapAdd(int32_t x, int32_t y) { return (int32_t)((uint32_t)x + (uint32_t)y); }
inline int32_t wrapSub(int32_t x, int32_t y) { return (int32_t)((uint32_t)x - (uint32_t)y); }
inline int32_t wrapMul(int32_t x, int32_t y) { return (int32_t)((uint32_t)x * (uint32_t)y); }
inline int32_t shl(int32_t x, int32_t s) { return (int32_t)((uint32_t)x << (s & 31)); }
inline int32_t shr(int32_t x, int32_t s) { return x >> (s & 31); }

inline int32_t mul64Shr(int32_t x, int32_t y, int32_t s) {
  int64_t p = (int64_t)x * y;
  s &= 255;
  if (s >= 64) return p < 0 ? -1 : 0;
  return (int32_t)(p >> s);
}

}  // namespace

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

template <bool CHECKED, bool COUNTED>
static int32_t execute(VmMachine *m) {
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

#define FAULT(code_) do { fault = (code_); goto faulted; } while (0)
#define CK_I(x) if constexpr (CHECKED) { if ((uint32_t)(x) >= (uint32_t)icount) FAULT(VM_FAULT_INT_REG); }
#define CK_D(x) if constexpr (CHECKED) { if ((uint32_t)(x) >= (uint32_t)dcount) FAULT(VM_FAULT_DOUBLE_REG); }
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

#ifdef VM_THREADED
  // Threaded code: before the run, every group's first word is replaced by
  // the distance of its handler from the first one, so dispatch is an add
  // and a jump with no table read in between.
#define VM_LABEL_OFFSET(name) (int32_t)((const char *)&&L_##name - (const char *)&&L_Nop),
  static const int32_t handlerOffsets[VM_OPCODE_COUNT + 1] = {
      VM_OPCODES(VM_LABEL_OFFSET)(int32_t)((const char *)&&L_VM_OPCODE_COUNT - (const char *)&&L_Nop)};
#undef VM_LABEL_OFFSET
  for (int32_t g = 0; g < m->codeCount + 8; g += 4) m->code[g] = handlerOffsets[m->code[g]];
#define vmdispatch(o) goto *(const void *)((const char *)&&L_Nop + (o));
#define vmcase(l) L_##l:
#define vmbreak do { FETCH(); vmdispatch(op) } while (0)
#else
#define vmdispatch(o) switch (o)
#define vmcase(l) case l:
#define vmbreak break
#endif

#define INT_RI(name, expr) vmcase(name) { CK_I(a); CK_I(b); int32_t x = I[b], y = c; I[a] = (expr); } vmbreak;
#define INT_RR(name, expr) vmcase(name) { CK_I(a); CK_I(b); CK_I(c); int32_t x = I[b], y = I[c]; I[a] = (expr); } vmbreak;
#define DIVISION(name, extraCheck, xv, yv, isMod) vmcase(name) { \
    CK_I(a); CK_I(b); extraCheck \
    int32_t x = (xv), y = (yv); \
    if (y == 0) FAULT(VM_FAULT_DIV_ZERO); \
    if (y == -1) { \
      if (!(isMod) && x == INT32_MIN) FAULT(VM_FAULT_DIV_OVERFLOW); \
      I[a] = (isMod) ? 0 : wrapSub(0, x); \
    } else I[a] = (isMod) ? x % y : x / y; \
  } vmbreak;
#define BRANCH_RI(name, rel) vmcase(name) { CK_I(b); if (I[b] rel c) JUMP(a); } vmbreak;
#define BRANCH_RR(name, rel) vmcase(name) { CK_I(b); CK_I(c); if (I[b] rel I[c]) JUMP(a); } vmbreak;
#define DBL_UNARY(name, expr) vmcase(name) { CK_D(a); CK_D(b); double x = D[b]; D[a] = (expr); } vmbreak;
#define DBL_F(name, expr) vmcase(name) { CK_D(a); CK_D(b); double x = D[b], f = F(c); D[a] = (expr); } vmbreak;
#define DBL_D(name, expr) vmcase(name) { CK_D(a); CK_D(b); CK_D(c); double x = D[b], y = D[c]; D[a] = (expr); } vmbreak;
#define DSET_F(name, rel) vmcase(name) { CK_I(a); CK_D(b); I[a] = D[b] rel F(c); } vmbreak;
#define DSET_D(name, rel) vmcase(name) { CK_I(a); CK_D(b); CK_D(c); I[a] = D[b] rel D[c]; } vmbreak;
#define DBRANCH_F(name, rel) vmcase(name) { CK_D(b); if (D[b] rel F(c)) JUMP(a); } vmbreak;
#define DBRANCH_D(name, rel) vmcase(name) { CK_D(b); CK_D(c); if (D[b] rel D[c]) JUMP(a); } vmbreak;

  for (;;) {
    FETCH();
    vmdispatch(op) {
      vmcase(Nop) vmcase(Lbl_T) vmbreak;
      vmcase(Jmp_T) JUMP(a); vmbreak;
      vmcase(Halt_I) result = a; goto halted;

      vmcase(Let_RI) CK_I(a); I[a] = b; vmbreak;
      vmcase(Let_RR) CK_I(a); CK_I(b); I[a] = I[b]; vmbreak;
      INT_RI(Or_RRI, x | y) INT_RR(Or_RRR, x | y)
      INT_RI(Xor_RRI, x ^ y) INT_RR(Xor_RRR, x ^ y)
      INT_RI(And_RRI, x & y) INT_RR(And_RRR, x & y)
      INT_RI(Shl_RRI, shl(x, y)) INT_RR(Shl_RRR, shl(x, y))
      INT_RI(Shr_RRI, shr(x, y)) INT_RR(Shr_RRR, shr(x, y))
      INT_RI(Add_RRI, wrapAdd(x, y)) INT_RR(Add_RRR, wrapAdd(x, y))
      INT_RI(Sub_RRI, wrapSub(x, y)) INT_RR(Sub_RRR, wrapSub(x, y))
      INT_RI(Mul_RRI, wrapMul(x, y)) INT_RR(Mul_RRR, wrapMul(x, y))
      vmcase(Sub_RIR) CK_I(a); CK_I(b); I[a] = wrapSub(c, I[b]); vmbreak;
      DIVISION(Div_RRI, , I[b], c, false)
      DIVISION(Div_RRR, CK_I(c), I[b], I[c], false)
      DIVISION(Mod_RRI, , I[b], c, true)
      DIVISION(Mod_RRR, CK_I(c), I[b], I[c], true)
      DIVISION(Div_RIR, , c, I[b], false)
      DIVISION(Mod_RIR, , c, I[b], true)

      vmcase(Mul64Shr_RRRI) {
        CK_I(a); CK_I(b); CK_I(c);
        if (ip + 4 > codeEnd) FAULT(VM_FAULT_OFF_END);
        I[a] = mul64Shr(I[b], I[c], ip[1]);
        ip += 4;
      } vmbreak;
      vmcase(Cos_RR) CK_I(a); CK_I(b); I[a] = roundAway(std::cos(I[b] * K) * FIX_ONE); vmbreak;
      vmcase(Sin_RR) CK_I(a); CK_I(b); I[a] = roundAway(std::sin(I[b] * K) * FIX_ONE); vmbreak;
      vmcase(Sqrt_RR) {
        CK_I(a); CK_I(b);
        int32_t x = I[b];
        I[a] = x < 0 ? INT32_MIN : roundAway(std::sqrt(x * FIX_UNIT) * FIX_ONE);
      } vmbreak;

      INT_RI(Clt_RRI, x < y) INT_RR(Clt_RRR, x < y)
      INT_RI(Cge_RRI, x >= y) INT_RR(Cge_RRR, x >= y)
      INT_RI(Cle_RRI, x <= y) INT_RR(Cle_RRR, x <= y)
      INT_RI(Cgt_RRI, x > y) INT_RR(Cgt_RRR, x > y)
      INT_RI(Ceq_RRI, x == y) INT_RR(Ceq_RRR, x == y)
      INT_RI(Cne_RRI, x != y) INT_RR(Cne_RRR, x != y)
      BRANCH_RI(Jlt_TRI, <) BRANCH_RR(Jlt_TRR, <)
      BRANCH_RI(Jge_TRI, >=) BRANCH_RR(Jge_TRR, >=)
      BRANCH_RI(Jle_TRI, <=) BRANCH_RR(Jle_TRR, <=)
      BRANCH_RI(Jgt_TRI, >) BRANCH_RR(Jgt_TRR, >)
      BRANCH_RI(Jeq_TRI, ==) BRANCH_RR(Jeq_TRR, ==)
      BRANCH_RI(Jne_TRI, !=) BRANCH_RR(Jne_TRR, !=)

      vmcase(Get_RM) CK_I(a); CK_M(b); I[a] = *AREA(b); vmbreak;
      vmcase(Put_MR) CK_M(a); CK_I(b); *AREA(a) = I[b]; vmbreak;
      vmcase(Put_MI) CK_M(a); *AREA(a) = b; vmbreak;
      vmcase(Put_MQ) {
        int32_t a1 = NEXT_INDEX(a);
        CK_M(a); CK_M(a1);
        *AREA(a) = b;
        *AREA(a1) = c;
      } vmbreak;
      vmcase(Get_DM) {
        int32_t b1 = NEXT_INDEX(b);
        CK_D(a); CK_M(b); CK_M(b1);
        D[a] = Q(*AREA(b), *AREA(b1));
      } vmbreak;
      vmcase(Put_MD) {
        int32_t a1 = NEXT_INDEX(a);
        CK_M(a); CK_M(a1); CK_D(b);
        uint64_t bits = std::bit_cast<uint64_t>(D[b]);
        *AREA(a) = (int32_t)(uint32_t)bits;
        *AREA(a1) = (int32_t)(uint32_t)(bits >> 32);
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
        int32_t groups = b == 0 ? 1 : b <= 3 ? 2 : b <= 6 ? 3 : b <= 9 ? 4 : 0;
        if (groups == 0) FAULT(VM_FAULT_NATIVE_ARGS);
        int native = Vm_nativeIndex(a);
        if (native < 0) FAULT(VM_FAULT_NOT_NATIVE);
        if (ip + 4 * (groups - 1) > codeEnd) FAULT(VM_FAULT_OFF_END);
        int32_t values[9];
        int32_t passed = 3 * (groups - 1);
        for (int32_t k = 0; k < passed; k++) {
          int32_t r = ip[(k / 3) * 4 + 1 + k % 3];
          CK_I(r);
          values[k] = I[r];
        }
        CK_I(c);
        int nativeFault = VM_OK;
        int32_t r = Vm_callNative(native, values, b < 0 ? passed : b, m->bounded, &nativeFault);
        if (nativeFault) FAULT(nativeFault);
        I[c] = r;
        ip += 4 * (groups - 1);
      } vmbreak;

      vmcase(Ent_III) {
        if (a < 0 || b < 0 || c < 0) FAULT(VM_FAULT_FRAME_SIZE);
        if (ip + 4 > codeEnd) FAULT(VM_FAULT_OFF_END);
        int64_t evenA = ((int64_t)a + 1) & ~(int64_t)1, evenC = ((int64_t)c + 1) & ~(int64_t)1;
        int64_t len = Buf_len(m->store);
        int64_t size = 4 * (evenA + evenC) + 8 * (int64_t)b;
        if (len + size > VM_STORE_LIMIT) FAULT(VM_FAULT_FRAME_SIZE);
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
        Buf_setLen(&m->store, len + size);
        if (size > 0) std::memset(m->store + len, 0, (size_t)size);
        depth++;
        LOAD_AREAS();
        ip += 4;
      } vmbreak;

      vmcase(Lev_III) {
        if (depth == 0) FAULT(VM_FAULT_LEV_NO_FRAME);
        if (depth > 1 && fr[-1].returnPc < 0) FAULT(VM_FAULT_LEV_NO_CALL);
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

      vmcase(Let_DF) CK_D(a); D[a] = F(b); vmbreak;
      vmcase(Let_DD) CK_D(a); CK_D(b); D[a] = D[b]; vmbreak;
      vmcase(Let_DR) CK_D(a); CK_I(b); D[a] = (double)I[b]; vmbreak;
      vmcase(Let_RD) CK_I(a); CK_D(b); I[a] = toInt(D[b]); vmbreak;
      vmcase(Let_DQ) CK_D(a); D[a] = Q(b, c); vmbreak;

      DBL_F(Sub_DFD, f - x) DBL_F(Div_DFD, f / x) DBL_F(Add_DDF, f + x)
      DBL_D(Add_DDD, y + x) DBL_F(Sub_DDF, x - f) DBL_D(Sub_DDD, x - y)
      DBL_F(Mul_DDF, f * x) DBL_D(Mul_DDD, y * x) DBL_F(Div_DDF, x / f)
      DBL_D(Div_DDD, x / y)

      DBL_UNARY(Fabs_DD, std::fabs(x)) DBL_UNARY(Sqrt_DD, std::sqrt(x))
      DBL_UNARY(Exp_DD, std::exp(x)) DBL_UNARY(Log_DD, std::log(x))
      DBL_UNARY(Cos_DD, std::cos(x)) DBL_UNARY(Sin_DD, std::sin(x))
      DBL_UNARY(Tan_DD, std::tan(x)) DBL_D(Pow_DDD, std::pow(x, y))
      vmcase(Floor_DD) vmcase(Floor_DD_89) vmcase(Floor_DD_90) vmcase(Floor_DD_91)
      vmcase(Floor_DD_92) vmcase(Floor_DD_93) vmcase(Floor_DD_94)
        CK_D(a); CK_D(b); D[a] = std::floor(D[b]); vmbreak;
      DBL_UNARY(Ceil_DD, std::ceil(x))

      DSET_F(Clt_RDF, <) DSET_D(Clt_RDD, <)
      DSET_F(Cge_RDF, >=) DSET_D(Cge_RDD, >=)
      DSET_F(Cle_RDF, <=) DSET_D(Cle_RDD, <=)
      DSET_F(Cgt_RDF, >) DSET_D(Cgt_RDD, >)
      DSET_F(Ceq_RDF, ==) DSET_D(Ceq_RDD, ==)
      DSET_F(Cne_RDF, !=) DSET_D(Cne_RDD, !=)

      vmcase(Jlt_TDF_110) vmcase(Jlt_TDF_111) DBRANCH_F(Jlt_TDF, <) DBRANCH_D(Jlt_TDD, <)
      DBRANCH_F(Jge_TDF, >=) DBRANCH_D(Jge_TDD, >=)
      DBRANCH_F(Jle_TDF, <=) DBRANCH_D(Jle_TDD, <=)
      DBRANCH_F(Jgt_TDF, >) DBRANCH_D(Jgt_TDD, >)
      DBRANCH_F(Jeq_TDF, ==) DBRANCH_D(Jeq_TDD, ==)
      DBRANCH_F(Jne_TDF, !=) DBRANCH_D(Jne_TDD, !=)

      // The two groups after the words: execution ran off the end.
      vmcase(VM_OPCODE_COUNT) FAULT(VM_FAULT_OFF_END);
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

int32_t Vm_execute(VmMachine *m) {
  bool counted = m->budget >= 0;
  if (m->verified) return counted ? execute<false, true>(m) : execute<false, false>(m);
  return counted ? execute<true, true>(m) : execute<true, false>(m);
}
