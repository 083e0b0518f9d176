// The machine state of one run, shared by the run's set-up (vm.cpp) and the
// execution loop (interp.cpp).
#pragma once
#include <cstdint>

#include "base/buf.h"
#include "vm/host.h"

// One entered frame. The first six fields are the frame's own; the counts
// after them let a checked run test operands against the frame's Ent.
struct VmFrame {
  int32_t savedLength;       // store length before the frame was entered
  int32_t intOffset;         // byte offsets of the three areas in the store
  int32_t doubleOffset;
  int32_t localOffset;
  int32_t returnPc;          // where this frame resumes after its call; -1: no call
  int32_t savedUpperOffset;  // upper area to restore when that call returns
  int32_t intCount, doubleCount, localCount;  // as given to Ent
  int32_t savedUpperCount;   // words of the upper area to restore
  // The arrays made before the frame was entered, and the bytes of array
  // memory they take: Lev releases every array the frame made.
  int32_t savedArrayCount, savedMemoryLength;
};

// One array a run has made (NewI_RI, NewD_RI). Its elements lie in the
// run's array memory from byte `offset` on. An int array has `ints`
// elements and `doubles` = 0, a double array the other way round, so an
// access compares its index with one count and an access of the wrong
// element type fails the same test.
struct VmArray {
  int32_t offset;
  int32_t ints;
  int32_t doubles;
  int32_t unused;  // keeps records 16 bytes: an array number scales by a shift
};

// Limits that keep a runaway program from exhausting memory: Ent stops the
// run with a fault instead.
enum : int32_t {
  VM_STORE_LIMIT = 1 << 28,   // bytes of all frames and the argument area
  VM_FRAME_LIMIT = 1 << 20,   // nested frames
  VM_DENSE_LABELS = 1 << 22,  // label numbers held in the direct table
  VM_MEMORY_LIMIT = 1 << 28,  // bytes of the elements of all arrays
  VM_ARRAY_LIMIT = 1 << 22,   // arrays alive at once
};

struct VmMachine {
  // The program as executed: whole groups of the words with every opcode
  // outside the opcode list turned into Nop, followed by two groups of the
  // internal opcode VM_OPCODE_COUNT that stop a run reaching them.
  int32_t *code;
  int32_t codeCount;  // words of whole groups, without the two stop groups
  // Label entries: labels[N] for 0 <= N < labelCount (-1: not defined);
  // larger numbers as sorted (number, entry) pairs in `sparse`.
  int32_t *labels;
  int32_t labelCount;
  Buf sparse;
  Buf store;   // argument area, then one block per frame
  Buf frames;  // VmFrame records, the current one last
  // The arrays alive, numbered by their place in `arrays` (VmArray
  // records, the one made last at the end), and the memory holding their
  // elements, every array 8-byte aligned and zeroed when made.
  Buf arrays;
  Buf memory;
  int32_t argCount;
  VmHost *host;  // what the natives use: texts, png: state, the window
  // Every register and frame-area operand of the program was proven inside
  // the frame, whose counts every Ent of the program shares, and every jump
  // label defined: the loop then runs without operand checks, and the label
  // words of jumps in `code` hold their entries instead.
  bool verified;
  bool bounded;     // natives must not wait or end the process
  int64_t budget;   // groups left to execute; negative: no bound
  bool leftOutermost;  // the run ended by leaving its outermost frame
  int fault;
  int32_t faultWord;
  // For VM_FAULT_INDEX: the index and the element count of the array.
  int32_t faultIndex, faultCount;
};

// Executes from word 0 until Halt, the outermost Lev or a fault; returns
// the run's result (0 after a fault, with m->fault and m->faultWord set).
int32_t Vm_execute(VmMachine *m);
// Cos_RR, Sin_RR and Sqrt_RR of a 16.16 value, as the loop computes them
// (for the native code, which must give the same bits).
int32_t Vm_fixCos(int32_t x);
int32_t Vm_fixSin(int32_t x);
int32_t Vm_fixSqrt(int32_t x);
// Makes an array of count zeroed elements (4 or 8 bytes each) at the end
// of the run's array memory; VM_OK or the fault that stops the run.
int Vm_makeArray(VmMachine *m, int32_t count, bool isDouble);
// Why an element access failed its test: no such array, an array of the
// other element type, or an index outside it (then *index and *count tell).
int Vm_elementFault(const VmArray *arrays, int32_t arrayCount, int32_t h, int32_t x, bool isDouble,
                    int32_t *index, int32_t *count);
// Entry of a label beyond the direct table, or -1.
int32_t Vm_sparseLabel(const VmMachine *m, int32_t label);
