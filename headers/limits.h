/* limits.h: orka's own, for C programs run in the clang mode. */
#ifndef ORKA_LIMITS_H
#define ORKA_LIMITS_H
#define CHAR_BIT 8
#define INT_MAX 2147483647
#define INT_MIN (-2147483647 - 1)
#endif
