// The VM's side of the outside world, in one record the driver owns: the
// texts that text words designate (and the pool holding their decoded
// copies), the png: word's state, and the graph window a program opened.
// The evaluator's record (VmCalc) and every run of the machine reach it; the
// machine itself keeps nothing between runs.
#pragma once
#include <cstdint>

#include "base/buf.h"

struct GraphWin;

// Words are 32 bits but host addresses may be wider, so a text is not
// designated by its address: a text word is VM_TEXT_BASE + the position of
// the text in its host's table, in the order the texts were entered. The
// same source therefore gives the same numbers on every run.
enum : int32_t {
  VM_TEXT_BASE = 0x10000000,
  VM_TEXT_LIMIT = 0x7F000000,  // texts beyond this many would reach the natives
};

struct VmHost {
  Buf stringPool;     // Pool of the decoded copies of string literals
  Buf stringScratch;  // where a literal is decoded before it is copied
  Buf texts;          // const char * of each text word, in order
  // png: with a path, flushWin and waitInf also write the picture there.
  const char *pngPath;
  bool pngFailed;    // the last write failed: waitInf exits 1
  bool pngReported;  // a failure was told once for this path
  // The record openWin made, absent until then. Once a window thread holds
  // it, it lasts as long as the process; otherwise the host releases it.
  GraphWin *window;
  bool windowHeld;
  // jit:0: proven programs run in the interpreter instead of as native code.
  bool interpretOnly;
};

void VmHost_init(VmHost *h);
// Releases everything the host holds, in the one right order: the texts
// are forgotten before the pool that holds them goes.
void VmHost_release(VmHost *h);

// Enters a zero-terminated text that stays valid as long as the caller
// keeps it, and returns its text word.
int32_t VmHost_textWord(VmHost *h, const char *text);
// The text a word designates, or nullptr for any other word.
const char *VmHost_wordText(const VmHost *h, int32_t word);
// Forgets every text (their words designate nothing from now on) and
// releases the pool's copies; the host stays usable.
void VmHost_forgetTexts(VmHost *h);

// With a path, flushWin and waitInf also write the picture there as a PNG
// image, and waitInf ends the program instead of waiting. Empty or nullptr:
// no image. The text must outlive the host's runs.
void VmHost_setPngPath(VmHost *h, const char *path);
