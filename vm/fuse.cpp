// The fusion pass: walks a proven program instruction by instruction, drops
// its Lbl and Nop groups, joins the pairs of vm/fuse.h into one instruction
// each, and points every jump at the new place of its target.
#include "vm/fuse.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/alloc.h"
#include "vm/interp.h"

namespace {

bool takesLabel(int32_t op) { return VmOp_info[op].operand[0] == VM_OPND_T; }

bool droppable(int32_t op) { return op == Nop || op == Lbl_T; }

int32_t fusedCompare(int32_t op) {
#define VM_FUSE_CASE_J(name, rel) \
  if (op == name) return VmFused_##name##_Jne;
  VM_FUSED_COMPARES(VM_FUSE_CASE_J)
#undef VM_FUSE_CASE_J
  return -1;
}

int32_t fusedCopied(int32_t op) {
#define VM_FUSE_CASE_L(name, expr) \
  if (op == name) return VmFused_##name##_Let;
  VM_FUSED_COPIED(VM_FUSE_CASE_L)
#undef VM_FUSE_CASE_L
  return -1;
}

int32_t fusedDoubleCopied(int32_t op) {
#define VM_FUSE_CASE_D(name, expr) \
  if (op == name) return VmFused_##name##_Let;
  VM_FUSED_DCOPIED(VM_FUSE_CASE_D)
#undef VM_FUSE_CASE_D
  return -1;
}

// The fused opcode for the one-group instructions x then y, or -1.
int32_t fusedPair(const int32_t *x, const int32_t *y) {
  int32_t j = fusedCompare(x[0]);
  if (j >= 0 && y[0] == Jne_TRI && y[2] == x[1] && y[3] == 0) return j;
  int32_t l = fusedCopied(x[0]);
  if (l >= 0 && y[0] == Let_RR && y[2] == x[1]) return l;
  if (x[0] == Let_RR && y[0] == Add_RRI) return VmFused_Let_Add;
  int32_t d = fusedDoubleCopied(x[0]);
  if (d >= 0 && y[0] == Let_DD && y[2] == x[1]) return d;
  return -1;
}

}  // namespace

bool VmFuse_build(const VmMachine *m, VmFusedCode *out) {
  const int32_t *code = m->code;
  const int32_t n = m->codeCount, groups = n / 4;
  // Where instructions start when the words are read from the first on,
  // and which of those a jump lands on. A jump anywhere else (inside an
  // instruction of several groups) or an instruction cut short by the end
  // of the words keeps the plain code.
  std::vector<int32_t> length(groups + 1, 0);  // groups of the instruction starting here
  std::vector<bool> target(groups + 1, false);
  for (int32_t g = 0; g < n;) {
    int32_t k = VmOp_groups(code[g], code[g + 2]);
    if (k == 0) k = 1;  // a native call without a form: it stops when it runs
    if (g + 4 * k > n) return false;
    length[g / 4] = k;
    g += 4 * k;
  }
  for (int32_t g = 0; g < n; g += 4 * length[g / 4]) {
    if (!takesLabel(code[g])) continue;
    int32_t t = code[g + 1];
    if (t < 0 || t > n || t % 4 != 0 || (t < n && length[t / 4] == 0)) return false;
    target[t / 4] = true;
  }

  std::vector<int32_t> fused, origin, place(groups + 1, 0), fixups;
  fused.reserve((size_t)n + 8);
  auto emit = [&](const int32_t *words, int32_t from) {
    for (int32_t k = 0; k < 4; k++) fused.push_back(words[k]);
    origin.push_back(from);
    if (words[0] < VM_OPCODE_COUNT && takesLabel(words[0]))
      fixups.push_back((int32_t)fused.size() - 3);
  };
  for (int32_t g = 0; g < n;) {
    int32_t k = length[g / 4];
    place[g / 4] = (int32_t)fused.size();
    if (droppable(code[g])) {
      g += 4;
      continue;
    }
    // The next instruction that runs after this one, past Lbl and Nop
    // groups that no jump lands on.
    int32_t next = g + 4 * k;
    while (next < n && droppable(code[next]) && !target[next / 4]) next += 4;
    int32_t op = -1;
    if (k == 1 && next < n && !target[next / 4] && length[next / 4] == 1)
      op = fusedPair(code + g, code + next);
    if (code[g] == Mul64Shr_RRRI && (code[g + 5] & 255) < 64) {
      // Alone, or with the pair after it when that is an operation and
      // its copy.
      int32_t third = next + 4;
      while (third < n && droppable(code[third]) && !target[third / 4]) third += 4;
      int32_t pair = -1;
      if (next < n && third < n && !target[next / 4] && !target[third / 4] &&
          length[next / 4] == 1 && length[third / 4] == 1)
        pair = fusedPair(code + next, code + third);
      bool copied =
          pair >= VM_FUSED_COPIED_FIRST && pair < VM_FUSED_COPIED_FIRST + VM_FUSED_COPIED_COUNT;
      emit(code + g, g);
      emit(code + g + 4, g + 4);
      fused[fused.size() - 3] = code[g + 5] & 255;  // the shift as it counts
      fused[fused.size() - 8] =
          copied ? pair - VM_FUSED_COPIED_FIRST + VM_FUSED_MUL64_COPIED_FIRST : VmFused_Mul64;
      if (!copied) {
        g += 8;
        continue;
      }
      for (int32_t s = g + 8; s <= third; s += 4) place[s / 4] = (int32_t)fused.size();
      emit(code + next, next);
      emit(code + third, third);
      g = third + 4;
      continue;
    }
    if (op < 0) {
      for (int32_t e = 0; e < k; e++) emit(code + g + 4 * e, g + 4 * e);
      g += 4 * k;
      continue;
    }
    emit(code + g, g);
    fused[fused.size() - 4] = op;
    for (int32_t s = g + 4; s <= next; s += 4) place[s / 4] = (int32_t)fused.size();
    emit(code + next, next);
    g = next + 4;
  }
  place[groups] = (int32_t)fused.size();
  for (int32_t s = 0; s < 2; s++) {
    const int32_t stop[4] = {VM_OPCODE_COUNT, 0, 0, 0};
    emit(stop, n + 4 * s);
  }
  for (int32_t at : fixups) fused[at] = place[fused[at] / 4];

  out->codeCount = (int32_t)fused.size() - 8;
  out->code = (int32_t *)malloc_((int64_t)fused.size() * 4);
  std::memcpy(out->code, fused.data(), fused.size() * 4);
  out->origin = (int32_t *)malloc_((int64_t)origin.size() * 4);
  std::memcpy(out->origin, origin.data(), origin.size() * 4);
  return true;
}

void VmFuse_release(VmFusedCode *f) {
  std::free(f->code);
  std::free(f->origin);
  f->code = f->origin = nullptr;
}
