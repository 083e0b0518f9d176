// primes.c: the primes below 1000, ten to a line, and how many there are.
// A number is prime when no number from 2 up to its square root divides
// it; the search for a divisor stops at the first one.
//
//   orka clang:1 src:examples/primes.c
#include <stdio.h>

int main(void) {
  int count = 0;
  for (int n = 2; n < 1000; n++) {
    int prime = 1;
    for (int d = 2; d * d <= n; d++) {
      if (n % d == 0) {
        prime = 0;
        break;
      }
    }
    if (!prime) continue;
    count++;
    printf("%4d%c", n, count % 10 == 0 ? '\n' : ' ');
  }
  printf("\n%d primes below 1000\n", count);
  return 0;
}
