// The five natives a word program calls through opcode 61, the encoding of
// native words and text words, and the optional PNG copy of the graph
// window's picture.
#pragma once
#include <cstdint>

#include "base/buf.h"

// Words are 32 bits but host addresses may be wider, so neither a native
// nor a text is designated by its address. A native word is
// VM_NATIVE_BASE + its index in the order printf, openWin, setPix,
// flushWin, waitInf; a text word is VM_TEXT_BASE + the position of the text
// in a process-wide table, in the order the resolver met the literals. The
// same source therefore gives the same numbers on every run.
enum : int32_t {
  VM_TEXT_BASE = 0x10000000,
  VM_TEXT_LIMIT = 0x7F000000,  // texts beyond this many would reach the natives
  VM_NATIVE_BASE = 0x7F000000,
};
enum VmNative { VM_PRINTF, VM_OPEN_WIN, VM_SET_PIX, VM_FLUSH_WIN, VM_WAIT_INF, VM_NATIVE_COUNT };

// The native a word designates, or -1.
inline int Vm_nativeIndex(int32_t word) {
  uint32_t i = (uint32_t)word - (uint32_t)VM_NATIVE_BASE;
  return i < VM_NATIVE_COUNT ? (int)i : -1;
}
inline int32_t Vm_nativeWord(int index) { return VM_NATIVE_BASE + index; }

// Enters a zero-terminated text that stays valid as long as the caller
// keeps it, and returns its text word. The table grows in pool (the pool
// that holds the text, so that releasing it releases the table as well) or,
// without one, in blocks of its own.
int32_t Vm_textWord(const char *text, Buf *pool = nullptr);
// The text a word designates, or nullptr for any other word.
const char *Vm_wordText(int32_t word);
// Forgets every text: their words designate nothing from now on. Call it
// before releasing a pool given to Vm_textWord; it frees only the blocks
// taken without a pool.
void Vm_forgetTexts();

// Calls native `index` with the values that opcode 61 read; count is how
// many of them the call meant to pass (the rest read as 0). bounded: the
// run must not wait or end the process; waitInf then reports
// VM_FAULT_WAIT_INF through *fault instead.
int32_t Vm_callNative(int index, const int32_t *values, int32_t count, bool bounded, int *fault);

// Formats like the C library's printf: values[0] is the format's text
// word, the following count - 1 values feed its conversions and any
// conversion beyond them reads 0. Appends the text to *out and returns
// its length.
int32_t Vm_formatPrintf(Buf *out, const int32_t *values, int32_t count);

// With a path, flushWin and waitInf also write the picture there as a PNG
// image, and waitInf ends the program instead of waiting. Empty or nullptr:
// no image. The text must outlive the run.
void Vm_setPngPath(const char *path);
