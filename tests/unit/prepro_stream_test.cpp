// A run that writes its result to a stream as it goes gives the bytes a run
// into one buffer gives, in both output modes, also when the result is many
// times the amount it keeps at a time.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "prepro/preprocessor.h"
#include "unit_support.h"

namespace {

std::string runToBuffer(const std::string &spec, PreproMode mode) {
  Buf out = Buf_empty;
  Preprocessor_run(Unit_prepro(), spec.data(), (int32_t)spec.size(), mode, &out);
  std::string r(out, (size_t)Buf_len(out));
  Buf_free(&out);
  return r;
}

std::string runToStream(const std::string &spec, PreproMode mode) {
  FILE *f = std::tmpfile();
  EXPECT_NE(nullptr, f);
  if (!f) return "";
  Preprocessor_runTo(Unit_prepro(), spec.data(), (int32_t)spec.size(), mode, f);
  std::string r((size_t)std::ftell(f), '\0');
  std::rewind(f);
  size_t got = std::fread(r.data(), 1, r.size(), f);
  std::fclose(f);
  r.resize(got);
  return r;
}

TEST(PreproStream, StreamGivesTheBufferedText) {
  std::string big = "#define W(x) x + x\n";
  // Lines of different lengths, skipped lines (markers in mode 1), and a
  // last line without its newline.
  for (int i = 0; big.size() < 3 * (size_t)PREPRO_FLUSH; i++) {
    big += "W(" + std::to_string(i) + ") " + std::string((size_t)(i % 50), 'y') + "\n";
    if (i % 7 == 0) big += "#if 0\nskipped\n#endif\n";
  }
  big += "W(end)";
  struct { std::string name, text; } cases[] = {
      {"small", "a\nb\n"},
      {"big", big},
      // Lines longer than what a run keeps at a time, between short ones.
      {"long lines", "a\n" + std::string(3 * (size_t)PREPRO_FLUSH, 'x') + "\nb\n" +
                         std::string((size_t)PREPRO_FLUSH - 2, 'y') + "\nc"}};
  for (auto &c : cases)
    for (PreproMode mode : {PREPRO_MARKED, PREPRO_PLAIN}) {
      std::string spec = "imm<s.c>:" + c.text;
      std::string buffered = runToBuffer(spec, mode), streamed = runToStream(spec, mode);
      EXPECT_EQ(buffered.size(), streamed.size()) << c.name << " mode " << mode;
      EXPECT_TRUE(buffered == streamed) << c.name << " mode " << mode;
    }
}

}  // namespace
