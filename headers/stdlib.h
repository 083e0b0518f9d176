/* stdlib.h: orka's own, for C programs run in the clang mode: the values
   main may return. */
#ifndef ORKA_STDLIB_H
#define ORKA_STDLIB_H
#define EXIT_SUCCESS 0
#define EXIT_FAILURE 1
#endif
