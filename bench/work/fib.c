// fib.c: the recursive Fibonacci number fib(30), one call per step of the
// recursion (1,664,079 calls). Prints it.
int fib(int n) {
  if (n < 2) return n;
  return fib(n - 1) + fib(n - 2);
}

int main(void) {
  printf("%d\n", fib(30));
  return 0;
}
