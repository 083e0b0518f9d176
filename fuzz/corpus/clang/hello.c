// hello.c: the first program. printf is one of the five natives the
// virtual machine offers; its format works like C's, with up to eight
// values after it.
//
//   orka clang:1 src:examples/hello.c
printf("Hello, world!\n");
printf("%d + %d = %d\n", 2, 3, 2 + 3);
