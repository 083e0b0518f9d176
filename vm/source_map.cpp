// The table from words back to source lines: appended in word order while a
// program is loaded, searched by bisection when a fault is reported.
#include "vm/source_map.h"

#include <cstring>

namespace {

VmSourceMap_Range *lastRange(const VmSourceMap *m) {
  int32_t n = Buf_len(m->ranges) / (int32_t)sizeof(VmSourceMap_Range);
  return n > 0 ? (VmSourceMap_Range *)m->ranges + (n - 1) : nullptr;
}

bool sameName(const VmSourceMap *m, const VmSourceMap_Range *r, const char *name, int32_t len) {
  if (!name) return r->name < 0;
  return r->name >= 0 && r->nameLen == len && std::memcmp(m->names + r->name, name, (size_t)len) == 0;
}

}  // namespace

void VmSourceMap_init(VmSourceMap *m) { m->ranges = m->names = Buf_empty; }

void VmSourceMap_free(VmSourceMap *m) {
  Buf_free(&m->ranges);
  Buf_free(&m->names);
  VmSourceMap_init(m);
}

void VmSourceMap_add(VmSourceMap *m, int32_t firstWord, const char *name, int32_t nameLen,
                     int32_t line) {
  VmSourceMap_Range *last = lastRange(m);
  if (!name) nameLen = line = 0;
  if (last && firstWord < last->firstWord) return;
  if (last && sameName(m, last, name, nameLen) && last->line == line) return;
  int32_t offset = -1;
  if (name) {
    // Names repeat from range to range: the last one is kept once.
    if (last && sameName(m, last, name, nameLen)) {
      offset = last->name;
    } else {
      offset = Buf_len(m->names);
      Buf_append(&m->names, name, nameLen);
    }
  }
  if (last && last->firstWord == firstWord) {  // the earlier range held no word
    *last = {firstWord, offset, nameLen, line};
    return;
  }
  *(VmSourceMap_Range *)Buf_push(&m->ranges, sizeof(VmSourceMap_Range)) = {firstWord, offset,
                                                                           nameLen, line};
}

bool VmSourceMap_find(const VmSourceMap *m, int32_t word, const char **name, int32_t *nameLen,
                      int32_t *line) {
  if (!m) return false;
  const VmSourceMap_Range *r = (const VmSourceMap_Range *)m->ranges;
  int32_t lo = 0, hi = Buf_len(m->ranges) / (int32_t)sizeof(VmSourceMap_Range);
  // The last range whose first word is at most word.
  while (lo < hi) {
    int32_t mid = lo + (hi - lo) / 2;
    if (r[mid].firstWord <= word) lo = mid + 1;
    else hi = mid;
  }
  if (lo == 0 || r[lo - 1].name < 0) return false;
  *name = m->names + r[lo - 1].name;
  *nameLen = r[lo - 1].nameLen;
  *line = r[lo - 1].line;
  return true;
}
