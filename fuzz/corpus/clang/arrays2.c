/*
 * Passes local and global arrays to functions that sum them or change them in place.
 */
#include <stdio.h>
int g[4] = {1, 2, 3, 4};
int sum(int a[], int n) { int s = 0; for (int i = 0; i < n; i++) s += a[i]; return s; }
void bump(int a[4], int n) { for (int i = 0; i < n; i++) a[i] += Sin_RR(i * 8192) >> 12; }
int sign(int x) { if (x > 0) return 1; if (x < 0) return -1; }
int main(void) {
  int t = 0;
  for (int j = 0; j < 3; j++) {
    /* Elements without a value are zero, so each round starts from j, 0, 0. */
    int b[3] = {j};
    int z[8];
    z[j] = Cos_RR(j) + Sqrt_RR(b[0] << 16);
    bump(b, 3);
    t += sum(b, 3) + z[j] + sign(j + 1);
  }
  sign(0);
  printf("%d %d\n", t, sum(g, 4));
  return sign(-t) + 1;
}
