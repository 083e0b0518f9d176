// sort.c: six numbers put in order. Without arrays the numbers are six
// variables, and the sort is a bubble sort over them: each pass compares
// the neighbours and swaps those that are out of order, until a pass swaps
// nothing. Each swap's temporary lives in its own block.
//
//   orka clang:1 src:examples/sort.c
#include <stdio.h>

int main(void) {
  int a = 42, b = 7, c = 19, d = -3, e = 25, f = 11;
  int passes = 0, swapped;
  printf("before: %d %d %d %d %d %d\n", a, b, c, d, e, f);
  do {
    swapped = 0;
    if (a > b) { int t = a; a = b; b = t; swapped = 1; }
    if (b > c) { int t = b; b = c; c = t; swapped = 1; }
    if (c > d) { int t = c; c = d; d = t; swapped = 1; }
    if (d > e) { int t = d; d = e; e = t; swapped = 1; }
    if (e > f) { int t = e; e = f; f = t; swapped = 1; }
    passes++;
  } while (swapped);
  printf("after:  %d %d %d %d %d %d (%d passes)\n", a, b, c, d, e, f, passes);
  return 0;
}
