/*
 * Moves doubles through globals, arrays, parameters and return values, converting to or from int
 * where the declared types differ.
 */
#include <stdio.h>
#include <math.h>
double g = -2.5, h, tiny = 1e-300, neg = -.125;
int n = 3;
double table[4] = {1.5, -0.0, 3};
double sq(double x) { return x * x; }
int truncated(double x) { return x; }
double widened(int i) { return i; }
double mix(int a, double b, int c, double d) { return a + b * c - d; }
double power(double x, int k) { return k == 0 ? 1.0 : x * power(x, k - 1); }
double sum(double a[], int count) {
  double s = 0;
  for (int i = 0; i < count; i++) s += a[i];
  return s;
}
void scale(double a[], int count, double by) {
  for (int i = 0; i < count; i++) a[i] *= by;
}
int main(void) {
  double loc[3] = {0.5, n};
  h = sq(g) + 1;
  printf("%f %f %d %f\n", g, h, truncated(-7.9), widened(n));
  printf("%f %f %g %g\n", mix(1, 2.5, 4, 0.25), table[0] + table[2], tiny * tiny, neg);
  printf("%.17g %.17g %d\n", power(1.1, 10), power(2, 31), (int)power(2, 30));
  /* loc starts as 0.5, 3, 0, its last element zero-filled, and becomes 0.5, 3.5, 1. */
  for (int k = 0; k < 3; k++) loc[k] += k * 0.5;
  printf("%f %f %f %g\n", loc[0], loc[1], loc[2], table[1]);
  scale(table, 4, 2);
  scale(loc, 3, -1);
  printf("%f %f %f\n", sum(table, 4), sum(loc, 3), table[2]);
  /* After the doubling the first three elements are 3, -0 and 6, so the root of 9 stores 3. */
  table[3] = sqrt(sum(table, 3));
  printf("%.17g\n", table[3]);
  g++;
  --h;
  /* -1.5 * 6.25 is -9.375, which the int cuts to -9. */
  n = g * h;
  printf("%f %f %d\n", g, h, n);
  int i = 10;
  i /= 4.0;
  printf("%d %f\n", i, n / 4.0);
  return truncated(h);
}
