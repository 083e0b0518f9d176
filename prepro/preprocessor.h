// The preprocessor's entry.
#pragma once
#include <cstdint>

#include "base/buf.h"

// Preprocesses the source named by spec (specLen < 0: up to its zero byte)
// and appends the result to *out: mode 1 with line markers, mode 2 plain.
void Preprocessor_run(const char *spec, int32_t specLen, int mode, Buf *out);
