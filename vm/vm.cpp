// A run of the machine: the label pre-pass, the copy of the words that the
// loop executes, the verification that lets the loop skip operand checks,
// and the end of a run (results, copied-back arguments, faults).
#include "vm/vm.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/alloc.h"
#include "vm/interp.h"
#include "vm/opcodes.h"

namespace {

struct LabelPair {
  int32_t label, entry;
};

// Every group whose first word is 3 defines label N = its second word, with
// entry i + 4. Numbers below VM_DENSE_LABELS go to the direct table; the
// rare larger ones to a sorted list, so a wild label number costs no memory.
void findLabels(VmMachine *m, const int32_t *words, int32_t wordCount) {
  int32_t highest = 255;
  for (int32_t i = 0; i + 1 < wordCount; i += 4)
    if (words[i] == Lbl_T && words[i + 1] < VM_DENSE_LABELS && words[i + 1] > highest)
      highest = words[i + 1];
  m->labelCount = highest + 1;
  m->labels = (int32_t *)malloc_((int64_t)m->labelCount * 4);
  std::memset(m->labels, 0xFF, (size_t)m->labelCount * 4);
  for (int32_t i = 0; i + 1 < wordCount; i += 4) {
    if (words[i] != Lbl_T) continue;
    int32_t n = words[i + 1];
    if (n < 0) continue;  // no jump can reach a negative label
    if (n < m->labelCount) {
      m->labels[n] = i + 4;
    } else {
      LabelPair *p = (LabelPair *)Buf_push(&m->sparse, sizeof(LabelPair));
      p->label = n;
      p->entry = i + 4;
    }
  }
  // Sorted by number, then entry: the last of equal numbers is the later
  // definition, which wins.
  LabelPair *pairs = (LabelPair *)m->sparse;
  int32_t count = Buf_len(m->sparse) / (int32_t)sizeof(LabelPair), kept = 0;
  std::sort(pairs, pairs + count, [](const LabelPair &x, const LabelPair &y) {
    return x.label != y.label ? x.label < y.label : x.entry < y.entry;
  });
  for (int32_t i = 0; i < count; i++) {
    if (kept > 0 && pairs[kept - 1].label == pairs[i].label) kept--;
    pairs[kept++] = pairs[i];
  }
  if (count > 0) Buf_setLen(&m->sparse, kept * (int64_t)sizeof(LabelPair));
}

// Whole groups only; an opcode outside the list becomes Nop, and two stop
// groups end the copy so that running past the words is one more opcode.
void copyCode(VmMachine *m, const int32_t *words, int32_t wordCount) {
  m->codeCount = wordCount / 4 * 4;
  m->code = (int32_t *)malloc_(((int64_t)m->codeCount + 8) * 4);
  if (m->codeCount > 0) std::memcpy(m->code, words, (size_t)m->codeCount * 4);
  for (int32_t g = 0; g < m->codeCount; g += 4)
    if ((uint32_t)m->code[g] >= VM_OPCODE_COUNT) m->code[g] = Nop;
  for (int32_t g = m->codeCount; g < m->codeCount + 8; g++)
    m->code[g] = g % 4 == 0 ? VM_OPCODE_COUNT : 0;
}

struct FrameShape {
  int32_t ints, doubles, locals, upper;
};

bool areaIndexOk(int32_t x, const FrameShape &s) {
  return x < 256 ? x >= 0 && x < s.locals : x - 256 < s.upper;
}

bool operandOk(VmOperand kind, int32_t x, const VmMachine *m, const FrameShape &s) {
  switch (kind) {
    case VM_OPND_R: return x >= 0 && x < s.ints;
    case VM_OPND_D: return x >= 0 && x < s.doubles;
    case VM_OPND_M: return areaIndexOk(x, s);
    case VM_OPND_M2: return x < INT32_MAX && areaIndexOk(x, s) && areaIndexOk(x + 1, s);
    case VM_OPND_T: return x >= 0 && x < m->labelCount && m->labels[x] >= 0;
    // Registers holding arrays and indexes; what they hold is checked at
    // every access.
    case VM_OPND_AI: case VM_OPND_AD: case VM_OPND_XR: return x >= 0 && x < s.ints;
    case VM_OPND_V: return x >= 0 ? x < s.ints : -1 - x < s.doubles;
    default: return true;  // immediates, array numbers and indexes checked when executed
  }
}

bool takesLabel(int32_t op) { return VmOp_info[op].operand[0] == VM_OPND_T; }

// What every group's operands may use, found by following the paths of the
// program: for each group the smallest frame (integer registers, double
// registers, local words, upper-area words) of all the frames it runs in.
// A path goes on after each instruction as its flow says; Ent gives the
// groups after it the frame it enters (the upper area stays); Call goes on
// at the routine in the caller's frame, whose local words become the upper
// area, and at the group after the call in the caller's frame as it was,
// which is where Lev comes back to. Lev and Halt end a path, and so does
// anything that stops the run (falling off the words, a form cut short).
struct FrameFinder {
  const VmMachine *m;
  FrameShape *least;  // per group; ints < 0: no path reaches it
  Buf pending;        // groups whose frame is new or has shrunk
  bool ok;

  void reach(int32_t g, const FrameShape &s) {
    if (g < 0 || g >= m->codeCount) return;  // stops the run at run time
    FrameShape &t = least[g / 4];
    if (t.ints < 0) {
      t = s;
    } else {
      FrameShape u = {std::min(t.ints, s.ints), std::min(t.doubles, s.doubles),
                      std::min(t.locals, s.locals), std::min(t.upper, s.upper)};
      if (u.ints == t.ints && u.doubles == t.doubles && u.locals == t.locals && u.upper == t.upper)
        return;
      t = u;
    }
    *(int32_t *)Buf_push(&pending, 4) = g;
  }

  bool operandsOk(int32_t g, const FrameShape &s) const {
    const int32_t *code = m->code;
    const VmOpInfo &o = VmOp_info[code[g]];
    for (int k = 0; k < 3; k++)
      if (!operandOk(o.operand[k], code[g + 1 + k], m, s)) return false;
    int32_t extra = VmOp_groups(code[g], code[g + 2]) - 1;
    if (extra < 0 || g + 4 + 4 * extra > m->codeCount) return true;  // stops at run time
    for (int32_t e = 1; e <= extra; e++)
      for (int k = 0; k < 3; k++)
        if (!operandOk(o.more[k], code[g + 4 * e + 1 + k], m, s)) return false;
    return true;
  }

  // Follows the paths from the groups pending until every group reached
  // has its least frame, or an operand leaves it.
  void drain() {
    const int32_t *code = m->code;
    while (ok && Buf_len(pending) > 0) {
      int32_t g = ((int32_t *)pending)[Buf_len(pending) / 4 - 1];
      Buf_truncate(&pending, Buf_len(pending) - 4);
      const FrameShape s = least[g / 4];
      int32_t op = code[g], a = code[g + 1], b = code[g + 2], c = code[g + 3];
      if (!operandsOk(g, s)) ok = false;
      int32_t next = g + 4 * VmOp_groups(op, b);
      if (!ok || next == g) continue;  // a form that does not exist stops the run
      switch (VmOp_info[op].flow) {
        case VM_FLOW_NEXT:
          if (op != Ent_III) reach(next, s);
          else if (a < 0 || b < 0 || c < 0) ok = false;
          else reach(next, FrameShape{a, b, c, s.upper});
          break;
        case VM_FLOW_JUMP: reach(m->labels[a], s); break;
        case VM_FLOW_BRANCH:
          reach(m->labels[a], s);
          reach(next, s);
          break;
        case VM_FLOW_CALL:
          reach(m->labels[a], FrameShape{s.ints, s.doubles, s.locals, s.locals});
          reach(next, s);
          break;
        case VM_FLOW_LEAVE: case VM_FLOW_HALT: break;
      }
    }
  }

  // A label whose entry no path reaches begins code that never runs (a
  // routine nobody calls); it is followed all the same, with no bound on
  // the frame until an Ent, so that its Ent is placed too.
  void followUnreachedLabel(int32_t entry) {
    const int32_t any = INT32_MAX;
    if (entry >= 0 && entry < m->codeCount && least[entry / 4].ints < 0) {
      reach(entry, FrameShape{any, any, any, any});
      drain();
    }
  }
};

// Proves that no operand can leave the current frame, whatever path the run
// takes: every group that a path reaches names only registers and
// frame-area words of the least frame it runs in, as the opcode list says
// what each word is; routines have frames of their own. Every label that a
// jump, branch or call names exists, reached or not, and every Ent is
// placed: one that neither a path nor an unreached label leads to leaves
// the program unproven. When the proof fails the loop checks every operand
// instead.
bool verify(const VmMachine *m) {
  const int32_t *code = m->code;
  for (int32_t g = 0; g < m->codeCount; g += 4) {
    if (takesLabel(code[g]) && !operandOk(VM_OPND_T, code[g + 1], m, FrameShape{})) return false;
    // Jumps get their entries written over their labels, which must not
    // change the words a longer form reads from its continuation groups.
    int32_t extra = std::max(VmOp_groups(code[g], code[g + 2]) - 1, 0);
    for (int32_t e = 1; e <= extra && g + 4 * e < m->codeCount; e++)
      if (takesLabel(code[g + 4 * e])) return false;
  }
  int32_t groups = m->codeCount / 4;
  FrameFinder f = {m, (FrameShape *)malloc_((int64_t)std::max(groups, 1) * sizeof(FrameShape)),
                   Buf_empty, true};
  for (int32_t i = 0; i < groups; i++) f.least[i] = FrameShape{-1, 0, 0, 0};
  f.reach(0, FrameShape{0, 0, 0, m->argCount});  // no frame yet: only the argument area
  f.drain();
  for (int32_t n = 0; f.ok && n < m->labelCount; n++) f.followUnreachedLabel(m->labels[n]);
  const LabelPair *pairs = (const LabelPair *)m->sparse;
  for (int32_t i = 0; f.ok && i < Buf_len(m->sparse) / (int32_t)sizeof(LabelPair); i++)
    f.followUnreachedLabel(pairs[i].entry);
  for (int32_t g = 0; f.ok && g < m->codeCount; g += 4)
    if (code[g] == Ent_III && f.least[g / 4].ints < 0) f.ok = false;
  std::free(f.least);
  Buf_free(&f.pending);
  return f.ok;
}

// In a proven program every jump's label is defined: the entry replaces the
// label, so a jump is one move with no table read.
void resolveJumps(VmMachine *m) {
  for (int32_t g = 0; g < m->codeCount; g += 4)
    if (takesLabel(m->code[g])) m->code[g + 1] = m->labels[m->code[g + 1]];
}

void release(VmMachine *m) {
  std::free(m->code);
  std::free(m->labels);
  Buf_free(&m->sparse);
  Buf_free(&m->store);
  Buf_free(&m->frames);
  Buf_free(&m->arrays);
  Buf_free(&m->memory);
}

int32_t runOn(VmHost *host, const int32_t *words, int32_t wordCount, int32_t argCount,
                     int32_t *args, int64_t maxInstructions, bool bounded, int *fault,
                     int32_t *faultWord, VmFaultDetail *detail) {
  VmMachine m;
  std::memset(&m, 0, sizeof m);
  m.sparse = m.store = m.frames = m.arrays = m.memory = Buf_empty;
  m.host = host;
  m.bounded = bounded;
  m.budget = maxInstructions < 0 ? -1 : maxInstructions;
  if (wordCount < 0 || !words) wordCount = 0;
  if (argCount < 0 || !args) argCount = 0;
  *fault = VM_OK;
  *faultWord = 0;
  *detail = {0, 0};
  if ((int64_t)argCount * 4 + 4 > VM_STORE_LIMIT) {
    *fault = VM_FAULT_FRAME_SIZE;
    return 0;
  }
  m.argCount = argCount;
  int64_t argBytes = (((int64_t)argCount + 1) & ~(int64_t)1) * 4;
  Buf_setLen(&m.store, argBytes);
  if (argCount > 0) std::memcpy(m.store, args, (size_t)argCount * 4);
  if (argBytes > argCount * 4) std::memset(m.store + argCount * 4, 0, 4);

  findLabels(&m, words, wordCount);
  copyCode(&m, words, wordCount);
  m.verified = verify(&m);
  if (m.verified) resolveJumps(&m);

  int32_t result = Vm_execute(&m);
  if (m.fault) {
    *fault = m.fault;
    *faultWord = m.faultWord;
    *detail = {m.faultIndex, m.faultCount};
  } else if (m.leftOutermost) {
    result = argCount > 0 ? ((int32_t *)m.store)[0] : 0;
    if (argCount > 0) std::memcpy(args, m.store, (size_t)argCount * 4);
  }
  release(&m);
  return result;
}

// Without a host of the caller's, the run has one of its own: its natives
// then know no texts, and what they leave is released with the run.
int32_t run(VmHost *host, const int32_t *words, int32_t wordCount, int32_t argCount,
                   int32_t *args, int64_t maxInstructions, bool bounded, int *fault,
                   int32_t *faultWord, VmFaultDetail *detail) {
  if (host)
    return runOn(host, words, wordCount, argCount, args, maxInstructions, bounded, fault, faultWord,
                 detail);
  VmHost own;
  VmHost_init(&own);
  int32_t result = runOn(&own, words, wordCount, argCount, args, maxInstructions, bounded, fault,
                         faultWord, detail);
  VmHost_release(&own);
  return result;
}

}  // namespace

bool Vm_proves(const int32_t *words, int32_t wordCount, int32_t argCount) {
  VmMachine m;
  std::memset(&m, 0, sizeof m);
  m.sparse = m.store = m.frames = m.arrays = m.memory = Buf_empty;
  if (wordCount < 0 || !words) wordCount = 0;
  m.argCount = argCount < 0 ? 0 : argCount;
  findLabels(&m, words, wordCount);
  copyCode(&m, words, wordCount);
  bool proven = verify(&m);
  release(&m);
  return proven;
}

int32_t Vm_runBounded(const int32_t *words, int32_t wordCount, int32_t argCount, int32_t *args,
                      int64_t maxInstructions, int *fault, int32_t *faultWord, VmHost *host,
                      VmFaultDetail *detail) {
  int ignoredFault;
  int32_t ignoredWord;
  VmFaultDetail ignoredDetail;
  return run(host, words, wordCount, argCount, args, maxInstructions, true,
             fault ? fault : &ignoredFault, faultWord ? faultWord : &ignoredWord,
             detail ? detail : &ignoredDetail);
}

int32_t Vm_run(const int32_t *words, int32_t wordCount, int32_t argCount, int32_t *args,
               VmHost *host, const VmSourceMap *map) {
  int fault;
  int32_t word;
  VmFaultDetail detail;
  int32_t result = run(host, words, wordCount, argCount, args, -1, false, &fault, &word, &detail);
  if (fault) {
    Buf message = Buf_empty;
    Vm_faultMessage(&message, fault, word, map, &detail);
    std::fflush(stdout);
    std::fwrite(message, 1, (size_t)Buf_len(message), stderr);
    std::fflush(stderr);
    Buf_free(&message);
    std::exit(1);
  }
  return result;
}

void Vm_faultMessage(Buf *out, int fault, int32_t word, const VmSourceMap *map,
                     const VmFaultDetail *detail) {
  const char *name;
  int32_t nameLen, line;
  Buf_append(out, "vm: ", 4);
  Vm_describeFault(out, fault, detail);
  if (VmSourceMap_find(map, word, &name, &nameLen, &line))
    Buf_printf(out, " at %.*s:%d (word %d)\n", (int)nameLen, name, (int)line, (int)word);
  else
    Buf_printf(out, " at word %d\n", (int)word);
}

const char *Vm_faultText(int fault) {
  static const char *const texts[VM_FAULT_COUNT] = {
      "no fault",
      "jump to an undefined label",
      "pc ran off the end of the words",
      "integer register outside the frame",
      "double register outside the frame",
      "frame-area index outside its area",
      "call without a frame",
      "Lev without a frame",
      "Lev without a call",
      "division by zero",
      "division overflow",
      "native call of a word that is not a native",
      "native call with more than nine arguments",
      "frame size out of range",
      "too many nested frames",
      "instruction limit reached",
      "waitInf reached",
      "index out of range",
      "indexed access to a word that is not an array",
      "int access to an array of doubles",
      "double access to an array of ints",
      "array size out of range",
      "too many arrays",
  };
  return fault >= 0 && fault < VM_FAULT_COUNT ? texts[fault] : "unknown fault";
}

void Vm_describeFault(Buf *out, int fault, const VmFaultDetail *detail) {
  if (fault == VM_FAULT_INDEX && detail)
    Buf_printf(out, "index %d out of range 0..%d", (int)detail->index, (int)detail->count - 1);
  else
    Buf_append(out, Vm_faultText(fault), -1);
}
