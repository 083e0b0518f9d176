// The calc mode: prints the value of every item of the preprocessed source
// with its separators, and reports the items that fail at their place in
// the source.
#include <cstdio>

#include "driver/driver.h"
#include "driver/items.h"
#include "prepro/line_map.h"
#include "prepro/preprocessor.h"

namespace {

struct CalcPrint {
  Driver *d;
  const PreproLineMap *map;
};

void printValue(void *, int32_t v) { std::printf("%d", v); }

void printSeparator(void *, char c) { std::printf("%c ", c); }

void reportFault(void *data, const char *at, const char *what) {
  CalcPrint *p = (CalcPrint *)data;
  Driver *d = p->d;
  DiagPos pos = Driver_sourcePos(p->map, d->text, Buf_end(d->text), at);
  Diag_report(&d->diag, DIAG_ERROR, &pos, "%s", what);
}

}  // namespace

void Driver_calcMode(Driver *d) {
  PreproLineMap map;
  PreproLineMap_init(&map);
  Driver_preprocessSource(d, PREPRO_PLAIN, &d->text, &map);
  CalcPrint print = {d, &map};
  DriverItems items = {&print, printValue, printSeparator, reportFault};
  // A failed item prints nothing; the line ends as at the end of the text.
  Driver_evalItems(d, d->text, Buf_end(d->text), &items);
  std::printf("\n");
  PreproLineMap_free(&map);
}
