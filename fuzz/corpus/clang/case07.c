// Sums squares through an object-like and a function-like macro: 1 + 4 + 9 + 16 = 30.
#define N 4
#define SQUARE(v) ((v) * (v))
int i, s; // the sum
s = 0;
for (i = 1; i <= N; i++) s = s + SQUARE(i);
printf("%d\n", s);
