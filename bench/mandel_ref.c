/* mandel_ref.c: the same fixed-point Mandelbrot as mandel.c in plain C,
   the native reference of the benchmark. */
#include <stdint.h>
#include <stdio.h>

static int32_t mul64shr(int32_t a, int32_t b, int s) {
  return (int32_t)(((int64_t)a * b) >> s);
}

int main(void) {
  int32_t total = 0;
  for (int32_t py = 0; py < 600; py++) {
    int32_t ci = py * 262 - 78643;
    for (int32_t px = 0; px < 800; px++) {
      int32_t cr = px * 246 - 163840, zr = 0, zi = 0, it;
      for (it = 0; it < 64; it++) {
        int32_t zr2 = mul64shr(zr, zr, 16), zi2 = mul64shr(zi, zi, 16);
        if (zr2 + zi2 > 262144) break;
        int32_t t = mul64shr(zr, zi, 15);
        zi = t + ci;
        zr = zr2 - zi2 + cr;
      }
      total += it;
    }
  }
  printf("%d\n", total);
  return 0;
}
