/* Puts a conditional print between two plain ones, as bare statements. */
printf("one\n");
if (1) printf("two\n");
printf("three\n");
