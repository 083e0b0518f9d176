/* math.h: orka's own, for C programs run in the clang mode. Each of these
   functions is one instruction of the machine, which calls the C
   library's function of that name; the declarations say so to the
   compiler. */
#ifndef ORKA_MATH_H
#define ORKA_MATH_H
double fabs(double x);
double sqrt(double x);
double exp(double x);
double log(double x);
double cos(double x);
double sin(double x);
double tan(double x);
double pow(double x, double y);
double floor(double x);
double ceil(double x);
#define HUGE_VAL (1.0 / 0.0)
#define INFINITY (1.0 / 0.0)
#endif
