// nbody.c: examples/nbody.c with 200,000 steps: the Sun and the four giant
// planets, moved by their gravity in steps of 0.01 days. Prints the energy
// before and after the steps. nbody.lua does the same arithmetic in the
// same order, so it prints the same digits.
//   orka clang:1 src:bench/work/nbody.c
#define NBODY_STEPS 200000
#include "../../examples/nbody.c"
