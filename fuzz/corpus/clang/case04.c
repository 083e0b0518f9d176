/* Leaves loops that have no end of their own by goto, at i = 5 and i = 3. */
int i, s;
s = 0;
for (i = 0; ; i++) {
  if (i == 5) goto out;
  s = s + i;
}
out:
printf("%d %d\n", i, s);
for (i = 0; 1; i++) {
  if (i >= 3) goto out2;
}
out2:
if (1) goto out3;
printf("skipped\n");
out3:
if (0) goto out4;
printf("%d\n", i);
out4:
