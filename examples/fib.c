// fib.c: the Fibonacci numbers, each computed by the recursive definition
// fib(n) = fib(n - 1) + fib(n - 2), which calls the function again for
// every number below n: fib(24) alone takes 75,025 calls of fib(1).
//
//   orka clang:1 src:examples/fib.c
#include <stdio.h>

int fib(int n) {
  if (n < 2) return n;
  return fib(n - 1) + fib(n - 2);
}

int main(void) {
  for (int n = 0; n <= 24; n += 2) printf("fib(%d) = %d\n", n, fib(n));
  return 0;
}
