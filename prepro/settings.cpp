// The settings of preprocessing runs.
#include "prepro/settings.h"

#include <cstring>

void PreproSettings_init(PreproSettings *s, const LexTables *tables) {
  s->tables = tables;
  s->searchDirs = Buf_empty;
  s->fullRescan = false;
  s->cSource = false;
}

void PreproSettings_free(PreproSettings *s) {
  Buf_free(&s->searchDirs);
  s->searchDirs = Buf_empty;
}

void PreproSettings_addSearchDir(PreproSettings *s, const char *dir) {
  // The count takes in the terminating zero, which is what separates one folder from the next in
  // the list.
  Buf_append(&s->searchDirs, dir, (int64_t)std::strlen(dir) + 1);
}

const char *PreproSettings_nextSearchDir(const PreproSettings *s, const char *prev) {
  // Stepping past prev's zero lands on the next name, or on the end of the list after the last.
  const char *next = prev ? prev + std::strlen(prev) + 1 : s->searchDirs;
  return next < Buf_end(s->searchDirs) ? next : nullptr;
}
