/* orka.h: the natives of orka's machine, for programs that are built both
   by orka (clang mode) and by a C compiler.

   orka knows printf, openWin(width, height), setPix(x, y, 0xRRGGBB),
   flushWin(), waitInf() and Mul64Shr_RRRI(d, a, b, shift) by themselves:
   for orka this header is empty. A C compiler gets printf from <stdio.h>,
   stand-ins for the window natives that draw nothing, and Mul64Shr_RRRI as
   a macro that sets d to the 64-bit product of a and b shifted right.
   Cos_RR(angle), Sin_RR(angle) and Sqrt_RR(x), orka's 16.16 functions,
   are functions here too. */
#ifndef ORKA_H
#define ORKA_H
#ifdef __STDC__
#include <stdio.h>
static inline int openWin(int width, int height) { return (void)width, (void)height, 0; }
static inline int setPix(int x, int y, int rgb) { return (void)x, (void)y, (void)rgb, 0; }
static inline int flushWin(void) { return 0; }
static inline int waitInf(void) { return 0; }
#define Mul64Shr_RRRI(d, a, b, s) ((d) = (int)(((long long)(a) * (long long)(b)) >> (s)))
/* Cos_RR, Sin_RR and Sqrt_RR compute what the machine's instructions do, to
   the bit: the angle (65536 units a turn) times pi/32768 as a double, the
   library's cos or sin, times 65536, rounded half away from zero; the
   square root of x / 65536, times 65536, rounded so. A result that no int
   holds, a NaN and a negative square root give INT_MIN. Link with -lm. */
#include <math.h>
static inline int orka_roundAway(double v) {
  v = v >= 0 ? v + 0.5 : v - 0.5;
  if (!(v > -2147483649.0 && v < 2147483648.0)) return -2147483647 - 1;
  return (int)v;
}
static inline int Cos_RR(int angle) { return orka_roundAway(cos(angle * 0x1.921fb54442d18p-14) * 65536.0); }
static inline int Sin_RR(int angle) { return orka_roundAway(sin(angle * 0x1.921fb54442d18p-14) * 65536.0); }
static inline int Sqrt_RR(int x) {
  return x < 0 ? -2147483647 - 1 : orka_roundAway(sqrt(x * 0x1p-16) * 65536.0);
}
#endif
#endif
