// What the rewrites of a line gave, kept for the next line with the same
// text. A line's rewrites depend on its text, on the macros, and, through
// defEnum(, __FILE__ and __LINE__, on the counters and on where the line
// stands; lines whose rewrites used none of the last three give the same
// result whenever the macros are the same. Texts made of instruction-macro
// calls, like the clang mode's, repeat the same lines many times.
//
// An entry holds the final text and the number of rewrites it took, so that
// a line met again spends the same part of its rewrite budget; the caller
// uses an entry only when the budget left covers it with a rewrite to
// spare, as the rewrites themselves would have. Every change of the macros
// empties the memo (the caller passes the macros' version).
#pragma once
#include <cstdint>

#include "base/buf.h"

struct LineMemo {
  Buf slots;  // LineMemo_Slot, a power of two of them, at most half used
  Buf store;  // the keys and results, one after another
  int32_t used;
  uint64_t version;  // of the macros the entries were made with
  // Lookups and hits since the last look at them: a text whose lines do not
  // repeat stops being looked up for a while (pause counts the lines).
  int32_t lookups, hits, pause;
};

struct LineMemo_Slot {
  uint32_t hash;
  int32_t key;       // offset in store; -1: an empty slot
  int32_t keyLen;
  int32_t resultLen;  // the result follows the key in store
  int32_t rewrites;
};

void LineMemo_init(LineMemo *m);
void LineMemo_free(LineMemo *m);
// Whether lookups are worth making now (the memo holds entries of this
// version of the macros and lines have been repeating); counts the line.
bool LineMemo_worthLooking(LineMemo *m, uint64_t version);
// The entry for the line text, or none.
const LineMemo_Slot *LineMemo_find(LineMemo *m, const char *text, int32_t len);
inline const char *LineMemo_result(const LineMemo *m, const LineMemo_Slot *e) {
  return m->store + e->key + e->keyLen;
}
// Keeps what the rewrites of a line gave (when the line is not too long).
void LineMemo_add(LineMemo *m, uint64_t version, const char *text, int32_t len,
                  const char *result, int32_t resultLen, int32_t rewrites);
