// The host record: its text table, its string pool and the release of
// everything it holds.
#include "vm/host.h"

#include <cstdlib>

#include "base/alloc.h"
#include "vm/graph_win.h"

void VmHost_init(VmHost *h) {
  h->stringPool = h->stringScratch = h->texts = Buf_empty;
  h->pngPath = nullptr;
  h->pngFailed = h->pngReported = false;
  h->window = nullptr;
  h->windowHeld = false;
  h->interpretOnly = false;
}

void VmHost_forgetTexts(VmHost *h) {
  Buf_free(&h->texts);
  h->texts = Buf_empty;
  Pool_freeAll(&h->stringPool);
}

void VmHost_release(VmHost *h) {
  VmHost_forgetTexts(h);
  Buf_free(&h->stringPool);
  Buf_free(&h->stringScratch);
  h->stringPool = h->stringScratch = Buf_empty;
  // A held window's pixels are still read by the window thread, whose image borrows them, so a
  // held record is dropped here without being freed.
  if (h->window && !h->windowHeld) {
    std::free(h->window->pixels);
    std::free(h->window);
  }
  h->window = nullptr;
  h->windowHeld = false;
}

int32_t VmHost_textWord(VmHost *h, const char *text) {
  int32_t count = Buf_len(h->texts) / (int32_t)sizeof(const char *);
  // Keeps every text word below VM_TEXT_LIMIT: the last one possible is 0x7EFFFFFF.
  if (count >= VM_TEXT_LIMIT - VM_TEXT_BASE) fatal("VmHost_textWord: too many string literals");
  *(const char **)Buf_push(&h->texts, sizeof(const char *)) = text;
  return VM_TEXT_BASE + count;
}

const char *VmHost_wordText(const VmHost *h, int32_t word) {
  // Unsigned subtraction wraps words below the base to huge positions, so the one comparison with
  // count rejects them too: word 5 gives 0xF0000005.
  uint32_t i = (uint32_t)word - (uint32_t)VM_TEXT_BASE;
  uint32_t count = (uint32_t)Buf_len(h->texts) / sizeof(const char *);
  return i < count ? ((const char *const *)h->texts)[i] : nullptr;
}

void VmHost_setPngPath(VmHost *h, const char *path) {
  h->pngPath = path && *path ? path : nullptr;
  // Failure flags belong to one path, so setting a path clears them.
  h->pngFailed = h->pngReported = false;
}
