// picture.c: drawing in the graph window.
//
// openWin(width, height) opens a window titled "graph" showing a black
// pixel array; setPix(x, y, colour) sets one pixel (colour 0xRRGGBB);
// flushWin() repaints the window; waitInf() repaints it and then waits
// until the program is ended from outside (close it with Ctrl-C).
//
// The picture: a red-green gradient with a blue diagonal band.
//
//   orka clang:1 src:examples/picture.c
int w, h, x, y, r, g, c, d;
w = 256;
h = 192;
openWin(w, h);
for (y = 0; y < h; y++) {
  for (x = 0; x < w; x++) {
    r = x;
    g = y;
    c = (r << 16) | (g << 8);
    // Pixels near the diagonal x == y get full blue.
    d = x - y;
    if (d < -8) goto plain;
    if (d > 8) goto plain;
    c = c | 255;
    plain:
    setPix(x, y, c);
  }
}
flushWin();
waitInf();
