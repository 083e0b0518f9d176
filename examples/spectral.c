// spectral.c: the spectral norm of the infinite matrix A with the entries
// a(i, j) = 1 / ((i + j)(i + j + 1) / 2 + i + 1), taken on its top left
// N x N corner. Ten rounds of the power method on A^T A: v = A^T A u and
// u = A^T A v, starting from all ones; then the norm is the square root of
// (u . v) / (v . v). Printed with nine decimals: 1.274219991 for N = 100.
//
//   orka clang:1 src:examples/spectral.c
//   gcc -std=c99 -ffp-contract=off examples/spectral.c -lm && ./a.out
#include <stdio.h>
#include <math.h>

#define N 100

double a(int i, int j) { return 1.0 / ((i + j) * (i + j + 1) / 2 + i + 1); }

// out = A in, and out = A^T in.
void times(double in[], double out[]) {
  for (int i = 0; i < N; i++) {
    double sum = 0;
    for (int j = 0; j < N; j++) sum += a(i, j) * in[j];
    out[i] = sum;
  }
}

void timesTransposed(double in[], double out[]) {
  for (int i = 0; i < N; i++) {
    double sum = 0;
    for (int j = 0; j < N; j++) sum += a(j, i) * in[j];
    out[i] = sum;
  }
}

// out = A^T A in, through tmp.
void timesAtA(double in[], double out[], double tmp[]) {
  times(in, tmp);
  timesTransposed(tmp, out);
}

int main(void) {
  double u[N], v[N], tmp[N];
  for (int i = 0; i < N; i++) u[i] = 1;
  for (int round = 0; round < 10; round++) {
    timesAtA(u, v, tmp);
    timesAtA(v, u, tmp);
  }
  double uv = 0, vv = 0;
  for (int i = 0; i < N; i++) {
    uv += u[i] * v[i];
    vv += v[i] * v[i];
  }
  printf("%.9f\n", sqrt(uv / vv));
  return 0;
}
