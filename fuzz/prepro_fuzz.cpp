// Fuzz target: the whole preprocessor on an arbitrary source, given as the
// immediate text "imm<f>:" followed by the fuzzer's bytes, in output mode 1
// (line markers) and in mode 2 (plain text). Each run is made twice, on the
// fast path and with the full rescan of every rewritten line; the two must
// give the same text, or stop with the same message (unless one of them
// outgrew the fuzz build's bound on a block). The process works in
// an empty folder, and the settings name no search folder, so an #include
// of a relative name finds nothing.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "base/text.h"
#include "fuzz_support.h"
#include "prepro/preprocessor.h"

namespace {

struct Input {
  const uint8_t *data;
  size_t size;
  PreproMode mode;
  std::string out;  // what the run appended
};

constexpr Text_Spelling SPEC_HEAD = Text_spelling("imm<f>:");
enum { MAX_INPUT = 1 << 20 };

LexTables tables;
PreproSettings prepro;

void body(void *p) {
  Input *in = (Input *)p;
  static uint8_t bytes[SPEC_HEAD.len + MAX_INPUT];
  std::memcpy(bytes, SPEC_HEAD.text, SPEC_HEAD.len);
  std::memcpy(bytes + SPEC_HEAD.len, in->data, in->size);
  Buf spec = Fuzz_exactBuf(bytes, SPEC_HEAD.len + in->size);
  Buf out = Buf_empty;
  Preprocessor_run(&prepro, spec, Buf_len(spec), in->mode, &out);
  in->out.assign(out, (size_t)Buf_len(out));
  Buf_free(&out);
  Buf_free(&spec);
}

struct Result {
  std::string out, fatal;
  bool stopped, overLimit;
};

Result runPath(const uint8_t *data, size_t size, PreproMode mode, bool fullRescan) {
  Input in = {data, size, mode, std::string()};
  prepro.fullRescan = fullRescan;
  int stopped = Fuzz_run(body, &in);
  prepro.fullRescan = false;
  return {in.out, stopped ? std::string(fuzzFatalMessage) : std::string(), stopped != 0,
          stopped && fuzzOverLimit};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  LexTables_init(&tables);
  PreproSettings_init(&prepro, &tables);
  Fuzz_isolate(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > MAX_INPUT) return -1;
  for (PreproMode mode : {PREPRO_MARKED, PREPRO_PLAIN}) {
    Result fast = runPath(data, size, mode, false);
    Result full = runPath(data, size, mode, true);
    if (fast.overLimit || full.overLimit) continue;
    if (fast.stopped != full.stopped || fast.fatal != full.fatal ||
        (!fast.stopped && fast.out != full.out)) {
      std::fprintf(stderr, "the fast path and the full rescan differ (mode %d)\n", (int)mode);
      std::abort();
    }
  }
  return 0;
}
