// ackermann.c: the Ackermann function, which grows faster than any loop of
// additions and multiplications can follow; every value comes from
// recursive calls alone, nested as deep as the value.
//
//   A(0, n) = n + 1
//   A(m, 0) = A(m - 1, 1)
//   A(m, n) = A(m - 1, A(m, n - 1))
//
//   orka clang:1 src:examples/ackermann.c
#include <stdio.h>

int calls;

int ackermann(int m, int n) {
  calls++;
  if (m == 0) return n + 1;
  if (n == 0) return ackermann(m - 1, 1);
  return ackermann(m - 1, ackermann(m, n - 1));
}

int main(void) {
  for (int m = 0; m <= 3; m++) {
    printf("A(%d, n):", m);
    for (int n = 0; n <= 5; n++) printf(" %d", ackermann(m, n));
    printf("\n");
  }
  printf("%d calls\n", calls);
  return 0;
}
