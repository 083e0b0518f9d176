// The fuzz build's malloc_, realloc_ and fatal. They behave as the
// program's own, except that inside Fuzz_run a fatal returns to Fuzz_run
// instead of ending the process, so that inputs the program is meant to
// refuse with status 1 do not stop the fuzzer. The blocks the abandoned run
// still holds are then released, so leak checking stays meaningful.
#include <sanitizer/allocator_interface.h>
#include <setjmp.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/alloc.h"
#include "fuzz_support.h"

int64_t fuzzFatalCount;
char fuzzFatalMessage[256];
bool fuzzOverLimit;

namespace {

// Open-addressing set of live blocks of the current run. A slot belongs to
// the run when its generation is the current one, so starting a run clears
// the set without touching the slots.
enum { SLOTS = 1 << 18 };
struct Slot {
  void *p;  // nullptr: removed
  uint32_t gen;
};
Slot slots[SLOTS];
uint32_t gen = 1;
int64_t used;
bool tracking, overflow;
jmp_buf *fatalJump;

size_t slotOf(void *p) { return ((uintptr_t)p >> 4) * 0x9E3779B97F4A7C15ull >> (64 - 18); }

void track(void *p) {
  if (!tracking) return;
  if (used >= SLOTS / 2) {
    overflow = true;
    return;
  }
  size_t i = slotOf(p);
  while (slots[i].gen == gen && slots[i].p) i = (i + 1) & (SLOTS - 1);
  if (slots[i].gen != gen) used++;
  slots[i].p = p;
  slots[i].gen = gen;
}

void untrack(const volatile void *p) {
  if (!tracking) return;
  for (size_t i = slotOf((void *)p); slots[i].gen == gen; i = (i + 1) & (SLOTS - 1))
    if (slots[i].p == p) {
      slots[i].p = nullptr;
      return;
    }
}

void mallocHook(const volatile void *, size_t) {}
void freeHook(const volatile void *p) { untrack(p); }

// Inside a run, a single block above this size (4 MiB) counts as memory
// exhaustion. The fuzzer's inputs are a few kilobytes; a run that needs such
// a block is a blow-up (a line doubled up to the preprocessor's bound, a
// huge window), which the program meets with fatal as it would meet a full
// memory, and this keeps such runs from taking seconds each. Reading a file
// reserves 1 MiB at a time, so the bound leaves room for the headers.
const int64_t kRunBlockLimit = 4 << 20;

// Only the fuzz build has this bound, and two ways of doing the same work
// may well grow their buffers differently (one doubles a line's buffer past
// it, the other makes a fresh one of the exact size), so a run that meets
// it is marked: it says nothing about the program.
[[noreturn]] void overLimit(const char *who, int64_t sz) {
  fuzzOverLimit = true;
  fatal("%s: out of memory: sz=%d", who, (int)sz);
}

}  // namespace

void *malloc_(int64_t sz) {
  if (fatalJump && sz > kRunBlockLimit) overLimit("malloc_", sz);
  void *p = sz >= 0 && sz <= INT32_MAX ? std::malloc(sz ? (size_t)sz : 1) : nullptr;
  if (!p) fatal("malloc_: out of memory: sz=%d", (int)sz);
  track(p);
  return p;
}

void *realloc_(void *block, int64_t sz0, int64_t sz1) {
  (void)sz0;
  if (fatalJump && sz1 > kRunBlockLimit) overLimit("realloc_", sz1);
  void *p = sz1 >= 0 && sz1 <= INT32_MAX ? std::realloc(block, sz1 ? (size_t)sz1 : 1) : nullptr;
  if (!p) fatal("realloc_: out of memory: sz1=%d", (int)sz1);
  // The allocator's free hook does not see the block that realloc retires.
  untrack(block);
  track(p);
  return p;
}

void fatal(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  if (fatalJump) {
    std::vsnprintf(fuzzFatalMessage, sizeof fuzzFatalMessage, format, ap);
    va_end(ap);
    fuzzFatalCount++;
    longjmp(*fatalJump, 1);
  }
  std::fflush(stdout);
  std::vfprintf(stderr, format, ap);
  va_end(ap);
  std::fputc('\n', stderr);
  std::exit(1);
}

int Fuzz_run(void (*body)(void *), void *data) {
  static bool hooked;
  if (!hooked) {
    // Both hooks are needed for the allocator to accept them.
    hooked = __sanitizer_install_malloc_and_free_hooks(mallocHook, freeHook) != 0;
    if (!hooked) {
      std::fprintf(stderr, "fuzz: cannot install the free hook\n");
      std::abort();
    }
  }
  gen++;
  used = 0;
  fuzzOverLimit = false;
  overflow = false;
  tracking = true;
  jmp_buf jump;
  int abandoned = 0;
  if (setjmp(jump) == 0) {
    fatalJump = &jump;
    body(data);
  } else {
    abandoned = 1;
    tracking = false;
    for (size_t i = 0; i < SLOTS; i++)
      if (slots[i].gen == gen && slots[i].p) std::free(slots[i].p);
    if (overflow) std::fprintf(stderr, "fuzz: too many live blocks to release after fatal\n");
  }
  fatalJump = nullptr;
  tracking = false;
  return abandoned;
}

Buf Fuzz_exactBuf(const uint8_t *data, size_t size) {
  BufHeader *h = (BufHeader *)malloc_((int64_t)(sizeof(BufHeader) + (size ? size : 1)));
  h->capacity = (int32_t)size;
  h->length = (int32_t)size;
  Buf b = (char *)(h + 1);
  if (size) std::memcpy(b, data, size);
  else b[0] = 0;
  return b;
}

static char isolatedDir[] = "/tmp/orka-fuzz-XXXXXX";
static void removeIsolatedDir() { rmdir(isolatedDir); }

void Fuzz_isolate(bool quietStdout) {
  if (!mkdtemp(isolatedDir) || chdir(isolatedDir) != 0) {
    std::perror("fuzz: temporary folder");
    std::exit(2);
  }
  std::atexit(removeIsolatedDir);
  if (quietStdout && !std::freopen("/dev/null", "w", stdout)) std::exit(2);
  // Give the standard streams their buffers before any run is tracked.
  std::fputs("", stdout);
  std::fflush(stdout);
}
