// fixosc.c: 40,000,000 steps of a 16.16 fixed-point oscillator (a rotation
// by about 1/40 turn a step, x and y updated in turn). Prints the last x
// and y and a checksum of every x.
int x, y, k, t, i, s;
x = 65536;
y = 0;
k = 1608;
s = 0;
for (i = 0; i < 40000000; i++) {
  Mul64Shr_RRRI(t, y, k, 16);
  x = x - t;
  Mul64Shr_RRRI(t, x, k, 16);
  y = y + t;
  s = s ^ x;
}
printf("%d %d %d\n", x, y, s);
