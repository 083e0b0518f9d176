/* Multiplies 16.16 values: -3.0 by 2.0 gives -393216. */
int a, b, p;
a = -196608;
b = 131072;
Mul64Shr_RRRI(p, a, b, 16);
printf("%d\n", p);
/* The full product is 9 * 2^32, whose low 32 bits are zero. */
Mul64Shr_RRRI(p, a, a, 0);
printf("%d\n", p);
