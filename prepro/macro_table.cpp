// Sorted tables of records keyed by (hash, length, bytes). The first and the
// last record are probed before bisecting, so appending keys in ascending
// order and missing keys outside the range cost at most two comparisons.
#include "prepro/macro_table.h"

#include <cstdlib>
#include <cstring>

int32_t MacroTable_compare(const TableKey *a, const TableKey *b) {
  if (a->hash != b->hash) return a->hash - b->hash;
  if (a->len != b->len) return a->len - b->len;
  return a->len ? std::memcmp(a->name, b->name, (size_t)a->len) : 0;
}

void MacroTable_init(MacroTable *table, void (*freeItem)(void *)) {
  table->items = Buf_empty;
  table->freeItem = freeItem;
  table->hashes = Buf_empty;
  table->filter = Buf_empty;
}

static inline int32_t filterBits(const MacroTable *table) { return Buf_len(table->filter) * 8; }

static inline bool filterHas(const MacroTable *table, int32_t hash) {
  uint32_t bit = (uint32_t)hash & (uint32_t)(filterBits(table) - 1);
  return (((const uint8_t *)table->filter)[bit >> 3] >> (bit & 7)) & 1;
}

static inline void filterSet(MacroTable *table, int32_t hash) {
  uint32_t bit = (uint32_t)hash & (uint32_t)(filterBits(table) - 1);
  ((uint8_t *)table->filter)[bit >> 3] |= (uint8_t)(1u << (bit & 7));
}

// Keeps at least 8 filter bits per key, rebuilding from the hash array.
static void filterGrow(MacroTable *table, int32_t count) {
  int64_t bits = filterBits(table);
  if (bits >= 8 * (int64_t)count && bits > 0) return;
  if (bits < 512) bits = 512;
  while (bits < 8 * (int64_t)count) bits *= 2;
  Buf_setLen(&table->filter, 0);
  Buf_zeroExtend(&table->filter, bits / 8);
  for (int32_t i = 0; i < MacroTable_count(table); i++)
    filterSet(table, ((const int32_t *)table->hashes)[i]);
}

// MacroTable_compare(key, record i), deciding by the hash array first.
static inline int32_t compareAt(const MacroTable *table, const TableKey *key, int32_t i) {
  int32_t h = ((const int32_t *)table->hashes)[i];
  if (key->hash != h) return key->hash - h;
  return MacroTable_compare(key, ((TableKey *const *)table->items)[i]);
}

static inline void setHash(TableKey *key) {
  key->hash = (int32_t)(hashFnv1a(key->name, key->len) & 0x7FFFFFFFu);
}

// Returns the position of the record equal to key, whose hash is set, or
// -1 with the insert position stored in *at.
static int32_t locate(const MacroTable *table, const TableKey *key, int32_t *at) {
  int32_t n = MacroTable_count(table);
  if (n == 0) return *at = 0, -1;
  int32_t c = compareAt(table, key, 0);
  if (c == 0) return 0;
  if (c < 0) return *at = 0, -1;
  if (n == 1) return *at = 1, -1;
  c = compareAt(table, key, n - 1);
  if (c == 0) return n - 1;
  if (c > 0) return *at = n, -1;
  int32_t lo = 0, hi = n - 1, mid = hi / 2;
  if (mid == 0) return *at = hi, -1;
  for (;;) {
    c = compareAt(table, key, mid);
    if (c == 0) return mid;
    if (c > 0) lo = mid;
    else hi = mid;
    mid = lo + (hi - lo) / 2;
    if (mid <= lo) return *at = hi, -1;
  }
}

void *MacroTable_find(MacroTable *table, TableKey *key) {
  setHash(key);
  if (Buf_len(table->filter) > 0 && !filterHas(table, key->hash)) return nullptr;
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
  setHash((TableKey *)record);
  int32_t i = locate(table, (TableKey *)record, &at);
  if (i >= 0) return MacroTable_items(table)[i];
  Buf_splice(&table->items, (int64_t)at * (int64_t)sizeof(void *), 0, &record, sizeof(void *));
  int32_t hash = ((TableKey *)record)->hash;
  Buf_splice(&table->hashes, (int64_t)at * 4, 0, &hash, 4);
  filterGrow(table, MacroTable_count(table));
  filterSet(table, hash);
  return nullptr;
}

void *MacroTable_remove(MacroTable *table, TableKey *key) {
  int32_t at;
  setHash(key);
  int32_t i = locate(table, key, &at);
  if (i < 0) return nullptr;
  void *record = MacroTable_items(table)[i];
  Buf_splice(&table->items, (int64_t)i * (int64_t)sizeof(void *), sizeof(void *), nullptr, 0);
  Buf_splice(&table->hashes, (int64_t)i * 4, 4, nullptr, 0);
  return record;
}

void MacroTable_free(MacroTable *table) {
  if (table->freeItem)
    for (int32_t i = MacroTable_count(table) - 1; i >= 0; i--)
      table->freeItem(MacroTable_items(table)[i]);
  Buf_free(&table->items);
  Buf_free(&table->hashes);
  Buf_free(&table->filter);
  table->items = table->hashes = table->filter = Buf_empty;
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
