// The register virtual machine: runs a program of 32-bit words in groups of
// four (opcode, A, B, C), with frames of integer and double registers and
// native calls through opcode 61.
#pragma once
#include <cstdint>

#include "base/buf.h"
#include "vm/host.h"
#include "vm/source_map.h"

// Why a run stopped early. The machine stops on these instead of touching
// memory it does not own; Vm_faultText names each one.
enum VmFault {
  VM_OK = 0,
  VM_FAULT_LABEL,          // jump, branch or call to a label no Lbl defines
  VM_FAULT_OFF_END,        // pc left the words (or an instruction does not fit)
  VM_FAULT_INT_REG,        // integer register outside the current frame
  VM_FAULT_DOUBLE_REG,     // double register outside the current frame
  VM_FAULT_AREA,           // frame-area index outside the area it names
  VM_FAULT_CALL_NO_FRAME,  // Call before any Ent
  VM_FAULT_LEV_NO_FRAME,   // Lev with no frame entered
  VM_FAULT_LEV_NO_CALL,    // inner Lev whose frame below made no call
  VM_FAULT_DIV_ZERO,       // integer division or remainder by zero
  VM_FAULT_DIV_OVERFLOW,   // -2147483648 / -1
  VM_FAULT_NOT_NATIVE,     // opcode 61 with a word that is not a native
  VM_FAULT_NATIVE_ARGS,    // opcode 61 with more than nine arguments
  VM_FAULT_FRAME_SIZE,     // Ent with a negative count or a store too large
  VM_FAULT_FRAME_DEPTH,    // too many nested frames
  VM_FAULT_LIMIT,          // the instruction bound of Vm_runBounded ran out
  VM_FAULT_WAIT_INF,       // waitInf in a bounded run, which must not wait
  VM_FAULT_INDEX,          // element index outside its array
  VM_FAULT_NOT_ARRAY,      // array operand that names no array alive
  VM_FAULT_INT_OF_DOUBLES,  // int element access to a double array
  VM_FAULT_DOUBLE_OF_INTS,  // double element access to an int array
  VM_FAULT_ARRAY_SIZE,     // new array with a count below 1 or past the memory limit
  VM_FAULT_ARRAY_COUNT,    // too many arrays alive at once
  VM_FAULT_COUNT
};

// What a fault found beyond its kind: for VM_FAULT_INDEX the index and the
// array's element count.
struct VmFaultDetail {
  int32_t index, count;
};

// Runs the words and returns the result: the word A of Halt, or argument
// word 0 when the outermost frame is left (then the n argument words are
// copied back into args; 0 when n is 0). A fault flushes standard output,
// prints its message (Vm_faultMessage) on standard error and exits with
// status 1. The natives use host's texts, png: state and window; without
// a host the run makes one of its own and releases it at its end. With a
// source map the message names the source line of the faulting word.
int32_t Vm_run(const int32_t *words, int32_t wordCount, int32_t argCount, int32_t *args,
               VmHost *host = nullptr, const VmSourceMap *map = nullptr);

// Like Vm_run, but never ends the process: a fault, waitInf or the bound of
// maxInstructions executed groups (negative: no bound) stops the run, which
// returns 0 with *fault set (and *faultWord, the index of the instruction's
// first word, and *detail); any pointer may be absent. On a normal end
// *fault is VM_OK.
int32_t Vm_runBounded(const int32_t *words, int32_t wordCount, int32_t argCount,
                      int32_t *args, int64_t maxInstructions, int *fault,
                      int32_t *faultWord = nullptr, VmHost *host = nullptr,
                      VmFaultDetail *detail = nullptr);

// Whether a run of the words with argCount argument words is proven before
// it starts (no operand can leave its frame, so the loop checks none) rather
// than checked instruction by instruction. Both ways give the same results
// and faults; this tells tests and benchmarks which way a program takes.
bool Vm_proves(const int32_t *words, int32_t wordCount, int32_t argCount);

const char *Vm_faultText(int fault);
// Appends what went wrong as the fault messages say it: the fault's text,
// or for an index fault with its detail "index 10 out of range 0..9".
void Vm_describeFault(Buf *out, int fault, const VmFaultDetail *detail);
// Appends the message of a fault at a word, with its newline:
// "vm: <fault> at <name>:<line> (word <index>)" when the map knows the
// word's source line, "vm: <fault> at word <index>" otherwise; <fault> as
// Vm_describeFault tells it with the detail, when there is one.
void Vm_faultMessage(Buf *out, int fault, int32_t word, const VmSourceMap *map = nullptr,
                     const VmFaultDetail *detail = nullptr);
