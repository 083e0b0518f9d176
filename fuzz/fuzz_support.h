// Support shared by the fuzz targets: running a stage so that a call of
// fatal (a too long parameter list, memory exhaustion) ends only that run,
// and helpers that hand the fuzzer's bytes to a stage.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/buf.h"

// Runs body(data). When fatal is reached inside it, the run is abandoned:
// every block that malloc_/realloc_ handed out during the run and that is
// still live is released, and 1 is returned. Otherwise returns 0.
int Fuzz_run(void (*body)(void *), void *data);

// Number of fatal calls caught so far, and the last message.
extern int64_t fuzzFatalCount;
extern char fuzzFatalMessage[256];

// Set when the last run was abandoned because it asked for a block larger
// than the fuzz build allows a run (4 MiB), a bound the program itself does
// not have: such a run cannot be compared with another.
extern bool fuzzOverLimit;

// A Buf holding exactly the fuzzer's bytes (no spare capacity after them),
// so that reading one byte past the end is caught by the address checker.
// Release with Buf_free.
Buf Fuzz_exactBuf(const uint8_t *data, size_t size);

// Moves the process into a fresh, empty temporary folder (so that includes
// of arbitrary names find nothing that exists), and sends standard output to
// /dev/null. Called from LLVMFuzzerInitialize.
void Fuzz_isolate(bool quietStdout);
