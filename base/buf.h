// Buf: a growable byte buffer held as one pointer to its data. The signed
// 32-bit capacity and length sit in a small header right before the data, so
// the same pointer serves as a zero-terminated string. Operations that may
// grow a buffer take the address of the variable and may move the data.
#pragma once
#include <cstdarg>
#include <cstdint>

typedef char *Buf;

struct BufHeader {
  int32_t capacity;
  int32_t length;
};

// The shared, never-written empty buffer; every Buf variable starts here.
extern Buf const Buf_empty;

// Read access to the header. Only the operations below change it.
inline const BufHeader *Buf_header(Buf b) { return (const BufHeader *)b - 1; }
inline int32_t Buf_len(Buf b) { return Buf_header(b)->length; }
inline int32_t Buf_cap(Buf b) { return Buf_header(b)->capacity; }
inline char *Buf_end(Buf b) { return b + Buf_len(b); }
inline bool Buf_isEmptyBuf(Buf b) { return b == Buf_empty; }

void Buf_reserve(Buf *b, int64_t n);
void Buf_reserveMore(Buf *b, int64_t n);
void Buf_setLen(Buf *b, int64_t n);
void Buf_addLen(Buf *b, int64_t d);
void Buf_zeroExtend(Buf *b, int64_t n);
void *Buf_push(Buf *b, int64_t n);
void Buf_append(Buf *b, const void *bytes, int64_t count);
void Buf_assign(Buf *b, const void *bytes, int64_t count);
void Buf_splice(Buf *b, int64_t pos, int64_t oldCount, const void *bytes,
                int64_t newCount);
void Buf_terminate(Buf *b);
// Lowers the length to n (0 <= n <= length; a larger n changes nothing).
// Unless the buffer is Buf_empty, a zero byte follows the new end whenever
// the storage has room for it, which it always has when the length went
// down. The storage is kept.
void Buf_truncate(Buf *b, int64_t n);
// Removes the first n bytes (all of them when n >= length); the rest moves
// to the front and, as after Buf_truncate, a zero byte follows it.
void Buf_dropFront(Buf *b, int64_t n);
// Shrinks the storage of an owned buffer to exactly length + 1 bytes and
// writes the zero byte after the end; Buf_empty stays as it is.
void Buf_shrinkToFit(Buf *b);
// Reserve, then commit: Buf_reserveTail makes room for n more bytes and
// returns the address of the first one; the caller writes up to n bytes
// there and Buf_commit(b, k) counts the first k of them as used (k at most
// the room reserved). Nothing else may grow the buffer in between.
char *Buf_reserveTail(Buf *b, int64_t n);
void Buf_commit(Buf *b, int64_t k);
int Buf_printf(Buf *b, const char *format, ...)
    __attribute__((format(printf, 2, 3)));
int Buf_vprintf(Buf *b, const char *format, va_list ap);
void Buf_free(Buf *b);
void Buf_free4(Buf *a, Buf *b, Buf *c, Buf *d);

// Pool: a Buf of (block, size) pairs whose blocks are released together.
struct PoolEntry {
  void *block;
  int32_t size;
};
void *Pool_alloc(Buf *pool, int64_t size);
void Pool_freeAll(Buf *pool);
