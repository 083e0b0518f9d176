// sieve.c: the sieve of Eratosthenes, the primes up to 1,000,000. Every
// multiple of a prime p from p * p on is crossed out; the numbers left are
// the primes. One int a number, in a global array (all 0 at the start).
//
//   orka clang:1 src:examples/sieve.c
#include <stdio.h>

#define LIMIT 1000000

int crossed[LIMIT + 1];

int main(void) {
  for (int p = 2; p * p <= LIMIT; p++) {
    if (crossed[p]) continue;
    for (int m = p * p; m <= LIMIT; m += p) crossed[m] = 1;
  }
  int count = 0, last = 0;
  printf("the first primes:");
  for (int n = 2; n <= LIMIT; n++) {
    if (crossed[n]) continue;
    count++;
    last = n;
    if (count <= 10) printf(" %d", n);
  }
  printf("\n%d primes up to %d, the largest %d\n", count, LIMIT, last);
  return 0;
}
