/*
 * Prints NaN and the infinities in several formats, then compares them, tests them as conditions
 * and gets more of them from math functions.
 */
#include <stdio.h>
#include <math.h>
int main(void) {
  double zero = 0.0, one = 1.0;
  double nan = zero / zero, inf = one / zero, ninf = -one / zero;
  printf("%f %f %f\n", nan, inf, ninf);
  printf("%e %e %e\n", nan, inf, ninf);
  printf("%g %g %g\n", nan, inf, ninf);
  printf("%F %E %G\n", nan, inf, ninf);
  printf("[%8f] [%-8e] [%+g] [%08.2f]\n", nan, inf, inf, ninf);
  /* NaN is unequal even to itself, so only the != gives 1. */
  printf("%d %d %d %d\n", nan == nan, nan != nan, nan < one, nan >= one);
  printf("%d %d %d\n", inf > 1e308, ninf < -1e308, inf == inf);
  if (nan) printf("a NaN is true\n");
  printf("%f %f %f\n", inf - inf, inf * zero, sqrt(-one));
  printf("%f %f %f %f\n", log(zero), log(-one), pow(zero, -one), exp(inf));
  printf("%d %d\n", nan ? 1 : 0, !nan);
  return 0;
}
