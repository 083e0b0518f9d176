// Comments of C sources: /* ... */ and // to the end of the line become
// blanks before anything reads the text, so that a comment says nothing
// to the preprocessor or the compiler. Every byte keeps its place and every
// newline stays, so lines and columns do not move.
#pragma once
#include <cstdint>

// Blanks the comments of the len bytes at text; string and character
// literals are left alone (a "/*" inside one is no comment), and a
// backslash-newline continues a // comment as C has it.
void CComments_blank(char *text, int32_t len);
