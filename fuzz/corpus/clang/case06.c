/* Prints escapes and macro-like characters inside strings, and 65 as A. */
printf("tab[\t] quote[\"] backslash[\\] comma, paren) hash ## end\n");
printf("%s-%s|%c\n", "ab", "cd", 65);
printf("no newline");
