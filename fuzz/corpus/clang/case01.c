/* Prints 5 from a labelled statement, with no function around it. */
int x;
x = 2 + 3;
L: printf("%d\n", x);
