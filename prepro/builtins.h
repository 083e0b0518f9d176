// The in-line built-in forms: token pasting, __FILE__, __LINE__,
// defRight(, defEnum(, the call sugar and the comma clean-up.
#pragma once
#include <cstdint>

#include "base/buf.h"
#include "lex/lexer.h"

// One pass of the forms over *line, scanned with lex. name/nameLen and
// lineNo describe the current source. counters is the Buf of signed 32-bit
// defEnum counters. Returns 1 when the line was changed, 0 otherwise.
int Preprocessor_builtins(Lexer *lex, Buf *line, const char *name, int32_t nameLen,
                          int32_t lineNo, Buf *scratch, Buf *counters);
