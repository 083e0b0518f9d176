// primes.c: counts the primes below 1,500,000 by trial division.
int n, d, count;
count = 0;
for (n = 2; n < 1500000; n++) {
  for (d = 2; d * d <= n; d++) {
    if (n % d == 0) goto composite;
  }
  count = count + 1;
  composite:
  d = 0;
}
printf("%d\n", count);
