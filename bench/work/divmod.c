// divmod.c: nested loops of remainders and quotients. Prints a checksum.
int i, j, s;
s = 0;
for (i = 1; i < 5000; i++) {
  for (j = 1; j < 5000; j++) {
    s = s + i % j + i / j;
  }
}
printf("%d\n", s);
