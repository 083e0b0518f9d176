// Growable buffers and the block pool.
#include "base/buf.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/alloc.h"

namespace {
// Header and a zero byte: the empty buffer reads as "".
struct {
  // The header must sit directly before data, because Buf_len and Buf_cap read it just below the
  // data pointer. Capacity 0 sends the first request for room to the heap.
  BufHeader h;
  char data[8];
} emptyStorage = {{0, 0}, {0}};
}  // namespace

Buf const Buf_empty = emptyStorage.data;

namespace {

// The writable header of a buffer that owns storage.
BufHeader *header(Buf b) { return (BufHeader *)b - 1; }

// Sizes beyond what a signed 32-bit capacity holds are reported like any
// other allocation failure, with the size that was asked for.
[[noreturn]] void tooLarge(int64_t n) {
  fatal("malloc_: out of memory: sz=%d", (int)(n + (int64_t)sizeof(BufHeader)));
}

}  // namespace

// Doubles the capacity, starting from at least 8, until n fits, so repeated appends seldom move
// the data. An empty buffer asked for 20 bytes goes through 16 to 32.
void Buf_reserve(Buf *b, int64_t n) {
  int64_t cap = Buf_cap(*b);
  if (cap >= n) return;
  if (n > INT32_MAX - (int64_t)sizeof(BufHeader)) tooLarge(n);
  int64_t c = cap > 8 ? cap : 8;
  do c *= 2; while (c < n);
  // The last doubling can pass the limit although n itself was within it, so the clamped capacity
  // still holds n.
  if (c > INT32_MAX - (int64_t)sizeof(BufHeader)) c = INT32_MAX - sizeof(BufHeader);
  BufHeader *h;
  // The shared empty storage is static and can't go to realloc_, so the first growth takes a new
  // block and sets its length to 0.
  if (*b == Buf_empty) {
    h = (BufHeader *)malloc_(sizeof(BufHeader) + c);
    h->length = 0;
  } else {
    h = (BufHeader *)realloc_(header(*b), sizeof(BufHeader) + cap,
                              sizeof(BufHeader) + c);
  }
  h->capacity = (int32_t)c;
  *b = (char *)(h + 1);
}

void Buf_reserveMore(Buf *b, int64_t n) { Buf_reserve(b, (int64_t)Buf_len(*b) + n); }

// Bytes gained by a longer length are left uninitialised. Length 0 on Buf_empty allocates nothing,
// and the check keeps the shared header unwritten.
void Buf_setLen(Buf *b, int64_t n) {
  Buf_reserve(b, n);
  if (*b != Buf_empty) header(*b)->length = (int32_t)n;
}

void Buf_addLen(Buf *b, int64_t d) { Buf_setLen(b, (int64_t)Buf_len(*b) + d); }

void Buf_zeroExtend(Buf *b, int64_t n) {
  int32_t old = Buf_len(*b);
  if (n <= old) return;
  Buf_setLen(b, n);
  std::memset(*b + old, 0, (size_t)(n - old));
}

// The returned address holds only until the buffer grows again, and the n bytes there are for the
// caller to fill.
void *Buf_push(Buf *b, int64_t n) {
  int32_t old = Buf_len(*b);
  Buf_addLen(b, n);
  return *b + old;
}

void Buf_append(Buf *b, const void *bytes, int64_t count) {
  if (count < 0) count = (int64_t)std::strlen((const char *)bytes);
  // The extra byte is for the closing zero, which the length doesn't count. It also moves even an
  // empty append off Buf_empty, so the header can be written.
  Buf_reserveMore(b, count + 1);
  int32_t len = Buf_len(*b);
  if (count > 0 && bytes != *b + len) std::memcpy(*b + len, bytes, (size_t)count);
  header(*b)->length = (int32_t)(len + count);
  (*b)[len + count] = 0;
}

// Whatever *b held before is neither read nor released, so the variable need not be initialised.
// No zero byte is added.
void Buf_assign(Buf *b, const void *bytes, int64_t count) {
  if (count < 0) count = (int64_t)std::strlen((const char *)bytes);
  *b = Buf_empty;
  Buf_setLen(b, count);
  if (count > 0) std::memcpy(*b, bytes, (size_t)count);
}

void Buf_splice(Buf *b, int64_t pos, int64_t oldCount, const void *bytes,
                int64_t newCount) {
  // The tail is measured before the length changes. Replacing 2 bytes at position 3 of 10 with 5
  // new ones moves a tail of 5 from offset 5 to 8 and gives length 13.
  int64_t tail = (int64_t)Buf_len(*b) - (pos + oldCount);
  Buf_addLen(b, newCount - oldCount);
  if (newCount != oldCount && tail > 0)
    std::memmove(*b + pos + newCount, *b + pos + oldCount, (size_t)tail);
  if (newCount > 0 && bytes != *b + pos) std::memcpy(*b + pos, bytes, (size_t)newCount);
}

void Buf_terminate(Buf *b) {
  Buf_reserveMore(b, 1);
  (*b)[Buf_len(*b)] = 0;
}

void Buf_truncate(Buf *b, int64_t n) {
  if (*b == Buf_empty || n < 0 || n > Buf_len(*b)) return;
  header(*b)->length = (int32_t)n;
  if (n < Buf_cap(*b)) (*b)[n] = 0;
}

void Buf_dropFront(Buf *b, int64_t n) {
  int64_t len = Buf_len(*b);
  if (n <= 0) return;
  if (n > len) n = len;
  if (n < len) std::memmove(*b, *b + n, (size_t)(len - n));
  Buf_truncate(b, len - n);
}

void Buf_shrinkToFit(Buf *b) {
  if (*b == Buf_empty) return;
  int64_t len = Buf_len(*b);
  BufHeader *h = (BufHeader *)realloc_(header(*b), (int64_t)sizeof(BufHeader) + Buf_cap(*b),
                                       (int64_t)sizeof(BufHeader) + len + 1);
  h->capacity = (int32_t)(len + 1);
  *b = (char *)(h + 1);
  (*b)[len] = 0;
}

char *Buf_reserveTail(Buf *b, int64_t n) {
  Buf_reserveMore(b, n);
  return *b + Buf_len(*b);
}

void Buf_commit(Buf *b, int64_t k) {
  if (k <= 0 || *b == Buf_empty) return;
  int64_t len = (int64_t)Buf_len(*b) + k;
  // A k beyond the room can't push the length past the storage.
  if (len > Buf_cap(*b)) len = Buf_cap(*b);
  header(*b)->length = (int32_t)len;
}

int Buf_vprintf(Buf *b, const char *format, va_list ap) {
  va_list again;
  va_copy(again, ap);
  int64_t room = (int64_t)Buf_cap(*b) - Buf_len(*b);
  // The empty buffer has room 0, so nothing is ever written into it.
  int r = std::vsnprintf(room > 0 ? *b + Buf_len(*b) : nullptr, (size_t)room, format, ap);
  // r excludes the closing zero, so 20 characters need 21 bytes of room. The second pass reads the
  // copied list because the first one used up ap.
  if (r > 0 && r + 1 > room) {
    Buf_reserveMore(b, (int64_t)r + 1);
    room = (int64_t)Buf_cap(*b) - Buf_len(*b);
    r = std::vsnprintf(*b + Buf_len(*b), (size_t)room, format, again);
  }
  va_end(again);
  if (r <= 0) return r;
  header(*b)->length += r;
  return r;
}

int Buf_printf(Buf *b, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  int r = Buf_vprintf(b, format, ap);
  va_end(ap);
  return r;
}

// The variable keeps its old pointer and must be set anew before further use.
void Buf_free(Buf *b) {
  if (*b != Buf_empty) std::free(header(*b));
}

void Buf_free4(Buf *a, Buf *b, Buf *c, Buf *d) {
  if (a) Buf_free(a);
  if (b) Buf_free(b);
  if (c) Buf_free(c);
  if (d) Buf_free(d);
}

// Growing the pool moves only the list of entries, so blocks handed out earlier keep their
// addresses.
void *Pool_alloc(Buf *pool, int64_t size) {
  void *block = malloc_(size);
  PoolEntry *e = (PoolEntry *)Buf_push(pool, sizeof(PoolEntry));
  e->block = block;
  e->size = (int32_t)size;
  return block;
}

// Releases the newest block first and keeps the list's own storage, which Buf_free releases.
void Pool_freeAll(Buf *pool) {
  while (Buf_len(*pool) > 0) {
    int32_t last = Buf_len(*pool) - (int32_t)sizeof(PoolEntry);
    void *block = ((PoolEntry *)(*pool + last))->block;
    Buf_truncate(pool, last);
    std::free(block);
  }
}
