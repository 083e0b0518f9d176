/* stdio.h: orka's own, for C programs run in the clang mode. printf is a
   native function of the machine and needs no declaration; what a program
   finds here is what it may name besides. */
#ifndef ORKA_STDIO_H
#define ORKA_STDIO_H
#define EOF (-1)
#endif
