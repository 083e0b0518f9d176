// Fuzz target: random proven word programs, run as native code and in the
// interpreter, which must agree on the result, the fault (kind, word and
// index detail), and every register and argument word at the end.
//
// The bytes are read as a list of instructions for the body of one frame
// (8 integer registers, 4 double registers, 24 local words, 24 argument
// words): a byte picks the opcode, and each operand word takes bytes as the
// opcode list says what it is, nearly always inside the frame; programs
// that are not proven (code that no path reaches can leave an Ent
// unplaced) are left out. Every label a jump names is defined; label 8 is
// a routine with a frame of another size, which reads registers it has
// not written. After the body the registers
// are stored in the argument words, which the run copies back.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "vm/natives.h"
#include "vm/opcodes.h"
#include "vm/vm.h"

namespace {

enum { INTS = 8, DOUBLES = 4, LOCALS = 24, ARGS = 24, LABELS = 9, ROUTINE = 8 };
enum { MAX_BODY = 200, MAX_INSTRUCTIONS = 200000 };

struct Bytes {
  const uint8_t *p, *end;
  uint8_t next() { return p < end ? *p++ : 0; }
  int32_t word() {
    uint32_t u = 0;
    for (int i = 0; i < 4; i++) u |= (uint32_t)next() << (8 * i);
    return (int32_t)u;
  }
};

const float interestingFloats[] = {0.0f, -0.0f, 1.0f, -1.5f, 0.5f, 3.0e9f, -3.0e9f, 1e-40f};

int32_t operand(Bytes &in, VmOperand kind) {
  uint8_t b = in.next();
  // Now and then any word at all: the program is then proven only when no
  // path reaches it.
  if (b == 0xFF && (kind == VM_OPND_R || kind == VM_OPND_D || kind == VM_OPND_M ||
                    kind == VM_OPND_M2))
    return in.word();
  switch (kind) {
    case VM_OPND_R: case VM_OPND_AI: case VM_OPND_AD: case VM_OPND_XR: return b % INTS;
    case VM_OPND_D: return b % DOUBLES;
    case VM_OPND_M: return b % 48 < LOCALS ? b % 48 : 256 + b % 48 - LOCALS;
    case VM_OPND_M2: return b % 46 < LOCALS - 1 ? b % 46 : 256 + b % 46 - (LOCALS - 1);
    case VM_OPND_T: return b % LABELS;
    case VM_OPND_L: return b % LABELS;
    case VM_OPND_I:
      switch (b % 4) {
        case 0: return (int8_t)in.next();
        case 1: return in.word();
        case 2: return b & 0x80 ? INT32_MIN : -1;
        default: return b >> 2;
      }
    case VM_OPND_F: {
      if (b & 1) return in.word();
      float f = interestingFloats[(b >> 1) % 8];
      int32_t w;
      std::memcpy(&w, &f, 4);
      return w;
    }
    case VM_OPND_Q: return b & 1 ? in.word() : (int32_t)(b >> 1) << 24;
    case VM_OPND_N: return b < 250 ? Vm_nativeWord(b % VM_NATIVE_COUNT) : b;
    case VM_OPND_K: return (int32_t)(b % 12) - 1;  // -1 to 10: 10 has no form
    case VM_OPND_S: return (int32_t)(b % 20) - 1;
    case VM_OPND_GI: case VM_OPND_GD: return b % 5;
    case VM_OPND_XI: return (int32_t)(b % 24) - 2;
    case VM_OPND_V: return b & 1 ? (b >> 1) % INTS : -1 - (b >> 1) % DOUBLES;
    default: return 0;
  }
}

void ent(std::vector<int32_t> &w) { w.insert(w.end(), {Ent_III, INTS, DOUBLES, LOCALS, 0, 0, 0, 0}); }

std::vector<int32_t> program(Bytes in) {
  std::vector<int32_t> w;
  ent(w);
  bool defined[LABELS] = {false};
  for (int n = 0; n < MAX_BODY && in.p < in.end; n++) {
    int32_t op = in.next() % VM_OPCODE_COUNT;
    // Another frame size would defeat the proof; Ent comes with the same.
    if (op == Ent_III) {
      ent(w);
      continue;
    }
    const VmOpInfo &o = VmOp_info[op];
    int32_t words[3];
    for (int k = 0; k < 3; k++) words[k] = operand(in, o.operand[k]);
    if (op == Lbl_T) {
      if (words[0] == ROUTINE) continue;  // the routine's label is its own
      defined[words[0]] = true;
    }
    w.insert(w.end(), {op, words[0], words[1], words[2]});
    int32_t groups = VmOp_groups(op, words[1]);
    for (int32_t g = 1; g < groups; g++) {
      w.push_back(0);
      for (int k = 0; k < 3; k++) w.push_back(operand(in, o.more[k]));
    }
  }
  for (int32_t l = 0; l < ROUTINE; l++)
    if (!defined[l]) w.insert(w.end(), {Lbl_T, l, 0, 0});
  for (int32_t r = 0; r < INTS; r++) w.insert(w.end(), {Put_MR, 256 + r, r, 0});
  for (int32_t d = 0; d < DOUBLES; d++) w.insert(w.end(), {Put_MD, 256 + INTS + 2 * d, d, 0});
  w.insert(w.end(), {Lev_III, 0, 0, 0});
  // The routine: a frame of its own size, a result in the caller's local
  // word 0.
  // The routine reads a register and a double register before writing
  // them (Ent must have cleared them, whatever frame was there before),
  // then leaves values of its own where the next frame will be.
  w.insert(w.end(), {Lbl_T, ROUTINE, 0, 0, Ent_III, 3, 1, 5, 0, 0, 0, 0});
  w.insert(w.end(), {Put_MR, 257, 2, 0, Put_MD, 258, 0, 0});
  w.insert(w.end(), {Get_RM, 1, 256, 0, Add_RRI, 0, 1, 7, Put_MR, 256, 0, 0});
  w.insert(w.end(), {Let_RI, 2, 99, 0, Let_DF, 0, 0x3F800000, 0, Put_MI, 4, 77, 0});
  w.insert(w.end(), {Lev_III, 0, 0, 0});
  return w;
}

struct Outcome {
  int32_t result;
  int fault;
  int32_t faultWord;
  VmFaultDetail detail;
  int32_t args[ARGS];
};

VmHost fuzzHost;  // holds the window, opened once before any run

Outcome run(const std::vector<int32_t> &w, int64_t bound, bool interpretOnly) {
  Outcome o;
  std::memset(&o, 0, sizeof o);
  VmHost host;
  VmHost_init(&host);
  host.window = fuzzHost.window;
  host.windowHeld = true;
  host.interpretOnly = interpretOnly;
  o.result = Vm_runBounded(w.data(), (int32_t)w.size(), ARGS, o.args, bound, &o.fault,
                           &o.faultWord, &host, &o.detail);
  VmHost_release(&host);
  return o;
}

void expectSame(const Outcome &x, const Outcome &y, const char *what) {
  if (x.result == y.result && x.fault == y.fault && x.faultWord == y.faultWord &&
      x.detail.index == y.detail.index && x.detail.count == y.detail.count &&
      std::memcmp(x.args, y.args, sizeof x.args) == 0)
    return;
  std::fprintf(stderr, "%s: result %d/%d, fault %d/%d at %d/%d\n", what, x.result, y.result,
               x.fault, y.fault, x.faultWord, y.faultWord);
  for (int i = 0; i < ARGS; i++)
    if (x.args[i] != y.args[i]) std::fprintf(stderr, "  arg %d: %d / %d\n", i, x.args[i], y.args[i]);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  Fuzz_isolate(true);
  int32_t size[2] = {64, 48};
  int fault = 0;
  VmHost_init(&fuzzHost);
  Vm_callNative(&fuzzHost, VM_OPEN_WIN, size, 2, true, &fault);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 4096) return -1;
  std::vector<int32_t> w = program(Bytes{data, data + size});
  // Code that no path reaches may keep an Ent from being placed, or hold
  // a wild operand: such programs are checked, not translated.
  if (!Vm_proves(w.data(), (int32_t)w.size(), ARGS)) return 0;
  // The bounded interpreter tells whether the program ends; only then do
  // the unbounded runs follow.
  Outcome bounded = run(w, MAX_INSTRUCTIONS, true);
  if (bounded.fault == VM_FAULT_LIMIT) return 0;
  Outcome native = run(w, -1, false);
  Outcome interpreted = run(w, -1, true);
  expectSame(bounded, native, "native code");
  expectSame(bounded, interpreted, "fused interpreter");
  return 0;
}
