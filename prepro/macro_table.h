// The preprocessor's lookup table: a sorted array of record pointers,
// searched by bisection and ordered by a 31-bit FNV-1a hash, then by key
// length, then by the key bytes. It holds macros, interned argument
// patterns and, briefly, the parameter names of a definition.
#pragma once
#include <cstdint>

#include "base/buf.h"
#include "base/text.h"

// The leading fields of every record kept in a MacroTable.
struct TableKey {
  const char *name;  // key bytes, not zero-terminated
  int32_t len;
  int32_t hash;      // set by every table operation from name and len
};

struct MacroTable {
  Buf items;                    // record pointers in ascending key order
  void (*freeItem)(void *item); // releases one record, or none
  // The records' hashes in the same order, so that a bisection reads one
  // dense array and touches a record only when the hashes are equal.
  Buf hashes;
  // Open-addressing hash index over the same records (MacroTable_Slot,
  // a power of two of them, at most half used), so that a lookup costs one
  // probe or two whatever the size of the table; the sorted items are kept
  // for insert positions and for every walk over the table.
  Buf index;
  // For each first byte of a name, one bit per name length (names of 31
  // bytes and more share the last bit), set for every name inserted and
  // kept when names are removed: most words of a text are no macro, and a
  // clear bit tells so before the word is hashed. Empty before the first
  // insert.
  Buf heads;
};

// One definition of a macro: its argument patterns (typed definitions
// only, not owned) and its body with parameter markers.
struct MacroDef {
  Buf patterns;  // Pattern pointers, one per parameter
  Buf body;
};

struct Macro {
  TableKey key;
  // Slot 0: definitions without parentheses; slot k + 1: definitions with
  // k parameters. Each slot is a Buf of MacroDef by value, newest last.
  Buf defs;
};

struct Pattern {
  TableKey key;  // the pattern text as written, brackets included
  Buf alts;      // Buf of accepted prefixes, one Buf each
};

struct MacroTable_Slot {
  void *record;  // none: an empty slot
  int32_t hash;
};

int32_t MacroTable_compare(const TableKey *a, const TableKey *b);
void MacroTable_init(MacroTable *table, void (*freeItem)(void *));
void *MacroTable_find(MacroTable *table, TableKey *key);
void *MacroTable_findText(MacroTable *table, const char *bytes, int32_t len);
// False when no name of the table has the first byte and the length of
// bytes (true says nothing).
inline bool MacroTable_mayHold(const MacroTable *table, const char *bytes, int32_t len) {
  if (Buf_len(table->heads) == 0 || len <= 0) return Buf_len(table->heads) > 0;
  uint32_t bits = ((const uint32_t *)table->heads)[(uint8_t)bytes[0]];
  return (bits >> (len < 31 ? len : 31)) & 1;
}
void *MacroTable_insert(MacroTable *table, void *record);
void *MacroTable_remove(MacroTable *table, TableKey *key);
void MacroTable_free(MacroTable *table);
inline int32_t MacroTable_count(const MacroTable *t) {
  return Buf_len(t->items) / (int32_t)sizeof(void *);
}
inline void **MacroTable_items(const MacroTable *t) { return (void **)t->items; }

// Slot access of a macro's definition lists.
inline int32_t Macro_slotCount(const Macro *m) { return Buf_len(m->defs) / (int32_t)sizeof(Buf); }
inline Buf *Macro_slots(const Macro *m) { return (Buf *)m->defs; }
inline int32_t MacroDef_count(Buf slot) { return Buf_len(slot) / (int32_t)sizeof(MacroDef); }
inline MacroDef *MacroDef_items(Buf slot) { return (MacroDef *)slot; }

void Macro_free(void *macro);
void Pattern_free(void *pattern);
