// Placeholder until the built-in forms land.
#include "prepro/builtins.h"

int Preprocessor_builtins(Lexer *, Buf *, const char *, int32_t, int32_t, Buf *, Buf *) {
  return 0;
}
