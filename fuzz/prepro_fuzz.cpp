// Fuzz target: the whole preprocessor on an arbitrary source, given as the
// immediate text "imm<f>:" followed by the fuzzer's bytes, in output mode 1
// (line markers) and in mode 2 (plain text). The process works in an empty
// folder, so an #include of a relative name finds nothing.
#include <cstring>
#include <initializer_list>

#include "fuzz_support.h"
#include "prepro/preprocessor.h"

struct Input {
  const uint8_t *data;
  size_t size;
  PreproMode mode;
};

static void body(void *p) {
  Input *in = (Input *)p;
  static uint8_t bytes[7 + (1 << 20)];
  std::memcpy(bytes, "imm<f>:", 7);
  std::memcpy(bytes + 7, in->data, in->size);
  Buf spec = Fuzz_exactBuf(bytes, 7 + in->size);
  Buf out = Buf_empty;
  Preprocessor_run(spec, Buf_len(spec), in->mode, &out);
  Buf_free(&out);
  Buf_free(&spec);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  Fuzz_isolate(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 1 << 20) return -1;
  for (PreproMode mode : {PREPRO_MARKED, PREPRO_PLAIN}) {
    Input in = {data, size, mode};
    Fuzz_run(body, &in);
  }
  return 0;
}
