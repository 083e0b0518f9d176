// The prepro mode: prints the preprocessed source, and the preprocessing
// of the main source that every mode but x86asm starts from.
#include <cstdio>

#include "driver/args.h"
#include "driver/driver.h"
#include "prepro/preprocessor.h"

void Driver_preprocessSource(Driver *d, PreproMode mode, Buf *out, PreproLineMap *map) {
  // The preprocessor prints its own message for a refused source; the run
  // only has to end with status 1.
  if (Preprocessor_run(&d->prepro, d->spec, -1, mode, out, map) <= 0) d->diag.errors++;
}

void Driver_preproMode(Driver *d) {
  long m = Args_number(d->argc, d->argv, "mod:", "1");
  // Any other value reads nothing.
  PreproMode mode = m == PREPRO_MARKED || m == PREPRO_PLAIN ? (PreproMode)m : PREPRO_OPEN_ONLY;
  // The text is written as it is made, so that a run holds the source but
  // not the whole result.
  if (Preprocessor_runTo(&d->prepro, d->spec, -1, mode, stdout) <= 0) d->diag.errors++;
  std::fputc('\n', stdout);
}
