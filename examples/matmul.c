// matmul.c: the product of two int matrices, C = A * B, each N by N and
// kept row after row in an array of N * N ints (element (i, j) at i * N +
// j). The function gets the arrays themselves, as C passes arrays, and
// fills the caller's C.
//
//   orka clang:1 src:examples/matmul.c
#include <stdio.h>

#define N 20

void fill(int m[], int seed) {
  for (int i = 0; i < N * N; i++) {
    seed = seed * 1103515245 + 12345;
    m[i] = (seed >> 16) % 19 - 9;
  }
}

void multiply(int a[], int b[], int c[]) {
  for (int i = 0; i < N; i++)
    for (int j = 0; j < N; j++) {
      int sum = 0;
      for (int k = 0; k < N; k++) sum += a[i * N + k] * b[k * N + j];
      c[i * N + j] = sum;
    }
}

int trace(int m[]) {
  int t = 0;
  for (int i = 0; i < N; i++) t += m[i * N + i];
  return t;
}

int main(void) {
  int a[N * N], b[N * N], c[N * N], identity[N * N];
  fill(a, 1);
  fill(b, 2);
  multiply(a, b, c);
  printf("C[0][0..4] = %d %d %d %d %d\n", c[0], c[1], c[2], c[3], c[4]);
  printf("trace(A) = %d, trace(B) = %d, trace(C) = %d\n", trace(a), trace(b), trace(c));
  // A times the identity is A again.
  for (int i = 0; i < N * N; i++) identity[i] = i % (N + 1) == 0;
  multiply(a, identity, c);
  int same = 1;
  for (int i = 0; i < N * N; i++)
    if (c[i] != a[i]) same = 0;
  printf("A * I == A: %s\n", same ? "yes" : "no");
  return 0;
}
