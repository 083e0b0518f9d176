// Sorted tables of records keyed by (hash, length, bytes). The first and the
// last record are probed before bisecting, so appending keys in ascending
// order and missing keys outside the range cost at most two comparisons.
#include "prepro/macro_table.h"

#include <cstdlib>
#include <cstring>

uint32_t hashFnv1a(const void *bytes, int32_t len) {
  const uint8_t *p = (const uint8_t *)bytes;
  uint32_t h = 0x811C9DC5u;
  for (int32_t i = 0; i < len; i++) h = (h ^ p[i]) * 0x01000193u;
  return h;
}

int32_t MacroTable_compare(const TableKey *a, const TableKey *b) {
  if (a->hash != b->hash) return a->hash - b->hash;
  if (a->len != b->len) return a->len - b->len;
  return a->len ? std::memcmp(a->name, b->name, (size_t)a->len) : 0;
}

void MacroTable_init(MacroTable *table, void (*freeItem)(void *)) {
  table->items = Buf_empty;
  table->freeItem = freeItem;
}

// Returns the position of the record equal to key, or -1 with the insert
// position stored in *at.
static int32_t locate(const MacroTable *table, TableKey *key, int32_t *at) {
  key->hash = (int32_t)(hashFnv1a(key->name, key->len) & 0x7FFFFFFFu);
  TableKey **items = (TableKey **)table->items;
  int32_t n = MacroTable_count(table);
  if (n == 0) return *at = 0, -1;
  int32_t c = MacroTable_compare(key, items[0]);
  if (c == 0) return 0;
  if (c < 0) return *at = 0, -1;
  if (n == 1) return *at = 1, -1;
  c = MacroTable_compare(key, items[n - 1]);
  if (c == 0) return n - 1;
  if (c > 0) return *at = n, -1;
  int32_t lo = 0, hi = n - 1, mid = hi / 2;
  if (mid == 0) return *at = hi, -1;
  for (;;) {
    c = MacroTable_compare(key, items[mid]);
    if (c == 0) return mid;
    if (c > 0) lo = mid;
    else hi = mid;
    mid = lo + (hi - lo) / 2;
    if (mid <= lo) return *at = hi, -1;
  }
}

void *MacroTable_find(MacroTable *table, TableKey *key) {
  int32_t at;
  int32_t i = locate(table, key, &at);
  return i < 0 ? nullptr : MacroTable_items(table)[i];
}

void *MacroTable_findText(MacroTable *table, const char *bytes, int32_t len) {
  TableKey key = {bytes, len, 0};
  return MacroTable_find(table, &key);
}

void *MacroTable_insert(MacroTable *table, void *record) {
  int32_t at;
  int32_t i = locate(table, (TableKey *)record, &at);
  if (i >= 0) return MacroTable_items(table)[i];
  Buf_splice(&table->items, (int64_t)at * (int64_t)sizeof(void *), 0, &record, sizeof(void *));
  return nullptr;
}

void *MacroTable_remove(MacroTable *table, TableKey *key) {
  int32_t at;
  int32_t i = locate(table, key, &at);
  if (i < 0) return nullptr;
  void *record = MacroTable_items(table)[i];
  Buf_splice(&table->items, (int64_t)i * (int64_t)sizeof(void *), sizeof(void *), nullptr, 0);
  return record;
}

void MacroTable_free(MacroTable *table) {
  if (table->freeItem)
    for (int32_t i = MacroTable_count(table) - 1; i >= 0; i--)
      table->freeItem(MacroTable_items(table)[i]);
  Buf_free(&table->items);
  table->items = Buf_empty;
}

void Macro_free(void *record) {
  Macro *m = (Macro *)record;
  for (int32_t s = Macro_slotCount(m) - 1; s >= 0; s--) {
    Buf *slot = &Macro_slots(m)[s];
    for (int32_t d = MacroDef_count(*slot) - 1; d >= 0; d--) {
      MacroDef *def = &MacroDef_items(*slot)[d];
      Buf_free(&def->patterns);
      Buf_free(&def->body);
    }
    Buf_free(slot);
  }
  std::free((void *)m->key.name);
  Buf_free(&m->defs);
  std::free(m);
}

void Pattern_free(void *record) {
  Pattern *p = (Pattern *)record;
  Buf *alts = (Buf *)p->alts;
  int32_t n = Buf_len(p->alts) / (int32_t)sizeof(Buf);
  for (int32_t i = 0; i < n; i++) Buf_free(&alts[i]);
  std::free((void *)p->key.name);
  Buf_free(&p->alts);
  std::free(p);
}
