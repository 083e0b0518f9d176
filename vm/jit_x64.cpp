// The x86-64 translator. Each instruction's template is chosen by a table
// over the opcode list (what an operand word is comes from the list), and
// emitted with the small encoder of vm/x64_encode.h.
//
// While native code runs, five registers hold the machine state, all of
// them saved by callees on Linux and on Windows: rbx the integer registers
// of the current frame, r12 its double registers, r13 its local words, r14
// the upper area, r15 the translator's own state record. Ent, Lev and Call
// change the frame in C++ helpers, which then reload the four areas. A
// fault stores its kind and word in the record and leaves the code.
#include "vm/jit.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "vm/exec_memory.h"
#include "vm/interp.h"
#include "vm/natives.h"
#include "vm/opcodes.h"
#include "vm/vm.h"
#include "vm/x64_encode.h"

#if defined(__x86_64__) || defined(_M_X64)

namespace {

// The state that native code and the helpers share; r15 points to it.
struct JitState {
  int32_t *I;    // the current frame's areas, reloaded after every helper
  double *D;     //   that can change the frame
  int32_t *LA;
  int32_t *UA;
  VmMachine *m;
  void *const *entries;  // native address of every group (for Lev)
  void *exitAddress;
  int32_t result;
  int32_t fault, faultWord;
  int32_t depth, upperOffset, ucount;
  // The arrays alive and their elements, refreshed by the helpers that
  // make or release arrays.
  const VmArray *arrays;
  char *memory;
  int32_t arrayCount;
};

constexpr int32_t OFF_I = offsetof(JitState, I), OFF_D = offsetof(JitState, D),
                  OFF_LA = offsetof(JitState, LA), OFF_UA = offsetof(JitState, UA),
                  OFF_RESULT = offsetof(JitState, result), OFF_FAULT = offsetof(JitState, fault),
                  OFF_FAULT_WORD = offsetof(JitState, faultWord),
                  OFF_ARRAYS = offsetof(JitState, arrays), OFF_MEMORY = offsetof(JitState, memory),
                  OFF_ARRAY_COUNT = offsetof(JitState, arrayCount),
                  OFF_M = offsetof(JitState, m), OFF_ENTRIES = offsetof(JitState, entries),
                  OFF_DEPTH = offsetof(JitState, depth),
                  OFF_UPPER_OFFSET = offsetof(JitState, upperOffset),
                  OFF_UCOUNT = offsetof(JitState, ucount);
constexpr int32_t OFF_STORE = offsetof(VmMachine, store), OFF_FRAMES = offsetof(VmMachine, frames),
                  OFF_MEMORY_BUF = offsetof(VmMachine, memory);
// A Buf's length and capacity, before its data.
constexpr int32_t BUF_LENGTH = -(int32_t)sizeof(BufHeader) + (int32_t)offsetof(BufHeader, length),
                  BUF_CAPACITY =
                      -(int32_t)sizeof(BufHeader) + (int32_t)offsetof(BufHeader, capacity);
constexpr int32_t FRAME_SIZE = sizeof(VmFrame);
#define FRAME_FIELD(f) ((int32_t)offsetof(VmFrame, f))

// Registers of the calling convention.
#ifdef _WIN32
constexpr uint8_t ARG0 = X64_RCX, ARG1 = X64_RDX, ARG2 = X64_R8, ARG3 = X64_R9;
#else
constexpr uint8_t ARG0 = X64_RDI, ARG1 = X64_RSI, ARG2 = X64_RDX, ARG3 = X64_RCX;
#endif
constexpr uint8_t INTS = X64_RBX, DOUBLES = X64_R12, LOCALS = X64_R13, UPPER = X64_R14,
                  STATE = X64_R15;

// ---- helpers called by native code

int fail(JitState *s, int fault, int32_t word) {
  s->fault = fault;
  s->faultWord = word;
  return fault;
}

VmFrame *currentFrame(JitState *s) { return (VmFrame *)s->m->frames + (s->depth - 1); }

void loadAreas(JitState *s) {
  VmFrame *fr = currentFrame(s);
  char *st = s->m->store;
  s->I = (int32_t *)(st + fr->intOffset);
  s->D = (double *)(st + fr->doubleOffset);
  s->LA = (int32_t *)(st + fr->localOffset);
  s->UA = (int32_t *)(st + s->upperOffset);
}

int32_t arrayCount(const VmMachine *m) { return Buf_len(m->arrays) / (int32_t)sizeof(VmArray); }

void loadArrays(JitState *s) {
  s->arrays = (const VmArray *)s->m->arrays;
  s->memory = s->m->memory;
  s->arrayCount = arrayCount(s->m);
}

int jitNewArray(JitState *s, int32_t word) {
  const int32_t *w = s->m->code + word;
  int32_t h = arrayCount(s->m);
  int made = Vm_makeArray(s->m, w[2], w[0] == NewD_RI);
  if (made != VM_OK) return fail(s, made, word);
  s->I[w[1]] = h;
  loadArrays(s);
  return VM_OK;
}

// An element access at word whose test failed for array h and index x.
void jitElementFault(JitState *s, int32_t word, int32_t h, int32_t x) {
  VmMachine *m = s->m;
  const VmOpInfo &o = VmOp_info[m->code[word]];
  VmOperand array = VmOperand_isArray(o.operand[1]) ? o.operand[1] : o.operand[0];
  fail(s,
       Vm_elementFault(s->arrays, s->arrayCount, h, x, VmOperand_isDoubleArray(array),
                       &m->faultIndex, &m->faultCount),
       word);
}

int jitEnt(JitState *s, int32_t word) {
  VmMachine *m = s->m;
  const int32_t *w = m->code + word;
  int32_t a = w[1], b = w[2], c = w[3];
  if (a < 0 || b < 0 || c < 0) return fail(s, VM_FAULT_FRAME_SIZE, word);
  int64_t evenA = ((int64_t)a + 1) & ~(int64_t)1, evenC = ((int64_t)c + 1) & ~(int64_t)1;
  int64_t len = Buf_len(m->store);
  int64_t size = 4 * (evenA + evenC) + 8 * (int64_t)b;
  if (size > VM_STORE_LIMIT - len)
    return fail(s,
                s->depth > 0 && size <= VM_STORE_LIMIT - m->argCount * 4 ? VM_FAULT_FRAME_DEPTH
                                                                       : VM_FAULT_FRAME_SIZE,
                word);
  if (s->depth >= VM_FRAME_LIMIT) return fail(s, VM_FAULT_FRAME_DEPTH, word);
  VmFrame *fr = (VmFrame *)Buf_push(&m->frames, sizeof(VmFrame));
  fr->savedLength = fr->intOffset = (int32_t)len;
  fr->doubleOffset = (int32_t)(len + 4 * evenA);
  fr->localOffset = (int32_t)(fr->doubleOffset + 8 * (int64_t)b);
  fr->returnPc = -1;
  fr->savedUpperOffset = s->upperOffset;
  fr->intCount = a;
  fr->doubleCount = b;
  fr->localCount = c;
  fr->savedUpperCount = s->ucount;
  fr->savedArrayCount = arrayCount(m);
  fr->savedMemoryLength = Buf_len(m->memory);
  Buf_setLen(&m->store, len + size);
  if (size > 0) std::memset(m->store + len, 0, (size_t)size);
  s->depth++;
  loadAreas(s);
  return VM_OK;
}

// The native address to go on at: the caller's, or the exit.
void *jitLev(JitState *s, int32_t word) {
  VmMachine *m = s->m;
  if (s->depth == 0) return fail(s, VM_FAULT_LEV_NO_FRAME, word), s->exitAddress;
  VmFrame *fr = currentFrame(s);
  if (s->depth > 1 && fr[-1].returnPc < 0) return fail(s, VM_FAULT_LEV_NO_CALL, word), s->exitAddress;
  Buf_truncate(&m->arrays, (int64_t)fr->savedArrayCount * (int64_t)sizeof(VmArray));
  Buf_truncate(&m->memory, fr->savedMemoryLength);
  Buf_setLen(&m->store, fr->savedLength);
  Buf_truncate(&m->frames, Buf_len(m->frames) - (int64_t)sizeof(VmFrame));
  loadArrays(s);
  if (--s->depth == 0) {
    m->leftOutermost = true;
    return s->exitAddress;
  }
  fr = currentFrame(s);
  s->upperOffset = fr->savedUpperOffset;
  s->ucount = fr->savedUpperCount;
  int32_t pc = fr->returnPc;
  fr->returnPc = -1;
  loadAreas(s);
  return s->entries[pc / 4];
}

int jitCall(JitState *s, int32_t word) {
  if (s->depth == 0) return fail(s, VM_FAULT_CALL_NO_FRAME, word);
  VmFrame *fr = currentFrame(s);
  fr->returnPc = word + 4;
  fr->savedUpperOffset = s->upperOffset;
  fr->savedUpperCount = s->ucount;
  s->upperOffset = fr->localOffset;
  s->ucount = fr->localCount;
  s->UA = s->LA;
  return VM_OK;
}

// Opcodes 61 and 146: the words of the call are read as the interpreter
// reads them; the translator has made sure all its groups are there.
int jitNative(JitState *s, int32_t word) {
  VmMachine *m = s->m;
  const int32_t *w = m->code + word;
  int32_t op = w[0], a = w[1], b = w[2], c = w[3];
  int32_t groups = VmOp_groups(op, b);
  if (groups == 0) return fail(s, VM_FAULT_NATIVE_ARGS, word);
  int native = Vm_nativeIndex(a);
  if (native < 0) return fail(s, VM_FAULT_NOT_NATIVE, word);
  int32_t passed = 3 * (groups - 1), count = b < 0 ? passed : b;
  int nativeFault = VM_OK;
  int32_t r;
  if (op == CallNative_NIR) {
    int32_t values[9];
    for (int32_t e = 0; e < groups - 1; e++)
      for (int k = 0; k < 3; k++) values[3 * e + k] = s->I[w[4 + 4 * e + 1 + k]];
    r = Vm_callNative(m->host, native, values, count, m->bounded, &nativeFault);
  } else {
    VmValue values[9];
    for (int32_t e = 0; e < groups - 1; e++)
      for (int k = 0; k < 3; k++) {
        int32_t x = w[4 + 4 * e + 1 + k];
        values[3 * e + k] = x >= 0 ? VmValue{false, s->I[x], 0.0} : VmValue{true, 0, s->D[-1 - x]};
      }
    r = Vm_callNativeValues(m->host, native, values, count, m->bounded, &nativeFault);
  }
  if (nativeFault) return fail(s, nativeFault, word);
  s->I[c] = r;
  return VM_OK;
}

// The library functions, called from native code.
double dFabs(double x) { return std::fabs(x); }
double dNeg(double x) { return -x; }
double dSqrt(double x) { return std::sqrt(x); }
double dExp(double x) { return std::exp(x); }
double dLog(double x) { return std::log(x); }
double dCos(double x) { return std::cos(x); }
double dSin(double x) { return std::sin(x); }
double dTan(double x) { return std::tan(x); }
double dFloor(double x) { return std::floor(x); }
double dCeil(double x) { return std::ceil(x); }
double dPow(double x, double y) { return std::pow(x, y); }

double F(int32_t x) { return (double)std::bit_cast<float>(x); }
uint64_t bitsOf(double d) { return std::bit_cast<uint64_t>(d); }

// ---- templates

// What the translator does for an opcode. Integer relations carry their
// condition code; double operations their SSE opcode and whether the
// immediate or register operand (y) comes first.
enum Shape : uint8_t {
  S_NONE,  // no template: the program runs in the interpreter
  S_SKIP, S_JMP, S_HALT, S_CALL, S_NATIVE, S_ENT, S_LEV,
  S_LET_RI, S_LET_RR, S_ALU, S_SHIFT, S_MUL, S_DIV, S_SUB_RIR, S_MUL64, S_FIX,
  S_SET, S_BRANCH,
  S_GET_RM, S_PUT_MR, S_PUT_MI, S_PUT_MQ, S_GET_DM, S_PUT_MD,
  S_LET_DF, S_LET_DD, S_LET_DR, S_LET_RD, S_LET_DQ,
  S_DBL, S_DFN, S_POW, S_DSET, S_DBRANCH,
  S_NEW_ARRAY, S_LOAD, S_STORE,
};

// Double relations: D[B] rel X.
enum DRel : uint8_t { D_LT, D_GE, D_LE, D_GT, D_EQ, D_NE };

struct Template {
  Shape shape;
  uint8_t param;      // condition, ALU operation, SSE operation, relation or function
  bool yFirst = false;  // double operations: y op x (otherwise x op y)
  bool isMod = false;   // divisions: the remainder
  bool immLeft = false;  // Div_RIR, Mod_RIR: the immediate is the dividend
};

using DoubleFn = double (*)(double);
const DoubleFn doubleFns[] = {dFabs, dSqrt, dExp, dLog, dCos, dSin, dTan, dFloor, dCeil, dNeg};
enum { FN_FABS, FN_SQRT, FN_EXP, FN_LOG, FN_COS, FN_SIN, FN_TAN, FN_FLOOR, FN_CEIL, FN_NEG };
using FixFn = int32_t (*)(int32_t);
const FixFn fixFns[] = {Vm_fixCos, Vm_fixSin, Vm_fixSqrt};

constexpr Template templateOf(int32_t op) {
  switch (op) {
    case Nop: case Lbl_T: return {S_SKIP, 0};
    case Jmp_T: return {S_JMP, 0};
    case Halt_I: return {S_HALT, 0};
    case Call_T: return {S_CALL, 0};
    case CallNative_NIR: case CallNativeV_NIR: return {S_NATIVE, 0};
    case Ent_III: return {S_ENT, 0};
    case Lev_III: return {S_LEV, 0};
    case Let_RI: return {S_LET_RI, 0};
    case Let_RR: return {S_LET_RR, 0};
    case Or_RRI: case Or_RRR: return {S_ALU, X64_OR};
    case Xor_RRI: case Xor_RRR: return {S_ALU, X64_XOR};
    case And_RRI: case And_RRR: return {S_ALU, X64_AND};
    case Add_RRI: case Add_RRR: return {S_ALU, X64_ADD};
    case Sub_RRI: case Sub_RRR: return {S_ALU, X64_SUB};
    case Shl_RRI: case Shl_RRR: return {S_SHIFT, 1};
    case Shr_RRI: case Shr_RRR: return {S_SHIFT, 0};
    case Mul_RRI: case Mul_RRR: return {S_MUL, 0};
    case Div_RRI: case Div_RRR: return {S_DIV, 0};
    case Mod_RRI: case Mod_RRR: return {S_DIV, 0, false, true};
    case Div_RIR: return {S_DIV, 0, false, false, true};
    case Mod_RIR: return {S_DIV, 0, false, true, true};
    case Sub_RIR: return {S_SUB_RIR, 0};
    case Mul64Shr_RRRI: return {S_MUL64, 0};
    case Cos_RR: return {S_FIX, 0};
    case Sin_RR: return {S_FIX, 1};
    case Sqrt_RR: return {S_FIX, 2};
    case Clt_RRI: case Clt_RRR: return {S_SET, X64_CC_L};
    case Cge_RRI: case Cge_RRR: return {S_SET, X64_CC_GE};
    case Cle_RRI: case Cle_RRR: return {S_SET, X64_CC_LE};
    case Cgt_RRI: case Cgt_RRR: return {S_SET, X64_CC_G};
    case Ceq_RRI: case Ceq_RRR: return {S_SET, X64_CC_E};
    case Cne_RRI: case Cne_RRR: return {S_SET, X64_CC_NE};
    case Jlt_TRI: case Jlt_TRR: return {S_BRANCH, X64_CC_L};
    case Jge_TRI: case Jge_TRR: return {S_BRANCH, X64_CC_GE};
    case Jle_TRI: case Jle_TRR: return {S_BRANCH, X64_CC_LE};
    case Jgt_TRI: case Jgt_TRR: return {S_BRANCH, X64_CC_G};
    case Jeq_TRI: case Jeq_TRR: return {S_BRANCH, X64_CC_E};
    case Jne_TRI: case Jne_TRR: return {S_BRANCH, X64_CC_NE};
    case Get_RM: return {S_GET_RM, 0};
    case Put_MR: return {S_PUT_MR, 0};
    case Put_MI: return {S_PUT_MI, 0};
    case Put_MQ: return {S_PUT_MQ, 0};
    case Get_DM: return {S_GET_DM, 0};
    case Put_MD: return {S_PUT_MD, 0};
    case Let_DF: return {S_LET_DF, 0};
    case Let_DD: return {S_LET_DD, 0};
    case Let_DR: return {S_LET_DR, 0};
    case Let_RD: return {S_LET_RD, 0};
    case Let_DQ: return {S_LET_DQ, 0};
    case Sub_DFD: return {S_DBL, X64_SUBSD, true};
    case Div_DFD: return {S_DBL, X64_DIVSD, true};
    case Add_DDF: case Add_DDD: return {S_DBL, X64_ADDSD, true};
    case Sub_DDF: case Sub_DDD: return {S_DBL, X64_SUBSD, false};
    case Mul_DDF: case Mul_DDD: return {S_DBL, X64_MULSD, true};
    case Div_DDF: case Div_DDD: return {S_DBL, X64_DIVSD, false};
    case Fabs_DD: return {S_DFN, FN_FABS};
    case Sqrt_DD: return {S_DFN, FN_SQRT};
    case Exp_DD: return {S_DFN, FN_EXP};
    case Log_DD: return {S_DFN, FN_LOG};
    case Cos_DD: return {S_DFN, FN_COS};
    case Sin_DD: return {S_DFN, FN_SIN};
    case Tan_DD: return {S_DFN, FN_TAN};
    case Pow_DDD: return {S_POW, 0};
    case Floor_DD: case Floor_DD_89: case Floor_DD_90: case Floor_DD_91: case Floor_DD_92:
    case Floor_DD_93: case Floor_DD_94: return {S_DFN, FN_FLOOR};
    case Ceil_DD: return {S_DFN, FN_CEIL};
    case Neg_DD: return {S_DFN, FN_NEG};
    case Clt_RDF: case Clt_RDD: return {S_DSET, D_LT};
    case Cge_RDF: case Cge_RDD: return {S_DSET, D_GE};
    case Cle_RDF: case Cle_RDD: return {S_DSET, D_LE};
    case Cgt_RDF: case Cgt_RDD: return {S_DSET, D_GT};
    case Ceq_RDF: case Ceq_RDD: return {S_DSET, D_EQ};
    case Cne_RDF: case Cne_RDD: return {S_DSET, D_NE};
    case Jlt_TDF_110: case Jlt_TDF_111: case Jlt_TDF: case Jlt_TDD: return {S_DBRANCH, D_LT};
    case Jge_TDF: case Jge_TDD: return {S_DBRANCH, D_GE};
    case Jle_TDF: case Jle_TDD: return {S_DBRANCH, D_LE};
    case Jgt_TDF: case Jgt_TDD: return {S_DBRANCH, D_GT};
    case Jeq_TDF: case Jeq_TDD: return {S_DBRANCH, D_EQ};
    case Jne_TDF: case Jne_TDD: return {S_DBRANCH, D_NE};
    case NewI_RI: case NewD_RI: return {S_NEW_ARRAY, 0};
    case LdI_RAX: case LdI_RAI: case LdI_RGX: case LdI_RGI: return {S_LOAD, 0};
    case LdD_DAX: case LdD_DAI: case LdD_DGX: case LdD_DGI: return {S_LOAD, 1};
    case StI_AXR: case StI_AIR: case StI_GXR: case StI_GIR: case StI_AXI: case StI_AII:
    case StI_GXI: case StI_GII: return {S_STORE, 0};
    case StD_AXD: case StD_AID: case StD_GXD: case StD_GID: return {S_STORE, 1};
    default: return {S_NONE, 0};
  }
}

#define VM_JIT_TEMPLATE(name, ...) templateOf(name),
constexpr Template templates[VM_OPCODE_COUNT] = {VM_OPCODES(VM_JIT_TEMPLATE)};
#undef VM_JIT_TEMPLATE

// The translation of one program.
struct Translator {
  const VmMachine *m;
  X64Asm a;
  std::vector<int32_t> length;  // groups of the instruction starting at each group, 0 inside one
  std::vector<bool> target;     // a jump lands on the group
  std::vector<int32_t> place;   // native offset of each group's code
  struct Fixup { int32_t at, word; };
  std::vector<Fixup> jumps;     // rel32 displacements to a word's code
  struct Stub { int32_t at, fault, word; };
  std::vector<Stub> stubs;      // rel32 displacements to a fault exit
  std::vector<Stub> elementStubs;  // to a failed element test (fault unused)
  std::vector<int32_t> exits;   // rel32 displacements to the exit
  // What the code falling into the next instruction leaves in registers:
  // eax the value of integer register eaxHolds (-1: nothing known), and
  // r8d, r9d the quotient and remainder of the last division's operands.
  int32_t eaxHolds = -1;
  struct Division {
    bool valid;
    bool xIsReg, yIsReg;
    int32_t x, y;  // registers or immediates
  } division = {false, false, false, 0, 0};
  // For each group, the registers an instruction starting there may read
  // before writing them (liveness; empty when not worked out): int
  // registers in bits 0 to liveInts - 1, double registers after them.
  int32_t liveInts = 0, liveDoubles = 0, liveWords = 0;
  std::vector<uint64_t> liveIn;
};

// Operand places. A proven program may hold code that no path reaches with
// any word at all in a register slot: its displacements wrap, since that
// code never runs.
int32_t scaled(int32_t x, uint32_t size) { return (int32_t)((uint32_t)x * size); }
X64Rm intReg(int32_t r) { return X64_mem(INTS, scaled(r, 4)); }
X64Rm doubleReg(int32_t r) { return X64_mem(DOUBLES, scaled(r, 8)); }
X64Rm areaWord(int32_t x) {
  return x < 256 ? X64_mem(LOCALS, scaled(x, 4)) : X64_mem(UPPER, scaled(x - 256, 4));
}
X64Rm stateField(int32_t off) { return X64_mem(STATE, off); }

void jumpTo(Translator &t, int32_t word) { t.jumps.push_back({X64_jmp(&t.a), word}); }
void branchTo(Translator &t, X64Cond cc, int32_t word) {
  t.jumps.push_back({X64_jcc(&t.a, cc), word});
}
void faultIf(Translator &t, X64Cond cc, int fault, int32_t word) {
  t.stubs.push_back({X64_jcc(&t.a, cc), fault, word});
}
void faultAlways(Translator &t, int fault, int32_t word) {
  t.stubs.push_back({X64_jmp(&t.a), fault, word});
}

void callAddress(Translator &t, const void *fn) {
  X64_movImm64(&t.a, X64_RAX, (uint64_t)(uintptr_t)fn);
  X64_callReg(&t.a, X64_RAX);
}

// A helper taking the state and the instruction's word: ARG0, ARG1.
void callHelper(Translator &t, const void *fn, int32_t word) {
  X64_mov64(&t.a, ARG0, X64_reg(STATE));
  X64_movImm32(&t.a, ARG1, word);
  callAddress(t, fn);
}

void reloadAreas(Translator &t) {
  X64_mov64(&t.a, INTS, stateField(OFF_I));
  X64_mov64(&t.a, DOUBLES, stateField(OFF_D));
  X64_mov64(&t.a, LOCALS, stateField(OFF_LA));
  X64_mov64(&t.a, UPPER, stateField(OFF_UA));
}

// A helper's nonzero result in eax leaves the code (the helper has set the
// fault).
void exitIfFailed(Translator &t) {
  X64_test(&t.a, X64_RAX, X64_RAX);
  t.exits.push_back(X64_jcc(&t.a, X64_CC_NE));
}

// Loads the integer right operand X of op (the register C or the word C).
bool rightIsReg(int32_t op) { return VmOp_info[op].operand[2] == VM_OPND_R; }
bool rightIsDoubleReg(int32_t op) { return VmOp_info[op].operand[2] == VM_OPND_D; }

void loadDouble(Translator &t, uint8_t x, double v) {
  X64_movImm64(&t.a, X64_RAX, bitsOf(v));
  X64_movqToXmm(&t.a, x, X64_RAX);
}

// xmm1 = X of a double operation: D[C] or F(C).
void loadDoubleRight(Translator &t, int32_t op, int32_t c) {
  if (rightIsDoubleReg(op)) X64_movsdLoad(&t.a, 1, doubleReg(c));
  else loadDouble(t, 1, F(c));
}

// Flags for "D[B] rel X" so that one condition (and the parity flag for
// = and !=) tells the answer: < and <= compare X with D[B], the others
// D[B] with X, so that an unordered result reads as false.
void compareDoubles(Translator &t, int32_t op, int32_t b, int32_t c, DRel rel) {
  loadDoubleRight(t, op, c);
  X64_movsdLoad(&t.a, 0, doubleReg(b));
  if (rel == D_LT || rel == D_LE) X64_ucomisd(&t.a, 1, X64_reg(0));
  else X64_ucomisd(&t.a, 0, X64_reg(1));
}

X64Cond doubleCond(DRel rel) {
  switch (rel) {
    case D_LT: case D_GT: return X64_CC_A;
    case D_LE: case D_GE: return X64_CC_AE;
    case D_EQ: return X64_CC_E;
    default: return X64_CC_NE;
  }
}

// The multiplier and shift that divide by a constant d (not 0, 1 or -1):
// the quotient of n is the high bits of n * m shifted by 32 + shift, plus
// one when that is negative. m is the signed 32-bit magic number of
// Hacker's Delight (figure 10-1) with its add or subtract correction folded
// in, so it needs 33 bits, and n * m fits a signed 64-bit product.
struct Magic {
  int64_t m;
  int shift;
};

Magic magicOf(int32_t d) {
  const uint32_t two31 = 0x80000000u;
  uint32_t ad = d < 0 ? 0u - (uint32_t)d : (uint32_t)d;
  uint32_t t = two31 + ((uint32_t)d >> 31);
  uint32_t anc = t - 1 - t % ad;  // |nc|, the largest dividend with remainder |d| - 1
  int p = 31;
  uint32_t q1 = two31 / anc, r1 = two31 - q1 * anc;  // 2^p / |nc| and its remainder
  uint32_t q2 = two31 / ad, r2 = two31 - q2 * ad;    // 2^p / |d| and its remainder
  uint32_t delta;
  do {
    p++;
    q1 *= 2;
    r1 *= 2;
    if (r1 >= anc) {
      q1++;
      r1 -= anc;
    }
    q2 *= 2;
    r2 *= 2;
    if (r2 >= ad) {
      q2++;
      r2 -= ad;
    }
    delta = ad - r2;
  } while (q1 < delta || (q1 == delta && r1 == 0));
  int32_t magic = (int32_t)(q2 + 1);
  if (d < 0) magic = (int32_t)(0u - (uint32_t)magic);
  int64_t m = magic;
  if (d > 0 && magic < 0) m += (int64_t)1 << 32;
  if (d < 0 && magic > 0) m -= (int64_t)1 << 32;
  return {m, p - 32};
}

// r8d = the quotient of eax by the constant d (not 0 or -1): a multiply
// and shifts.
void quotientByConstant(Translator &t, int32_t d) {
  X64Asm *as = &t.a;
  if (d == 1) {
    X64_load32(as, X64_R8, X64_reg(X64_RAX));
    return;
  }
  Magic g = magicOf(d);
  X64_movsxd(as, X64_RDX, X64_reg(X64_RAX));
  X64_movImm64(as, X64_R8, (uint64_t)g.m);
  X64_imul64(as, X64_RDX, X64_R8);
  X64_shiftImm(as, false, true, X64_RDX, (uint8_t)(32 + g.shift));
  X64_load32(as, X64_R8, X64_reg(X64_RDX));
  X64_shiftImm(as, false, false, X64_RDX, 31);  // -1 when negative
  X64_alu(as, X64_SUB, X64_R8, X64_reg(X64_RDX));
}

// Integer division of eax by ecx (or by the known divisor): the quotient
// in eax and r8d, the remainder in edx and r9d, with the interpreter's
// faults: by zero, and -2147483648 / -1. A divisor of -1 leaves only the
// result asked for, in eax (quotient) or edx (remainder).
void divide(Translator &t, bool isMod, bool divisorKnown, int32_t divisor, int32_t word) {
  X64Asm *as = &t.a;
  if (divisorKnown && divisor == 0) {
    faultAlways(t, VM_FAULT_DIV_ZERO, word);
    return;
  }
  int32_t special = -1, done = -1;
  auto minusOne = [&] {
    if (isMod) {
      X64_movImm32(as, X64_RDX, 0);
    } else {
      X64_aluImm(as, X64_CMP, X64_reg(X64_RAX), INT32_MIN);
      faultIf(t, X64_CC_E, VM_FAULT_DIV_OVERFLOW, word);
      X64_neg(as, X64_RAX);
    }
  };
  if (!divisorKnown) {
    X64_test(as, X64_RCX, X64_RCX);
    faultIf(t, X64_CC_E, VM_FAULT_DIV_ZERO, word);
    X64_aluImm(as, X64_CMP, X64_reg(X64_RCX), -1);
    special = X64_jcc(as, X64_CC_E);
  } else if (divisor == -1) {
    minusOne();
    return;
  }
  if (divisorKnown) {
    // r9d = eax - r8d * divisor, the remainder of the exact quotient.
    quotientByConstant(t, divisor);
    X64_imulImm(as, X64_RDX, X64_reg(X64_R8), divisor);
    X64_load32(as, X64_R9, X64_reg(X64_RAX));
    X64_alu(as, X64_SUB, X64_R9, X64_reg(X64_RDX));
    X64_load32(as, X64_RAX, X64_reg(X64_R8));
    X64_load32(as, X64_RDX, X64_reg(X64_R9));
  } else {
    // idiv. (A quotient through doubles, exact for 32-bit values, runs
    // several divisions of a loop at once in C, but was slower here in
    // native code on every workload measured.)
    X64_cdq(as);
    X64_idiv(as, X64_RCX);
    X64_load32(as, X64_R8, X64_reg(X64_RAX));
    X64_load32(as, X64_R9, X64_reg(X64_RDX));
  }
  if (special < 0) return;
  done = X64_jmp(as);
  X64_bind(as, special, X64Asm_pos(as));
  minusOne();
  X64_bind(as, done, X64Asm_pos(as));
}

// The next instruction after the one at g that the code falls into, when
// it is "Jne_TRI label, r, 0" that no jump lands on; -1 otherwise.
int32_t fusableJne(const Translator &t, int32_t g, int32_t r) {
  const int32_t *code = t.m->code;
  int32_t n = t.m->codeCount;
  int32_t next = g + 4 * t.length[g / 4];
  while (next < n && (code[next] == Nop || code[next] == Lbl_T) && !t.target[next / 4]) next += 4;
  if (next >= n || t.target[next / 4]) return -1;
  const int32_t *w = code + next;
  return w[0] == Jne_TRI && w[2] == r && w[3] == 0 ? next : -1;
}

// r32 = an array or index operand: the register the word names, or the
// word itself, as the opcode list says.
void loadOperand(Translator &t, uint8_t r, VmOperand kind, int32_t word) {
  if (kind == VM_OPND_AI || kind == VM_OPND_AD || kind == VM_OPND_XR) X64_load32(&t.a, r, intReg(word));
  else X64_movImm32(&t.a, r, word);
}

// rax = the address of element x of array h (the operands in slots
// arraySlot and arraySlot + 1), after the same test as the interpreter's:
// a failure goes to a stub that finds the fault from h (r10) and x (r11).
void elementAddress(Translator &t, int32_t op, const int32_t *w, int arraySlot, bool isDouble,
                    int32_t word) {
  X64Asm *as = &t.a;
  const VmOpInfo &o = VmOp_info[op];
  loadOperand(t, X64_R10, o.operand[arraySlot], w[1 + arraySlot]);
  loadOperand(t, X64_R11, o.operand[arraySlot + 1], w[2 + arraySlot]);
  X64_alu(as, X64_CMP, X64_R10, stateField(OFF_ARRAY_COUNT));
  t.elementStubs.push_back({X64_jcc(as, X64_CC_AE), 0, word});
  X64_load32(as, X64_RAX, X64_reg(X64_R10));  // zero-extended
  X64_shiftImm(as, true, true, X64_RAX, 4);
  static_assert(sizeof(VmArray) == 16, "an array number scales by 16");
  X64_op(as, 0, true, {0x03}, X64_RAX, stateField(OFF_ARRAYS));  // add rax, arrays
  X64_alu(as, X64_CMP, X64_R11,
          X64_mem(X64_RAX, isDouble ? (int32_t)offsetof(VmArray, doubles)
                                    : (int32_t)offsetof(VmArray, ints)));
  t.elementStubs.push_back({X64_jcc(as, X64_CC_AE), 0, word});
  X64_load32(as, X64_RAX, X64_mem(X64_RAX, offsetof(VmArray, offset)));
  X64_op(as, 0, true, {0x03}, X64_RAX, stateField(OFF_MEMORY));  // add rax, memory
  X64_load32(as, X64_RCX, X64_reg(X64_R11));
  X64_shiftImm(as, true, true, X64_RCX, isDouble ? 3 : 2);
  X64_op(as, 0, true, {0x03}, X64_RAX, X64_reg(X64_RCX));  // add rax, rcx
}

// Whether the quotient and remainder known before an instruction of the
// given shape (writing integer register a, if it writes one) still hold
// after it: only shapes that leave r8 and r9 alone and write no operand of
// the division keep them.
void keepDivision(Translator &t, Shape shape, int32_t a) {
  Translator::Division &d = t.division;
  if (!d.valid) return;
  switch (shape) {
    case S_SKIP: case S_BRANCH: case S_PUT_MR: case S_PUT_MI: case S_PUT_MQ: case S_GET_DM:
    case S_PUT_MD: case S_LET_DF: case S_LET_DD: case S_LET_DR: case S_LET_DQ: case S_DBL:
    case S_DBRANCH: case S_STORE:
      return;
    case S_LET_RI: case S_LET_RR: case S_ALU: case S_SHIFT: case S_MUL: case S_SUB_RIR:
    case S_MUL64: case S_SET: case S_GET_RM: case S_LET_RD: case S_DSET: case S_LOAD:
    case S_DIV:
      // A double load writes a double register: taking its a for an
      // integer one only forgets more than needed.
      if ((d.xIsReg && d.x == a) || (d.yIsReg && d.y == a)) d.valid = false;
      return;
    default: d.valid = false; return;
  }
}

// Call, Ent and Lev do in machine code what jitCall, jitEnt and jitLev do,
// as long as nothing out of the common way happens: no buffer has to grow,
// no frame made an array, no fault. Everything else goes to the helper. The
// buffers' lengths are set in place, as Buf_setLen does within the
// capacity.

// r = the end of the current frame record (the depth in eax, at least 1).
void currentFrameTo(Translator &t, uint8_t r) {
  X64Asm *as = &t.a;
  X64_mov64(as, r, stateField(OFF_M));
  X64_mov64(as, r, X64_mem(r, OFF_FRAMES));
  X64_imulImm(as, X64_RCX, X64_reg(X64_RAX), FRAME_SIZE);  // depth * size, < 2^31
  X64_op(as, 0, true, {0x03}, r, X64_reg(X64_RCX));         // add r, rcx
}

void emitCall(Translator &t, int32_t g, int32_t label) {
  X64Asm *as = &t.a;
  X64_load32(as, X64_RAX, stateField(OFF_DEPTH));
  X64_test(as, X64_RAX, X64_RAX);
  int32_t slow = X64_jcc(as, X64_CC_E);
  currentFrameTo(t, X64_RDX);  // rdx = the frame after the current one
  X64_storeImm32(as, X64_mem(X64_RDX, FRAME_FIELD(returnPc) - FRAME_SIZE), g + 4);
  X64_load32(as, X64_RAX, stateField(OFF_UPPER_OFFSET));
  X64_store32(as, X64_mem(X64_RDX, FRAME_FIELD(savedUpperOffset) - FRAME_SIZE), X64_RAX);
  X64_load32(as, X64_RAX, stateField(OFF_UCOUNT));
  X64_store32(as, X64_mem(X64_RDX, FRAME_FIELD(savedUpperCount) - FRAME_SIZE), X64_RAX);
  X64_load32(as, X64_RAX, X64_mem(X64_RDX, FRAME_FIELD(localOffset) - FRAME_SIZE));
  X64_store32(as, stateField(OFF_UPPER_OFFSET), X64_RAX);
  X64_load32(as, X64_RAX, X64_mem(X64_RDX, FRAME_FIELD(localCount) - FRAME_SIZE));
  X64_store32(as, stateField(OFF_UCOUNT), X64_RAX);
  X64_store64(as, stateField(OFF_UA), LOCALS);
  X64_mov64(as, UPPER, X64_reg(LOCALS));
  jumpTo(t, label);
  X64_bind(as, slow, X64Asm_pos(as));
  callHelper(t, (const void *)jitCall, g);  // it faults
  t.exits.push_back(X64_jmp(as));
}

// Which registers each instruction may read before it writes them, so
// that Ent clears only the registers its frame may read before writing
// (what it leaves uncleared is written before anything can see it). A
// backward pass over the program to a fixed point: an instruction reads
// the register operands the opcode list names, except the A it writes
// (the shapes that write A write it on every way on, or fault), and what
// any instruction it may go on to reads. Ent starts another frame, so
// nothing of the frame before it is read after it; Lev and Halt read
// nothing more; a call goes on at its routine (which runs in the caller's
// frame up to its Ent) and after its return. Programs with a frame of more
// than 1024 registers of a kind are left out: their Ents clear everything.
bool writesA(Shape shape) {
  switch (shape) {
    case S_LET_RI: case S_LET_RR: case S_ALU: case S_SHIFT: case S_MUL: case S_DIV:
    case S_SUB_RIR: case S_MUL64: case S_FIX: case S_SET: case S_GET_RM: case S_GET_DM:
    case S_LET_DF: case S_LET_DD: case S_LET_DR: case S_LET_RD: case S_LET_DQ: case S_DBL:
    case S_DFN: case S_POW: case S_DSET: case S_NEW_ARRAY: case S_LOAD:
      return true;
    default: return false;
  }
}

void findLiveness(Translator &t) {
  const int32_t *code = t.m->code;
  int32_t n = t.m->codeCount, groups = n / 4;
  int32_t ints = 0, doubles = 0;
  for (int32_t g = 0; g < n; g += 4 * t.length[g / 4])
    if (code[g] == Ent_III) {
      if (code[g + 1] < 0 || code[g + 1] > 1024 || code[g + 2] < 0 || code[g + 2] > 1024) return;
      ints = std::max(ints, code[g + 1]);
      doubles = std::max(doubles, code[g + 2]);
    }
  int32_t words = (ints + doubles + 63) / 64;
  // (Very large programs, and ones whose passes do not settle soon, are
  // left out too.)
  if (words == 0 || (int64_t)groups * words > ((int64_t)1 << 22)) return;
  // use and def per instruction, by group.
  std::vector<uint64_t> use((size_t)groups * words, 0), def((size_t)groups * words, 0);
  auto mark = [&](std::vector<uint64_t> &v, int32_t g, VmOperand kind, int32_t x) {
    int32_t b;
    if (kind == VM_OPND_V) {
      kind = x >= 0 ? VM_OPND_R : VM_OPND_D;
      if (x < 0) x = -1 - x;
    }
    if (kind == VM_OPND_D) {
      if (x < 0 || x >= doubles) return;
      b = ints + x;
    } else if (kind == VM_OPND_R || kind == VM_OPND_AI || kind == VM_OPND_AD ||
               kind == VM_OPND_XR) {
      if (x < 0 || x >= ints) return;
      b = x;
    } else {
      return;
    }
    v[(size_t)(g / 4) * words + b / 64] |= (uint64_t)1 << (b % 64);
  };
  for (int32_t g = 0; g < n; g += 4 * t.length[g / 4]) {
    const int32_t *w = code + g;
    const VmOpInfo &o = VmOp_info[w[0]];
    bool a = writesA(templates[w[0]].shape);
    for (int k = a ? 1 : 0; k < 3; k++) mark(use, g, o.operand[k], w[1 + k]);
    if (a) mark(def, g, o.operand[0], w[1]);
    for (int32_t e = 1; e < t.length[g / 4]; e++)
      for (int k = 0; k < 3; k++) mark(use, g, o.more[k], w[4 * e + 1 + k]);
    // A native's result register C is read as well as written: more is
    // kept than needed, never less.
  }
  std::vector<uint64_t> live((size_t)groups * words, 0);
  std::vector<int32_t> starts;
  for (int32_t g = 0; g < n; g += 4 * t.length[g / 4]) starts.push_back(g);
  std::vector<uint64_t> out(words);
  bool changed = true;
  for (int pass = 0; changed; pass++) {
    if (pass == 64) return;
    changed = false;
    for (size_t i = starts.size(); i-- > 0;) {
      int32_t g = starts[i], op = code[g];
      int32_t after = g + 4 * t.length[g / 4];
      std::fill(out.begin(), out.end(), 0);
      auto from = [&](int32_t word) {
        if (word < 0 || word >= n) return;  // the end of the words: a fault
        const uint64_t *l = &live[(size_t)(word / 4) * words];
        for (int32_t k = 0; k < words; k++) out[k] |= l[k];
      };
      VmFlow flow = VmOp_info[op].flow;
      if (op != Ent_III) {
        if (flow == VM_FLOW_NEXT || flow == VM_FLOW_BRANCH || flow == VM_FLOW_CALL) from(after);
        if (flow == VM_FLOW_JUMP || flow == VM_FLOW_BRANCH || flow == VM_FLOW_CALL) from(code[g + 1]);
      }
      uint64_t *l = &live[(size_t)(g / 4) * words];
      const uint64_t *u = &use[(size_t)(g / 4) * words], *d = &def[(size_t)(g / 4) * words];
      for (int32_t k = 0; k < words; k++) {
        uint64_t v = u[k] | (out[k] & ~d[k]);
        if (v != l[k]) {
          l[k] = v;
          changed = true;
        }
      }
    }
  }
  t.liveInts = ints;
  t.liveDoubles = doubles;
  t.liveWords = words;
  t.liveIn = std::move(live);
}

// Clears the size bytes (a multiple of 8) from rbx on: a small frame with
// 16-byte stores of a zeroed xmm0, a large one with rep stosq.
void clearFrame(Translator &t, int64_t size) {
  X64Asm *as = &t.a;
  if (size <= 0) return;
  if (size <= 2048) {
    X64_op(as, 0x66, false, {0x0F, 0xEF}, 0, X64_reg(0));  // pxor xmm0, xmm0
    int32_t at = 0;
    for (; at + 16 <= size; at += 16)
      X64_op(as, 0, false, {0x0F, 0x11}, 0, X64_mem(INTS, at));  // movups [rbx + at], xmm0
    if (at < size) X64_movsdStore(as, X64_mem(INTS, at), 0);     // the last 8 bytes
    return;
  }
  X64_mov64(as, X64_RDI, X64_reg(INTS));
  X64_movImm32(as, X64_RCX, (int32_t)(size / 8));
  X64_movImm32(as, X64_RAX, 0);
  for (uint8_t b : {0xF3, 0x48, 0xAB}) X64_byte(as, b);  // rep stosq
}

// Clears, in the frame just entered at g (from rbx on), what it may read
// before writing: its live registers and all its local words, which the
// routines it calls read as their upper area.
void clearEntered(Translator &t, int32_t g, int32_t a, int32_t b, int64_t evenA, int64_t size) {
  X64Asm *as = &t.a;
  if (t.liveIn.empty() || a > t.liveInts || b > t.liveDoubles) {
    clearFrame(t, size);
    return;
  }
  int32_t next = g + 4 * t.length[g / 4];
  const uint64_t *live =
      next < t.m->codeCount ? &t.liveIn[(size_t)(next / 4) * t.liveWords] : nullptr;
  auto isLive = [&](int32_t i) { return live && (live[i / 64] >> (i % 64) & 1); };
  std::vector<std::pair<int64_t, int64_t>> ranges;  // [from, to) in bytes, ascending
  auto add = [&](int64_t from, int64_t to) {
    if (from >= to) return;
    if (!ranges.empty() && ranges.back().second == from) ranges.back().second = to;
    else ranges.push_back({from, to});
  };
  for (int32_t r = 0; r < a; r++)
    if (isLive(r)) add(4 * (int64_t)r, 4 * (int64_t)r + 4);
  for (int32_t d = 0; d < b; d++)
    if (isLive(t.liveInts + d)) add(4 * evenA + 8 * (int64_t)d, 4 * evenA + 8 * (int64_t)d + 8);
  add(4 * evenA + 8 * (int64_t)b, size);
  int64_t stores = 0;
  for (auto [from, to] : ranges) stores += (to - from + 15) / 16 + 1;
  if (stores > 64) {
    clearFrame(t, size);
    return;
  }
  bool zeroed = false;
  for (auto [from, to] : ranges) {
    for (int64_t at = from; at < to;) {
      if (to - at >= 8 && !zeroed) {
        X64_op(as, 0x66, false, {0x0F, 0xEF}, 0, X64_reg(0));  // pxor xmm0, xmm0
        zeroed = true;
      }
      if (to - at >= 16) {
        X64_op(as, 0, false, {0x0F, 0x11}, 0, X64_mem(INTS, (int32_t)at));  // movups
        at += 16;
      } else if (to - at >= 8) {
        X64_movsdStore(as, X64_mem(INTS, (int32_t)at), 0);
        at += 8;
      } else {
        X64_storeImm32(as, X64_mem(INTS, (int32_t)at), 0);
        at += 4;
      }
    }
  }
}

void emitEnt(Translator &t, int32_t g, int32_t a, int32_t b, int32_t c) {
  X64Asm *as = &t.a;
  int64_t evenA = ((int64_t)a + 1) & ~(int64_t)1, evenC = ((int64_t)c + 1) & ~(int64_t)1;
  int64_t size = 4 * (evenA + evenC) + 8 * (int64_t)b;
  std::vector<int32_t> slow;
  if (a >= 0 && b >= 0 && c >= 0 && size <= VM_STORE_LIMIT) {
    // rsi = the store, rax = its length, rcx = the length with the frame.
    X64_mov64(as, X64_RDI, stateField(OFF_M));
    X64_mov64(as, X64_RSI, X64_mem(X64_RDI, OFF_STORE));
    X64_load32(as, X64_RAX, X64_mem(X64_RSI, BUF_LENGTH));  // zero-extended, >= 0
    X64_op(as, 0, true, {0x8D}, X64_RCX, X64_mem(X64_RAX, (int32_t)size));  // lea rcx, [rax + size]
    // (The shared empty buffer, of capacity 0, is never written.)
    X64_load32(as, X64_RDX, X64_mem(X64_RSI, BUF_CAPACITY));
    X64_test(as, X64_RDX, X64_RDX);
    slow.push_back(X64_jcc(as, X64_CC_E));
    X64_op(as, 0, true, {0x3B}, X64_RCX, X64_reg(X64_RDX));  // cmp rcx, rdx
    slow.push_back(X64_jcc(as, X64_CC_A));
    X64_aluImm64(as, X64_CMP, X64_RCX, VM_STORE_LIMIT);
    slow.push_back(X64_jcc(as, X64_CC_A));
    X64_aluImm(as, X64_CMP, stateField(OFF_DEPTH), VM_FRAME_LIMIT);
    slow.push_back(X64_jcc(as, X64_CC_AE));
    // r9 = the frames, r10 = their length, r11 = the new record.
    X64_mov64(as, X64_R9, X64_mem(X64_RDI, OFF_FRAMES));
    X64_load32(as, X64_R10, X64_mem(X64_R9, BUF_LENGTH));
    X64_op(as, 0, true, {0x8D}, X64_R11, X64_mem(X64_R10, FRAME_SIZE));  // lea r11, [r10 + size]
    X64_load32(as, X64_RDX, X64_mem(X64_R9, BUF_CAPACITY));
    X64_op(as, 0, true, {0x3B}, X64_R11, X64_reg(X64_RDX));  // cmp r11, rdx
    slow.push_back(X64_jcc(as, X64_CC_A));
    X64_store32(as, X64_mem(X64_R9, BUF_LENGTH), X64_R11);
    X64_store32(as, X64_mem(X64_RSI, BUF_LENGTH), X64_RCX);
    X64_op(as, 0, true, {0x03}, X64_R9, X64_reg(X64_R10));  // add r9, r10: the record
    X64_store32(as, X64_mem(X64_R9, FRAME_FIELD(savedLength)), X64_RAX);
    X64_store32(as, X64_mem(X64_R9, FRAME_FIELD(intOffset)), X64_RAX);
    X64_op(as, 0, true, {0x8D}, X64_RDX, X64_mem(X64_RAX, (int32_t)(4 * evenA)));
    X64_store32(as, X64_mem(X64_R9, FRAME_FIELD(doubleOffset)), X64_RDX);
    X64_op(as, 0, true, {0x8D}, X64_RDX, X64_mem(X64_RDX, (int32_t)(8 * (int64_t)b)));
    X64_store32(as, X64_mem(X64_R9, FRAME_FIELD(localOffset)), X64_RDX);
    X64_storeImm32(as, X64_mem(X64_R9, FRAME_FIELD(returnPc)), -1);
    X64_load32(as, X64_RDX, stateField(OFF_UPPER_OFFSET));
    X64_store32(as, X64_mem(X64_R9, FRAME_FIELD(savedUpperOffset)), X64_RDX);
    X64_storeImm32(as, X64_mem(X64_R9, FRAME_FIELD(intCount)), a);
    X64_storeImm32(as, X64_mem(X64_R9, FRAME_FIELD(doubleCount)), b);
    X64_storeImm32(as, X64_mem(X64_R9, FRAME_FIELD(localCount)), c);
    X64_load32(as, X64_RDX, stateField(OFF_UCOUNT));
    X64_store32(as, X64_mem(X64_R9, FRAME_FIELD(savedUpperCount)), X64_RDX);
    X64_load32(as, X64_RDX, stateField(OFF_ARRAY_COUNT));
    X64_store32(as, X64_mem(X64_R9, FRAME_FIELD(savedArrayCount)), X64_RDX);
    X64_mov64(as, X64_RDX, X64_mem(X64_RDI, OFF_MEMORY_BUF));
    X64_load32(as, X64_RDX, X64_mem(X64_RDX, BUF_LENGTH));
    X64_store32(as, X64_mem(X64_R9, FRAME_FIELD(savedMemoryLength)), X64_RDX);
    X64_aluImm(as, X64_ADD, stateField(OFF_DEPTH), 1);
    // The areas: rbx = store + length, then the doubles and the locals.
    X64_op(as, 0, true, {0x8D}, INTS, X64_mem(X64_RSI, 0));   // lea rbx, [rsi]
    X64_op(as, 0, true, {0x03}, INTS, X64_reg(X64_RAX));      // add rbx, rax
    X64_op(as, 0, true, {0x8D}, DOUBLES, X64_mem(INTS, (int32_t)(4 * evenA)));
    X64_op(as, 0, true, {0x8D}, LOCALS, X64_mem(DOUBLES, (int32_t)(8 * (int64_t)b)));
    X64_store64(as, stateField(OFF_I), INTS);
    X64_store64(as, stateField(OFF_D), DOUBLES);
    X64_store64(as, stateField(OFF_LA), LOCALS);
    clearEntered(t, g, a, b, evenA, size);
  }
  int32_t done = slow.empty() ? -1 : X64_jmp(as);
  for (int32_t j : slow) X64_bind(as, j, X64Asm_pos(as));
  callHelper(t, (const void *)jitEnt, g);
  exitIfFailed(t);
  reloadAreas(t);
  if (done >= 0) X64_bind(as, done, X64Asm_pos(as));
}

void emitLev(Translator &t, int32_t g) {
  X64Asm *as = &t.a;
  std::vector<int32_t> slow;
  // Below depth 2 the run ends or faults: the helper's way.
  X64_load32(as, X64_RAX, stateField(OFF_DEPTH));
  X64_aluImm(as, X64_CMP, X64_reg(X64_RAX), 2);
  slow.push_back(X64_jcc(as, X64_CC_L));
  currentFrameTo(t, X64_RDX);
  X64_aluImm64(as, X64_SUB, X64_RDX, FRAME_SIZE);  // rdx = the current record
  // The caller's record must hold a return (else the helper faults), and
  // the frame must not have made an array.
  X64_aluImm(as, X64_CMP, X64_mem(X64_RDX, FRAME_FIELD(returnPc) - FRAME_SIZE), 0);
  slow.push_back(X64_jcc(as, X64_CC_L));
  X64_load32(as, X64_RCX, X64_mem(X64_RDX, FRAME_FIELD(savedArrayCount)));
  X64_alu(as, X64_CMP, X64_RCX, stateField(OFF_ARRAY_COUNT));
  slow.push_back(X64_jcc(as, X64_CC_NE));
  X64_mov64(as, X64_RDI, stateField(OFF_M));
  X64_mov64(as, X64_RSI, X64_mem(X64_RDI, OFF_MEMORY_BUF));
  X64_load32(as, X64_RCX, X64_mem(X64_RSI, BUF_LENGTH));
  X64_alu(as, X64_CMP, X64_RCX, X64_mem(X64_RDX, FRAME_FIELD(savedMemoryLength)));
  slow.push_back(X64_jcc(as, X64_CC_NE));
  // The store and the frames shrink; depth - 1. (A store that is still the
  // shared empty buffer, of capacity 0, is never written.)
  X64_mov64(as, X64_RSI, X64_mem(X64_RDI, OFF_STORE));
  X64_aluImm(as, X64_CMP, X64_mem(X64_RSI, BUF_CAPACITY), 0);
  slow.push_back(X64_jcc(as, X64_CC_E));
  X64_load32(as, X64_RCX, X64_mem(X64_RDX, FRAME_FIELD(savedLength)));
  X64_store32(as, X64_mem(X64_RSI, BUF_LENGTH), X64_RCX);
  X64_mov64(as, X64_R9, X64_mem(X64_RDI, OFF_FRAMES));
  X64_aluImm(as, X64_SUB, X64_mem(X64_R9, BUF_LENGTH), FRAME_SIZE);
  X64_aluImm(as, X64_SUB, stateField(OFF_DEPTH), 1);
  // rdx = the caller's record: its upper area, its areas, its return.
  X64_aluImm64(as, X64_SUB, X64_RDX, FRAME_SIZE);
  X64_load32(as, X64_RCX, X64_mem(X64_RDX, FRAME_FIELD(savedUpperOffset)));
  X64_store32(as, stateField(OFF_UPPER_OFFSET), X64_RCX);
  X64_op(as, 0, true, {0x8D}, UPPER, X64_mem(X64_RSI, 0));  // lea r14, [rsi]
  X64_op(as, 0, true, {0x03}, UPPER, X64_reg(X64_RCX));     // add r14, rcx (zero-extended)
  X64_store64(as, stateField(OFF_UA), UPPER);
  X64_load32(as, X64_RCX, X64_mem(X64_RDX, FRAME_FIELD(savedUpperCount)));
  X64_store32(as, stateField(OFF_UCOUNT), X64_RCX);
  X64_load32(as, X64_RCX, X64_mem(X64_RDX, FRAME_FIELD(intOffset)));
  X64_op(as, 0, true, {0x8D}, INTS, X64_mem(X64_RSI, 0));
  X64_op(as, 0, true, {0x03}, INTS, X64_reg(X64_RCX));
  X64_store64(as, stateField(OFF_I), INTS);
  X64_load32(as, X64_RCX, X64_mem(X64_RDX, FRAME_FIELD(doubleOffset)));
  X64_op(as, 0, true, {0x8D}, DOUBLES, X64_mem(X64_RSI, 0));
  X64_op(as, 0, true, {0x03}, DOUBLES, X64_reg(X64_RCX));
  X64_store64(as, stateField(OFF_D), DOUBLES);
  X64_load32(as, X64_RCX, X64_mem(X64_RDX, FRAME_FIELD(localOffset)));
  X64_op(as, 0, true, {0x8D}, LOCALS, X64_mem(X64_RSI, 0));
  X64_op(as, 0, true, {0x03}, LOCALS, X64_reg(X64_RCX));
  X64_store64(as, stateField(OFF_LA), LOCALS);
  // Go on at entries[returnPc / 4]: returnPc * 2 bytes into the table.
  X64_load32(as, X64_RAX, X64_mem(X64_RDX, FRAME_FIELD(returnPc)));
  X64_storeImm32(as, X64_mem(X64_RDX, FRAME_FIELD(returnPc)), -1);
  X64_op(as, 0, true, {0x03}, X64_RAX, X64_reg(X64_RAX));  // add rax, rax
  X64_op(as, 0, true, {0x03}, X64_RAX, stateField(OFF_ENTRIES));
  X64_mov64(as, X64_RAX, X64_mem(X64_RAX, 0));
  X64_jmpReg(as, X64_RAX);
  for (int32_t j : slow) X64_bind(as, j, X64Asm_pos(as));
  callHelper(t, (const void *)jitLev, g);
  reloadAreas(t);
  X64_jmpReg(as, X64_RAX);
}

// Emits the template of the instruction at word g; returns the word after
// the last one it covered.
int32_t emit(Translator &t, int32_t g) {
  const int32_t *w = t.m->code + g;
  int32_t op = w[0], a = w[1], b = w[2], c = w[3];
  const Template &tp = templates[op];
  X64Asm *as = &t.a;
  int32_t after = g + 4 * t.length[g / 4];
  // A jump may land here: nothing is known of the registers then.
  if (t.target[g / 4]) {
    t.eaxHolds = -1;
    t.division.valid = false;
  }
  const int32_t eaxIn = t.eaxHolds;
  t.eaxHolds = -1;
  auto loadEax = [&](int32_t r) {
    if (eaxIn != r) X64_load32(as, X64_RAX, intReg(r));
  };
  keepDivision(t, tp.shape, a);
  switch (tp.shape) {
    case S_NONE: break;
    case S_SKIP: t.eaxHolds = eaxIn; break;
    case S_JMP: jumpTo(t, a); break;
    case S_HALT:
      X64_storeImm32(as, stateField(OFF_RESULT), a);
      t.exits.push_back(X64_jmp(as));
      break;
    case S_CALL: emitCall(t, g, a); break;
    case S_NATIVE:
      callHelper(t, (const void *)jitNative, g);
      exitIfFailed(t);
      break;
    case S_ENT: emitEnt(t, g, a, b, c); break;
    case S_LEV: emitLev(t, g); break;
    case S_LET_RI: X64_storeImm32(as, intReg(a), b); break;
    case S_LET_RR:
      // eax holds both; the source is the one read next in "Let t, i;
      // Add i, i, 1" (i++).
      loadEax(b);
      X64_store32(as, intReg(a), X64_RAX);
      t.eaxHolds = b;
      break;
    case S_ALU:
      loadEax(b);
      if (rightIsReg(op)) X64_alu(as, (X64Alu)tp.param, X64_RAX, intReg(c));
      else X64_aluImm(as, (X64Alu)tp.param, X64_reg(X64_RAX), c);
      X64_store32(as, intReg(a), X64_RAX);
      t.eaxHolds = a;
      break;
    case S_SHIFT:
      loadEax(b);
      if (rightIsReg(op)) {
        X64_load32(as, X64_RCX, intReg(c));
        X64_shiftCl(as, tp.param != 0, X64_RAX);
      } else {
        X64_shiftImm(as, tp.param != 0, false, X64_RAX, (uint8_t)(c & 31));
      }
      X64_store32(as, intReg(a), X64_RAX);
      t.eaxHolds = a;
      break;
    case S_MUL:
      if (rightIsReg(op)) {
        loadEax(b);
        X64_imul(as, X64_RAX, intReg(c));
      } else if (eaxIn == b) {
        X64_imulImm(as, X64_RAX, X64_reg(X64_RAX), c);
      } else {
        X64_imulImm(as, X64_RAX, intReg(b), c);
      }
      X64_store32(as, intReg(a), X64_RAX);
      t.eaxHolds = a;
      break;
    case S_DIV: {
      // x / y: x in eax, y in ecx (a known y stays in the code).
      Translator::Division d;
      d.valid = true;
      d.xIsReg = !tp.immLeft;
      d.x = tp.immLeft ? c : b;
      d.yIsReg = tp.immLeft || rightIsReg(op);
      d.y = tp.immLeft ? b : c;
      bool known = !d.yIsReg;
      int32_t divisor = known ? d.y : 0;
      bool again = t.division.valid && t.division.xIsReg == d.xIsReg && t.division.x == d.x &&
                   t.division.yIsReg == d.yIsReg && t.division.y == d.y;
      if (known && divisor == 0) {
        faultAlways(t, VM_FAULT_DIV_ZERO, g);
        t.division.valid = false;
        break;
      }
      // The same operands as the last division, unchanged since: its idiv
      // left both results (a divisor of -1 takes the full path again; one
      // of 0 faulted there).
      int32_t full = -1, done = -1;
      if (again && !(known && divisor == -1)) {
        if (!known) {
          X64_aluImm(as, X64_CMP, intReg(d.y), -1);
          full = X64_jcc(as, X64_CC_E);
        }
        X64_load32(as, X64_RAX, X64_reg(tp.isMod ? X64_R9 : X64_R8));
        X64_store32(as, intReg(a), X64_RAX);
        if (!known) {
          done = X64_jmp(as);
          X64_bind(as, full, X64Asm_pos(as));
        }
      }
      if (!again || !known || divisor == -1) {
        if (d.xIsReg) loadEax(d.x);
        else X64_movImm32(as, X64_RAX, d.x);
        if (d.yIsReg) X64_load32(as, X64_RCX, intReg(d.y));
        divide(t, tp.isMod, known, divisor, g);
        if (tp.isMod) X64_load32(as, X64_RAX, X64_reg(X64_RDX));
        X64_store32(as, intReg(a), X64_RAX);
      }
      if (done >= 0) X64_bind(as, done, X64Asm_pos(as));
      t.eaxHolds = a;  // every path leaves the result in eax
      // A result written over an operand ends what is known.
      d.valid = !((d.xIsReg && d.x == a) || (d.yIsReg && d.y == a));
      t.division = d;
      break;
    }
    case S_SUB_RIR:
      X64_movImm32(as, X64_RAX, c);
      X64_alu(as, X64_SUB, X64_RAX, intReg(b));
      X64_store32(as, intReg(a), X64_RAX);
      t.eaxHolds = a;
      break;
    case S_MUL64: {
      int32_t s = w[5] & 255;
      X64_movsxd(as, X64_RAX, intReg(b));
      X64_movsxd(as, X64_RCX, intReg(c));
      X64_imul64(as, X64_RAX, X64_RCX);
      X64_shiftImm(as, false, true, X64_RAX, (uint8_t)(s >= 64 ? 63 : s));
      X64_store32(as, intReg(a), X64_RAX);
      t.eaxHolds = a;
      break;
    }
    case S_FIX:
      X64_load32(as, ARG0, intReg(b));
      callAddress(t, (const void *)fixFns[tp.param]);
      X64_store32(as, intReg(a), X64_RAX);
      break;
    case S_SET:
    case S_BRANCH: {
      loadEax(b);
      if (rightIsReg(op)) X64_alu(as, X64_CMP, X64_RAX, intReg(c));
      else X64_aluImm(as, X64_CMP, X64_reg(X64_RAX), c);
      X64Cond cc = (X64Cond)tp.param;
      if (tp.shape == S_BRANCH) {
        branchTo(t, cc, a);
        t.eaxHolds = b;
        break;
      }
      X64_setcc(as, cc, X64_RAX);
      X64_movzx8(as, X64_RAX, X64_RAX);
      X64_store32(as, intReg(a), X64_RAX);
      t.eaxHolds = a;
      // "if (relation) goto": the Jne on the result branches on the flags
      // the compare left (the register is written all the same).
      int32_t jne = fusableJne(t, g, a);
      if (jne >= 0) {
        branchTo(t, cc, t.m->code[jne + 1]);
        for (int32_t s = after; s <= jne; s += 4) t.place[s / 4] = X64Asm_pos(as);
        after = jne + 4;
      }
      break;
    }
    case S_GET_RM:
      X64_load32(as, X64_RAX, areaWord(b));
      X64_store32(as, intReg(a), X64_RAX);
      t.eaxHolds = a;
      break;
    case S_PUT_MR:
      loadEax(b);
      X64_store32(as, areaWord(a), X64_RAX);
      t.eaxHolds = b;
      break;
    case S_PUT_MI: X64_storeImm32(as, areaWord(a), b); break;
    case S_PUT_MQ:
      X64_storeImm32(as, areaWord(a), b);
      X64_storeImm32(as, areaWord((int32_t)((uint32_t)a + 1)), c);
      break;
    case S_GET_DM:
      X64_load32(as, X64_RAX, areaWord(b));
      X64_store32(as, X64_mem(DOUBLES, scaled(a, 8)), X64_RAX);
      X64_load32(as, X64_RAX, areaWord((int32_t)((uint32_t)b + 1)));
      X64_store32(as, X64_mem(DOUBLES, (int32_t)((uint32_t)scaled(a, 8) + 4)), X64_RAX);
      break;
    case S_PUT_MD:
      X64_load32(as, X64_RAX, X64_mem(DOUBLES, scaled(b, 8)));
      X64_store32(as, areaWord(a), X64_RAX);
      X64_load32(as, X64_RAX, X64_mem(DOUBLES, (int32_t)((uint32_t)scaled(b, 8) + 4)));
      X64_store32(as, areaWord((int32_t)((uint32_t)a + 1)), X64_RAX);
      break;
    case S_LET_DF:
    case S_LET_DQ: {
      uint64_t bits = tp.shape == S_LET_DF ? bitsOf(F(b))
                                           : ((uint64_t)(uint32_t)b | (uint64_t)(uint32_t)c << 32);
      X64_movImm64(as, X64_RAX, bits);
      X64_store64(as, doubleReg(a), X64_RAX);
      break;
    }
    case S_LET_DD:
      X64_mov64(as, X64_RAX, doubleReg(b));
      X64_store64(as, doubleReg(a), X64_RAX);
      break;
    case S_LET_DR:
      X64_cvtsi2sd(as, 0, intReg(b));
      X64_movsdStore(as, doubleReg(a), 0);
      break;
    case S_LET_RD:
      // cvttsd2si gives -2147483648 for a NaN and for every value whose
      // truncation does not fit, as toInt does.
      X64_cvttsd2si(as, X64_RAX, doubleReg(b));
      X64_store32(as, intReg(a), X64_RAX);
      break;
    case S_DBL:
      // x = D[B], y = X; the order of the operands is the interpreter's.
      loadDoubleRight(t, op, c);
      if (tp.yFirst) {
        X64_sse(as, (X64Sse)tp.param, 1, doubleReg(b));
        X64_movsdStore(as, doubleReg(a), 1);
      } else {
        X64_movsdLoad(as, 0, doubleReg(b));
        X64_sse(as, (X64Sse)tp.param, 0, X64_reg(1));
        X64_movsdStore(as, doubleReg(a), 0);
      }
      break;
    case S_DFN:
      X64_movsdLoad(as, 0, doubleReg(b));
      callAddress(t, (const void *)doubleFns[tp.param]);
      X64_movsdStore(as, doubleReg(a), 0);
      break;
    case S_POW:
      X64_movsdLoad(as, 0, doubleReg(b));
      X64_movsdLoad(as, 1, doubleReg(c));
      callAddress(t, (const void *)dPow);
      X64_movsdStore(as, doubleReg(a), 0);
      break;
    case S_DSET: {
      DRel rel = (DRel)tp.param;
      compareDoubles(t, op, b, c, rel);
      X64_setcc(as, doubleCond(rel), X64_RAX);
      if (rel == D_EQ || rel == D_NE) {
        X64_setcc(as, rel == D_EQ ? X64_CC_NP : X64_CC_P, X64_RCX);
        if (rel == D_EQ) X64_alu(as, X64_AND, X64_RAX, X64_reg(X64_RCX));
        else X64_alu(as, X64_OR, X64_RAX, X64_reg(X64_RCX));
      }
      X64_movzx8(as, X64_RAX, X64_RAX);
      X64_store32(as, intReg(a), X64_RAX);
      break;
    }
    case S_NEW_ARRAY:
      callHelper(t, (const void *)jitNewArray, g);
      exitIfFailed(t);
      break;
    case S_LOAD:
      elementAddress(t, op, w, 1, tp.param != 0, g);
      if (tp.param) {
        X64_mov64(as, X64_RCX, X64_mem(X64_RAX, 0));
        X64_store64(as, doubleReg(a), X64_RCX);
      } else {
        X64_load32(as, X64_RCX, X64_mem(X64_RAX, 0));
        X64_store32(as, intReg(a), X64_RCX);
      }
      break;
    case S_STORE:
      elementAddress(t, op, w, 0, tp.param != 0, g);
      if (tp.param) {
        X64_mov64(as, X64_RCX, doubleReg(c));
        X64_store64(as, X64_mem(X64_RAX, 0), X64_RCX);
      } else if (rightIsReg(op)) {
        X64_load32(as, X64_RCX, intReg(c));
        X64_store32(as, X64_mem(X64_RAX, 0), X64_RCX);
      } else {
        X64_storeImm32(as, X64_mem(X64_RAX, 0), c);
      }
      break;
    case S_DBRANCH: {
      DRel rel = (DRel)tp.param;
      compareDoubles(t, op, b, c, rel);
      if (rel == D_EQ) {
        int32_t unordered = X64_jcc(as, X64_CC_P);
        branchTo(t, X64_CC_E, a);
        X64_bind(as, unordered, X64Asm_pos(as));
      } else if (rel == D_NE) {
        branchTo(t, X64_CC_P, a);
        branchTo(t, X64_CC_NE, a);
      } else {
        branchTo(t, doubleCond(rel), a);
      }
      break;
    }
  }
  return after;
}

// Finds the instructions (reading from word 0), the jump targets, and
// whether every instruction has a template.
bool survey(Translator &t) {
  const int32_t *code = t.m->code;
  int32_t n = t.m->codeCount, groups = n / 4;
  t.length.assign(groups + 1, 0);
  t.target.assign(groups + 1, false);
  t.place.assign(groups + 1, 0);
  for (int32_t g = 0; g < n;) {
    int32_t op = code[g];
    if (templates[op].shape == S_NONE) return false;
    int32_t k = VmOp_groups(op, code[g + 2]);
    if (k == 0) k = 1;  // a native call without a form: it stops when it runs
    if (g + 4 * k > n) return false;
    t.length[g / 4] = k;
    g += 4 * k;
  }
  for (int32_t g = 0; g < n; g += 4 * t.length[g / 4]) {
    if (VmOp_info[code[g]].operand[0] != VM_OPND_T) continue;
    int32_t x = code[g + 1];
    if (x < 0 || x > n || x % 4 != 0 || (x < n && t.length[x / 4] == 0)) return false;
    t.target[x / 4] = true;
  }
  // Lev returns to the group after a call.
  for (int32_t g = 0; g < n; g += 4 * t.length[g / 4])
    if (code[g] == Call_T) t.target[g / 4 + 1] = true;
  return true;
}

struct Compiled {
  void *block = nullptr;
  size_t size = 0;
  std::vector<void *> entries;
  void *exitAddress = nullptr;
};

bool translate(const VmMachine *m, Compiled *out) {
  Translator t;
  t.m = m;
  if (!survey(t)) return false;
  findLiveness(t);
  X64Asm_init(&t.a);
  X64Asm *as = &t.a;
  // Prologue: save the callee-saved registers used (rsi and rdi are on
  // Windows), keep rsp 16-byte aligned with 32 bytes of shadow space for
  // Windows' callees.
  for (uint8_t r : {X64_RBX, X64_RBP, X64_RSI, X64_RDI, X64_R12, X64_R13, X64_R14, X64_R15})
    X64_push(as, r);
  X64_aluImm64(as, X64_SUB, X64_RSP, 40);
  X64_mov64(as, STATE, X64_reg(ARG0));
  reloadAreas(t);
  int32_t n = m->codeCount;
  for (int32_t g = 0; g < n;) {
    t.place[g / 4] = X64Asm_pos(as);
    int32_t next = emit(t, g);
    for (int32_t s = g + 4; s < next; s += 4)
      if (t.length[s / 4] == 0) t.place[s / 4] = t.place[g / 4];
    g = next;
  }
  // Past the last instruction: the run went off the end of the words.
  t.place[n / 4] = X64Asm_pos(as);
  faultAlways(t, VM_FAULT_OFF_END, n);
  for (const Translator::Stub &s : t.stubs) {
    X64_bind(as, s.at, X64Asm_pos(as));
    X64_storeImm32(as, stateField(OFF_FAULT), s.fault);
    X64_storeImm32(as, stateField(OFF_FAULT_WORD), s.word);
    t.exits.push_back(X64_jmp(as));
  }
  for (const Translator::Stub &s : t.elementStubs) {
    X64_bind(as, s.at, X64Asm_pos(as));
    X64_mov64(as, ARG0, X64_reg(STATE));
    X64_movImm32(as, ARG1, s.word);
    X64_load32(as, ARG2, X64_reg(X64_R10));
    X64_load32(as, ARG3, X64_reg(X64_R11));
    callAddress(t, (const void *)jitElementFault);
    t.exits.push_back(X64_jmp(as));
  }
  int32_t exitAt = X64Asm_pos(as);
  X64_aluImm64(as, X64_ADD, X64_RSP, 40);
  for (uint8_t r : {X64_R15, X64_R14, X64_R13, X64_R12, X64_RDI, X64_RSI, X64_RBP, X64_RBX})
    X64_pop(as, r);
  X64_ret(as);
  for (int32_t e : t.exits) X64_bind(as, e, exitAt);
  for (const Translator::Fixup &f : t.jumps) X64_bind(as, f.at, t.place[f.word / 4]);

  size_t size = (size_t)X64Asm_pos(as);
  void *block = VmExecMemory_alloc(size);
  if (!block) {
    X64Asm_free(&t.a);
    return false;
  }
  std::memcpy(block, t.a.code, size);
  X64Asm_free(&t.a);
  if (!VmExecMemory_seal(block, size)) {
    VmExecMemory_free(block, size);
    return false;
  }
  out->block = block;
  out->size = size;
  out->entries.resize(t.place.size());
  for (size_t i = 0; i < t.place.size(); i++) out->entries[i] = (char *)block + t.place[i];
  out->exitAddress = (char *)block + exitAt;
  return true;
}

}  // namespace

bool VmJit_available() { return true; }

bool VmJit_hasTemplate(int32_t op) {
  return op >= 0 && op < VM_OPCODE_COUNT && templates[op].shape != S_NONE;
}

bool VmJit_run(VmMachine *m, int32_t *result) {
  Compiled code;
  if (!translate(m, &code)) return false;
  JitState s;
  std::memset(&s, 0, sizeof s);
  s.m = m;
  s.UA = (int32_t *)m->store;
  s.ucount = m->argCount;
  s.entries = code.entries.data();
  s.exitAddress = code.exitAddress;
  loadArrays(&s);
  auto run = (void (*)(JitState *))code.block;
  run(&s);
  VmExecMemory_free(code.block, code.size);
  if (s.fault) {
    m->fault = s.fault;
    m->faultWord = s.faultWord;
    *result = 0;
  } else {
    *result = s.result;
  }
  return true;
}

#else

bool VmJit_available() { return false; }
bool VmJit_hasTemplate(int32_t) { return false; }
bool VmJit_run(VmMachine *, int32_t *) { return false; }

#endif
