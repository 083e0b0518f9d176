/* stdint.h: orka's own, for C programs run in the clang mode. An int is 32
   bits, the one integer type there is. */
#ifndef ORKA_STDINT_H
#define ORKA_STDINT_H
#define int32_t int
#define INT32_MAX 2147483647
#define INT32_MIN (-2147483647 - 1)
#endif
