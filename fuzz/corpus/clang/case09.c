/* Assigns the value of && to a variable between two prints. */
int a, b, x;
a = 1;
b = 2;
printf("before\n");
x = a && b;
printf("after\n");
