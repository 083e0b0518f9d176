// mandel.c: the Mandelbrot set in 16.16 fixed point, for the benchmark.
// 800 x 600 points over [-2.5, 0.5] x [-1.2, 1.2], at most 64 iterations
// each; a point escapes when zr^2 + zi^2 exceeds 4.0 (262144). Prints the
// total number of iterations.
int px, py, cr, ci, zr, zi, zr2, zi2, t, it, total;
total = 0;
for (py = 0; py < 600; py++) {
  ci = py * 262 - 78643;
  for (px = 0; px < 800; px++) {
    cr = px * 246 - 163840;
    zr = 0;
    zi = 0;
    for (it = 0; it < 64; it++) {
      Mul64Shr_RRRI(zr2, zr, zr, 16);
      Mul64Shr_RRRI(zi2, zi, zi, 16);
      if (zr2 + zi2 > 262144) goto escaped;
      Mul64Shr_RRRI(t, zr, zi, 15);
      zi = t + ci;
      zr = zr2 - zi2 + cr;
    }
    escaped:
    total = total + it;
  }
}
printf("%d\n", total);
