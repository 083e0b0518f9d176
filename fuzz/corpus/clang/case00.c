/* Sums 0 to 9 into 45, so the goto skips the negation. */
int i, s;
s = 0;
for (i = 0; i < 10; i++) s = s + i;
printf("%d\n", s);
if (s > 40) goto done;
s = -s;
done:
