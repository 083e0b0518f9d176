/*
 * Prints the results of double arithmetic: literals, mixed operands, compound assignment,
 * increments, comparisons, truth values and conversions to int.
 */
#include <stdio.h>
int main(void) {
  double a = 7, b = 2, c = -0.0;
  int i = 7, j = 2;
  /* i / j is the int 3 before 0.5 is added, whereas b makes i / b a double division, 3.5. */
  printf("%f %f %f %f\n", a / b, i / j + 0.5, i / b, (double)i / j);
  printf("%g %g %g %g\n", a - b * 3, -a + 1, a * -b, c);
  printf("%.17g %.17g %.17g\n", 0.1 + 0.2, 1e308 * 10, 1 / 3.0);
  double d = 1.5e-3, e = .25, f = 3., g = 1E3, h = 2.5e+2;
  printf("%g %g %g %g %g\n", d, e, f, g, h);
  a += 1; a -= 0.5; a *= 2; a /= 4;
  /* Each result is computed in double, then cut to int: i becomes 9 (from 9.9), j becomes 1 and
     then 2. */
  i += 2.9; j -= 0.5; j *= 2.5;
  printf("%f %d %d\n", a, i, j);
  double k = 0.5;
  printf("%f", k++); printf(" %f", k); printf(" %f", ++k); printf(" %f\n", k--);
  --k;
  printf("%f %d %d\n", k, (int)k, (int)-2.7);
  printf("%d %d %d %d %d %d\n", a < b, a <= b, a > b, a >= b, a == b, a != b);
  printf("%d %d %d %d\n", a == 1.75, 1 < a, !a, !c);
  printf("%d %d %d\n", a && c, a || c, c || 0.0);
  printf("%f %f\n", a > 1 ? a : 0.0, a < 1 ? 1.0 : b);
  if (c) printf("no\n"); else printf("minus zero is false\n");
  while (a < 100) a = a * 3;
  printf("%f\n", a);
  int n = 0;
  /* 0.125 is exact in binary, so x reaches 1 after exactly 8 rounds. */
  for (double x = 0; x < 1; x += 0.125) n++;
  printf("%d\n", n);
  int big = 2147483647, small = -2147483647 - 1;
  double db = big, ds = small;
  printf("%.1f %.1f %d %d\n", db, ds, (int)db, (int)ds);
  printf("%d %d %d\n", (int)2147483647.9, (int)-2147483648.9, (int)(db + 0.5));
  /* The second literal is 2^53 + 1, which a double cannot hold; it rounds to 9007199254740992. */
  double m = 16777217, q = 9007199254740993.0;
  printf("%.1f %.1f %d\n", m, q, (int)(m / 3));
  int r = 3.99;
  double s = 'A';
  printf("%d %f %d\n", r, s, (int)(s / 2) * 2);
  return (int)(a / 10);
}
