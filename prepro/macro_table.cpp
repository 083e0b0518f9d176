// Sorted tables of records keyed by (hash, length, bytes), with a hash index
// beside them. Lookups go through the index; the sorted array gives the
// order of the records and the insert position, found by bisection, where
// the first and the last record are probed first, so that appending keys in
// ascending order costs at most two comparisons.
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
  table->index = Buf_empty;
  table->heads = Buf_empty;
}

namespace {

inline int32_t slotCount(const MacroTable *table) {
  return Buf_len(table->index) / (int32_t)sizeof(MacroTable_Slot);
}

inline MacroTable_Slot *slots(const MacroTable *table) {
  return (MacroTable_Slot *)table->index;
}

// Where the key is in the index, or the empty slot where it would go.
int32_t probe(const MacroTable *table, const TableKey *key) {
  uint32_t mask = (uint32_t)slotCount(table) - 1;
  const MacroTable_Slot *s = slots(table);
  for (uint32_t i = (uint32_t)key->hash & mask;; i = (i + 1) & mask) {
    if (!s[i].record) return (int32_t)i;
    if (s[i].hash != key->hash) continue;
    const TableKey *k = (const TableKey *)s[i].record;
    if (k->len == key->len && (key->len == 0 || std::memcmp(k->name, key->name, (size_t)key->len) == 0))
      return (int32_t)i;
  }
}

void indexAdd(MacroTable *table, void *record) {
  const TableKey *key = (const TableKey *)record;
  MacroTable_Slot *s = &slots(table)[probe(table, key)];
  s->record = record;
  s->hash = key->hash;
}

// The index has a power of two of slots, at least INDEX_MIN_SLOTS and at
// least INDEX_SLOTS_PER_KEY for every key (so it is at most half full).
enum { INDEX_MIN_SLOTS = 64, INDEX_SLOTS_PER_KEY = 2 };

// Keeps the index large enough for count keys, rebuilding it from the
// items when it grows.
void indexGrow(MacroTable *table, int32_t count) {
  int64_t n = slotCount(table), need = INDEX_SLOTS_PER_KEY * (int64_t)count;
  if (n >= need && n > 0) return;
  if (n < INDEX_MIN_SLOTS) n = INDEX_MIN_SLOTS;
  while (n < need) n *= 2;
  Buf_setLen(&table->index, 0);
  Buf_zeroExtend(&table->index, n * (int64_t)sizeof(MacroTable_Slot));
  for (int32_t i = 0; i < MacroTable_count(table); i++)
    indexAdd(table, MacroTable_items(table)[i]);
}

// Empties a slot and moves up the records of the same run that can no
// longer be reached past the gap (deletion without tombstones).
void indexRemove(MacroTable *table, int32_t at) {
  uint32_t mask = (uint32_t)slotCount(table) - 1;
  MacroTable_Slot *s = slots(table);
  uint32_t gap = (uint32_t)at;
  s[gap].record = nullptr;
  for (uint32_t i = (gap + 1) & mask; s[i].record; i = (i + 1) & mask) {
    uint32_t home = (uint32_t)s[i].hash & mask;
    // The record stays when its home lies cyclically in (gap, i].
    bool stays = gap < i ? (home > gap && home <= i) : (home > gap || home <= i);
    if (stays) continue;
    s[gap] = s[i];
    s[i].record = nullptr;
    gap = i;
  }
}

// MacroTable_compare(key, record i), deciding by the hash array first.
inline int32_t compareAt(const MacroTable *table, const TableKey *key, int32_t i) {
  int32_t h = ((const int32_t *)table->hashes)[i];
  if (key->hash != h) return key->hash - h;
  return MacroTable_compare(key, ((TableKey *const *)table->items)[i]);
}

inline void setHash(TableKey *key) {
  key->hash = (int32_t)(hashFnv1a(key->name, key->len) & 0x7FFFFFFFu);
}

// Returns the position of the record equal to key, whose hash is set, or
// -1 with the insert position stored in *at.
int32_t locate(const MacroTable *table, const TableKey *key, int32_t *at) {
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

}  // namespace

void *MacroTable_find(MacroTable *table, TableKey *key) {
  setHash(key);
  if (Buf_len(table->index) == 0) return nullptr;
  return slots(table)[probe(table, key)].record;
}

void *MacroTable_findText(MacroTable *table, const char *bytes, int32_t len) {
  // The temporary key's hash is seen by nobody: a name the table cannot
  // hold is not hashed at all.
  if (!MacroTable_mayHold(table, bytes, len)) return nullptr;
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
  int32_t before = slotCount(table);
  indexGrow(table, MacroTable_count(table));
  if (slotCount(table) == before) indexAdd(table, record);
  const TableKey *key = (const TableKey *)record;
  if (Buf_len(table->heads) == 0) Buf_zeroExtend(&table->heads, 256 * sizeof(uint32_t));
  // The empty name is held under every first byte at length 0.
  uint32_t *heads = (uint32_t *)table->heads;
  if (key->len == 0)
    for (int b = 0; b < 256; b++) heads[b] |= 1;
  else
    heads[(uint8_t)key->name[0]] |= 1u << (key->len < 31 ? key->len : 31);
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
  indexRemove(table, probe(table, key));
  return record;
}

void MacroTable_free(MacroTable *table) {
  if (table->freeItem)
    for (int32_t i = MacroTable_count(table) - 1; i >= 0; i--)
      table->freeItem(MacroTable_items(table)[i]);
  Buf_free(&table->items);
  Buf_free(&table->hashes);
  Buf_free(&table->index);
  Buf_free(&table->heads);
  table->items = table->hashes = table->index = table->heads = Buf_empty;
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
