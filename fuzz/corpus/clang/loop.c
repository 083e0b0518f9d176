// loop.c: variables, for loops, labels and goto.
//
// Every variable is an int and is declared before it is used. There is no
// while, no else and no function: a for loop, and "if (...) goto label;",
// cover the rest. The only conditional statement is if followed by goto.
//
//   orka clang:1 src:examples/loop.c
int n, i, sum, fact;

// The sum of the squares 1 to 10, with a for loop.
sum = 0;
for (i = 1; i <= 10; i++) sum = sum + i * i;
printf("sum of squares 1..10 = %d\n", sum);

// Factorials up to 10! with a block body.
fact = 1;
for (i = 1; i <= 10; i++) {
  fact = fact * i;
  printf("%d! = %d\n", i, fact);
}

// A count-down written with a label and goto, the way a while loop is.
n = 3;
again:
printf("%d...\n", n);
n = n - 1;
if (n > 0) goto again;
printf("liftoff\n");
