/* Calls a double function with an int argument: f(2, 3) gives 6.5. */
double f(double x, int k) { return x * k + 0.5; }
int main(void) {
  double a = 2, b;
  b = f(a, 3);
  if (b > a) printf("%f\n", b);
  return 0;
}
