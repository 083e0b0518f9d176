// The machine's native code: a proven program run without an instruction
// bound is translated, when it is loaded, into x86-64 machine code, one
// template per instruction, and run. Registers stay in the frame store;
// jumps go straight to their targets; natives, Ent, Lev and Call go through
// the same steps as in the interpreter; every fault the interpreter finds
// is found with the same kind at the same word.
#pragma once
#include <cstdint>

struct VmMachine;

// Whether this build can translate to native code (an x86-64 processor).
bool VmJit_available();
// Whether the translator has a template for the opcode (a program with an
// opcode it has none for runs in the interpreter).
bool VmJit_hasTemplate(int32_t op);

// Translates and runs m's program (proven, its jumps holding their
// entries) from word 0, and sets m's fault, faultWord and leftOutermost as
// the interpreter does. False when the program cannot be translated (an
// opcode without a template, a jump into the middle of an instruction, an
// instruction cut short by the end of the words, no executable memory):
// then nothing has run.
bool VmJit_run(VmMachine *m, int32_t *result);
