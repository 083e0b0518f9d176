/*
 * Sums a loop-local double array whose unlisted elements are zero again each round.
 */
#include <stdio.h>
int main(void) {
  double total = 0;
  for (int i = 0; i < 3; i++) {
    double w[6] = {1.5, i};
    w[5] += i * 0.25;
    for (int k = 0; k < 6; k++) total += w[k] * (k + 1);
  }
  printf("%f\n", total);
  return 0;
}
