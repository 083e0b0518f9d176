/* Puts a goto under a constant condition, between two prints. */
printf("a\n");
if (1) goto nowhere;
printf("b\n");
