// fizzbuzz.c: the numbers from 1 to 100, with Fizz in place of the
// multiples of 3, Buzz in place of the multiples of 5, and FizzBuzz in
// place of the multiples of both. Written as for a C compiler: gcc builds
// it too.
//
//   orka clang:1 src:examples/fizzbuzz.c
#include <stdio.h>

int main(void) {
  for (int i = 1; i <= 100; i++) {
    if (i % 15 == 0)
      printf("FizzBuzz\n");
    else if (i % 3 == 0)
      printf("Fizz\n");
    else if (i % 5 == 0)
      printf("Buzz\n");
    else
      printf("%d\n", i);
  }
  return 0;
}
