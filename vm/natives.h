// The five natives a word program calls through opcode 61, the encoding of
// native words, and the optional PNG copy of the graph window's picture.
#pragma once
#include <cstdint>

#include "base/buf.h"
#include "vm/host.h"
#include "vm/native_names.h"

// A native word is VM_NATIVE_BASE + the native's index in VM_NATIVES
// (printf, openWin, setPix, flushWin, waitInf); text words are told in
// vm/host.h.
enum : int32_t { VM_NATIVE_BASE = 0x7F000000 };
static_assert((int32_t)VM_NATIVE_BASE >= (int32_t)VM_TEXT_LIMIT, "native and text words never meet");

// The native a word designates, or -1.
inline int Vm_nativeIndex(int32_t word) {
  uint32_t i = (uint32_t)word - (uint32_t)VM_NATIVE_BASE;
  return i < VM_NATIVE_COUNT ? (int)i : -1;
}
inline int32_t Vm_nativeWord(int index) { return VM_NATIVE_BASE + index; }

// A value passed to a native: an integer word, or a double (opcode 146
// passes either).
struct VmValue {
  bool isDouble;
  int32_t i;
  double d;
};

// Calls native `index` with the values that opcode 61 read; count is how
// many of them the call meant to pass (the rest read as 0). The natives
// use the host's texts, png: state and window. bounded: the run must not
// wait or end the process; waitInf then reports VM_FAULT_WAIT_INF through
// *fault instead.
int32_t Vm_callNative(VmHost *host, int index, const int32_t *values, int32_t count, bool bounded,
                      int *fault);

// The same with values that may be doubles. A native that takes integers
// reads a double as its truncation toward zero (NaN and values out of range
// as -2147483648).
int32_t Vm_callNativeValues(VmHost *host, int index, const VmValue *values, int32_t count,
                            bool bounded, int *fault);

// Formats like the C library's printf: values[0] is the format's text
// word, the following count - 1 values feed its conversions and any
// conversion beyond them reads 0. Appends the text to *out and returns
// its length.
int32_t Vm_formatPrintf(const VmHost *host, Buf *out, const int32_t *values, int32_t count);
// The same with values that may be doubles. The floating conversions (f F
// e E g G) take the next value when it is a double and format it as the C
// library does (infinities and NaNs as "inf", "-inf", "nan", "-nan", upper
// case for F E G); when the next value is an integer, or there is none, the
// conversion is copied as written and takes nothing, as every floating
// conversion does with Vm_formatPrintf. The other conversions read a double
// value as its truncation toward zero.
int32_t Vm_formatPrintfValues(const VmHost *host, Buf *out, const VmValue *values, int32_t count);
