// Placeholder until the preprocessor lands.
#include "prepro/preprocessor.h"

void Preprocessor_run(const char *, int32_t, int, Buf *) {}
