// fixed.c: 16.16 fixed-point arithmetic.
//
// A 16.16 value holds a number times 65536 in an int: 65536 is 1.0 and
// 98304 is 1.5. Adding two of them is plain addition; multiplying needs the
// 64-bit product shifted right by 16, which Mul64Shr_RRRI(d, a, b, 16)
// computes into d (a statement of its own, written with variables).
//
// Here: e as the sum of 1/k!, then e squared, printed with four decimals.
//
//   orka clang:1 src:examples/fixed.c
int one, e, term, k, e2, whole, frac;
one = 65536;

// e = 1 + 1/1! + 1/2! + ... : each term is the previous one divided by k.
e = one;
term = one;
for (k = 1; k <= 12; k++) {
  term = term / k;
  e = e + term;
}

// e * e with the 16.16 product.
Mul64Shr_RRRI(e2, e, e, 16);

// Integer part and four decimals of a 16.16 value.
whole = e >> 16;
frac = ((e & 65535) * 10000) >> 16;
printf("e   = %d.%04d\n", whole, frac);
whole = e2 >> 16;
frac = ((e2 & 65535) * 10000) >> 16;
printf("e*e = %d.%04d\n", whole, frac);
