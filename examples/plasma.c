// plasma.c: a plasma drawn in the graph window with orka's 16.16 fixed
// point: the sum of four waves, three straight ones from Sin_RR and a
// ring around the middle from Cos_RR of the distance that Sqrt_RR gives,
// turned into colours by three more sine waves a third of a turn apart.
// It prints a checksum of its pixels, which a C compiler's build (with
// orka.h, whose Sin_RR, Cos_RR and Sqrt_RR give the same values) prints
// too.
//
//   orka clang:1 src:examples/plasma.c
//   orka clang:1 src:examples/plasma.c png:plasma.png   (writes the picture and ends)
#include <stdio.h>
#include "orka.h"

#define WIDTH 160
#define HEIGHT 120

// A channel of the palette: 0 to 255 along a sine wave of the angle.
int channel(int angle) { return (Sin_RR(angle) + 65536) * 255 / 131072; }

// The plasma's value at (x, y), from -4.0 to 4.0 in 16.16.
int plasma(int x, int y) {
  int dx = x - WIDTH / 2, dy = y - HEIGHT / 2;
  int distance = Sqrt_RR((dx * dx + dy * dy) << 16);  // in pixels, 16.16
  return Sin_RR(x * 640) + Sin_RR(y * 900) + Sin_RR((x + y) * 420) + Cos_RR(distance / 28);
}

int main(void) {
  int checksum = 0;
  openWin(WIDTH, HEIGHT);
  for (int y = 0; y < HEIGHT; y++) {
    for (int x = 0; x < WIDTH; x++) {
      int level = (plasma(x, y) + 262144) >> 2;  // 0 to 131072: two turns of the palette
      int colour = channel(level) << 16 | channel(level + 21845) << 8 | channel(level + 43691);
      setPix(x, y, colour);
      checksum = checksum * 31 + colour;
    }
  }
  printf("plasma %dx%d, checksum %d\n", WIDTH, HEIGHT, checksum);
  flushWin();
  waitInf();
  return 0;
}
