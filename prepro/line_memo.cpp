// The memo of line results: an open-addressing table over one store of
// bytes, emptied whole when the macros change or the store is full.
#include "prepro/line_memo.h"

#include <cstring>

#include "base/text.h"

namespace {

// Lines longer than this are not kept, and the memo is emptied when it
// would hold more than MEMO_ENTRIES entries or MEMO_STORE bytes of text,
// which bounds what it adds to a run's memory to a few MiB.
enum { MEMO_MAX_LINE = 4096, MEMO_ENTRIES = 1 << 16, MEMO_STORE = 4 << 20 };
// After every MEMO_WINDOW lookups, fewer than one hit in MEMO_MIN_RATE
// pauses the lookups for MEMO_PAUSE lines.
enum { MEMO_WINDOW = 4096, MEMO_MIN_RATE = 16, MEMO_PAUSE = 1 << 16 };

inline int32_t slotCount(const LineMemo *m) {
  return Buf_len(m->slots) / (int32_t)sizeof(LineMemo_Slot);
}
inline LineMemo_Slot *slots(const LineMemo *m) { return (LineMemo_Slot *)m->slots; }

void clear(LineMemo *m) {
  for (int32_t i = 0; i < slotCount(m); i++) slots(m)[i].key = -1;
  Buf_truncate(&m->store, 0);
  m->used = 0;
}

// The slot of the text, or the empty slot where it would go.
LineMemo_Slot *probe(const LineMemo *m, uint32_t hash, const char *text, int32_t len) {
  uint32_t mask = (uint32_t)slotCount(m) - 1;
  for (uint32_t i = hash & mask;; i = (i + 1) & mask) {
    LineMemo_Slot *s = &slots(m)[i];
    if (s->key < 0) return s;
    if (s->hash == hash && s->keyLen == len && std::memcmp(m->store + s->key, text, (size_t)len) == 0)
      return s;
  }
}

void grow(LineMemo *m) {
  int32_t n = slotCount(m) ? slotCount(m) * 2 : 1024;
  Buf old = m->slots;
  int32_t oldCount = slotCount(m);
  m->slots = Buf_empty;
  Buf_setLen(&m->slots, (int64_t)n * (int64_t)sizeof(LineMemo_Slot));
  for (int32_t i = 0; i < n; i++) slots(m)[i].key = -1;
  for (int32_t i = 0; i < oldCount; i++) {
    const LineMemo_Slot &e = ((const LineMemo_Slot *)old)[i];
    if (e.key >= 0) *probe(m, e.hash, m->store + e.key, e.keyLen) = e;
  }
  Buf_free(&old);
}

}  // namespace

void LineMemo_init(LineMemo *m) {
  m->slots = m->store = Buf_empty;
  m->used = 0;
  m->version = 0;
  m->lookups = m->hits = m->pause = 0;
}

void LineMemo_free(LineMemo *m) {
  Buf_free(&m->slots);
  Buf_free(&m->store);
  LineMemo_init(m);
}

bool LineMemo_worthLooking(LineMemo *m, uint64_t version) {
  if (m->version != version) {
    clear(m);
    m->version = version;
  }
  if (m->used == 0) return false;
  if (m->pause > 0) {
    m->pause--;
    return false;
  }
  if (m->lookups >= MEMO_WINDOW) {
    if (m->hits * MEMO_MIN_RATE < m->lookups) m->pause = MEMO_PAUSE;
    m->lookups = m->hits = 0;
    if (m->pause) return false;
  }
  return true;
}

const LineMemo_Slot *LineMemo_find(LineMemo *m, const char *text, int32_t len) {
  m->lookups++;
  const LineMemo_Slot *s = probe(m, hashFnv1a(text, len), text, len);
  if (s->key < 0) return nullptr;
  m->hits++;
  return s;
}

void LineMemo_add(LineMemo *m, uint64_t version, const char *text, int32_t len,
                  const char *result, int32_t resultLen, int32_t rewrites) {
  if (len > MEMO_MAX_LINE || resultLen > MEMO_MAX_LINE) return;
  if (m->version != version) {
    clear(m);
    m->version = version;
  }
  if (Buf_len(m->store) + len + resultLen > MEMO_STORE || m->used >= MEMO_ENTRIES) clear(m);
  if (2 * (m->used + 1) > slotCount(m)) grow(m);
  uint32_t hash = hashFnv1a(text, len);
  LineMemo_Slot *s = probe(m, hash, text, len);
  if (s->key >= 0) return;
  s->hash = hash;
  s->key = Buf_len(m->store);
  s->keyLen = len;
  s->resultLen = resultLen;
  s->rewrites = rewrites;
  Buf_append(&m->store, text, len);
  Buf_append(&m->store, result, resultLen);
  m->used++;
}
