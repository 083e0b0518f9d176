// Word programs built in C++ for the VM tests: a list of groups with
// helpers for the common shapes, and a bounded run that reports faults.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "vm/host.h"
#include "vm/opcodes.h"
#include "vm/vm.h"

// A host for the length of a test.
struct VmTestHost {
  VmHost h;
  VmTestHost() { VmHost_init(&h); }
  ~VmTestHost() { VmHost_release(&h); }
  VmTestHost(const VmTestHost &) = delete;
  VmTestHost &operator=(const VmTestHost &) = delete;
  int32_t text(const char *t) { return VmHost_textWord(&h, t); }
};

struct VmProgram {
  std::vector<int32_t> w;

  VmProgram &op(int32_t o, int32_t a = 0, int32_t b = 0, int32_t c = 0) {
    w.insert(w.end(), {o, a, b, c});
    return *this;
  }
  VmProgram &ent(int32_t ints, int32_t doubles, int32_t locals) {
    return op(Ent_III, ints, doubles, locals).op(0);
  }
  // Loads the exact double v into D[r].
  VmProgram &loadDouble(int32_t r, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return op(Let_DQ, r, (int32_t)(uint32_t)bits, (int32_t)(uint32_t)(bits >> 32));
  }
  int32_t index() const { return (int32_t)w.size(); }
};

struct VmOutcome {
  int32_t result = 0;
  int fault = VM_OK;
  int32_t faultWord = -1;
  VmFaultDetail detail = {0, 0};
  std::vector<int32_t> args;
};

inline VmOutcome VmProgram_runOnce(const VmProgram &p, std::vector<int32_t> args,
                                   int64_t maxInstructions, VmHost *host) {
  VmOutcome o;
  o.args = args;
  o.result = Vm_runBounded(p.w.data(), (int32_t)p.w.size(), (int32_t)o.args.size(),
                           o.args.data(), maxInstructions, &o.fault, &o.faultWord, host,
                           &o.detail);
  return o;
}

// Runs the program as asked. A run of the caller's own host may print, so
// it runs once; any other run that ends before its bound runs again without
// a bound, as native code and in the interpreter alone (jit:0), and all
// three must end alike.
inline VmOutcome VmProgram_run(const VmProgram &p, std::vector<int32_t> args = {},
                               int64_t maxInstructions = 1000000, VmHost *host = nullptr) {
  VmOutcome o = VmProgram_runOnce(p, args, maxInstructions, host);
  if (host || o.fault == VM_FAULT_LIMIT) return o;
  for (bool interpretOnly : {false, true}) {
    VmTestHost own;
    own.h.interpretOnly = interpretOnly;
    VmOutcome again = VmProgram_runOnce(p, args, -1, &own.h);
    const char *how = interpretOnly ? "interpreter, unbounded" : "native code";
    EXPECT_EQ(again.result, o.result) << how;
    EXPECT_EQ(again.fault, o.fault) << how << ": " << Vm_faultText(again.fault);
    EXPECT_EQ(again.faultWord, o.faultWord) << how;
    EXPECT_EQ(again.detail.index, o.detail.index) << how;
    EXPECT_EQ(again.detail.count, o.detail.count) << how;
    EXPECT_EQ(again.args, o.args) << how;
  }
  return o;
}

inline double VmOutcome_double(const VmOutcome &o, size_t at = 0) {
  uint64_t bits = (uint64_t)(uint32_t)o.args[at] | (uint64_t)(uint32_t)o.args[at + 1] << 32;
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}
