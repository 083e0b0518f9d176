/* orka.h: the natives of orka's machine, for programs that are built both
   by orka (clang mode) and by a C compiler.

   orka knows printf, openWin(width, height), setPix(x, y, 0xRRGGBB),
   flushWin(), waitInf() and Mul64Shr_RRRI(d, a, b, shift) by themselves:
   for orka this header is empty. A C compiler gets printf from <stdio.h>,
   stand-ins for the window natives that draw nothing, and Mul64Shr_RRRI as
   a macro that sets d to the 64-bit product of a and b shifted right. */
#ifndef ORKA_H
#define ORKA_H
#ifdef __STDC__
#include <stdio.h>
static inline int openWin(int width, int height) { return (void)width, (void)height, 0; }
static inline int setPix(int x, int y, int rgb) { return (void)x, (void)y, (void)rgb, 0; }
static inline int flushWin(void) { return 0; }
static inline int waitInf(void) { return 0; }
#define Mul64Shr_RRRI(d, a, b, s) ((d) = (int)(((long long)(a) * (long long)(b)) >> (s)))
#endif
#endif
