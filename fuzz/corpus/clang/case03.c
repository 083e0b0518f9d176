/* Nests for loops with and without braces. */
int i, j, c, s;
c = 0;
for (i = 0; i < 3; i++) for (j = 0; j < 4; j++) c++;
printf("c=%d i=%d j=%d\n", c, i, j);
s = 0;
/* s is 0, 10 and 130 after the three rounds. */
for (i = 0; i < 3; i++) {
  for (j = 0; j <= i; j++) {
    s = s + j;
  }
  s = s * 10;
}
printf("s=%d\n", s);
for (i = 0; i < 2; i++) printf("single %d\n", i);
printf("after\n");
