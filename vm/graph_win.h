// The graph window: a record shared by the program's thread and the window
// thread, and the small interface every platform backend provides: X11
// (graph_win_x11.cpp), Win32 (graph_win_win32.cpp), or none at all
// (graph_win_headless.cpp: the pixels live in memory only).
#pragma once
#include <cstdint>

struct GraphWin {
  char name[256];            // window class name and title: "graph"
  int32_t width, height;     // client size in pixels
  uint32_t *pixels;          // width * height values, top row first, 0x00RRGGBB
  void *windowHandle;        // set by the window thread once the window exists
  void *instanceHandle;      // the program's module instance, where there is one
  uint8_t bitmapInfo[44];    // 40-byte bitmap header and one colour entry
  // Whether the window shows, written by the backend (atomically: the
  // window thread may write it): 0 not known yet, 1 shown, -1 it does not
  // show (any more), and then `failure` says why.
  int32_t shown;
  const char *failure;
};

// Backend. GraphWin_start starts the window thread for w and returns at
// once; the window may never appear (no display), which the program is not
// told. It returns true when a window thread now holds the record, which
// must then last as long as the process; false when none does (w->shown is
// then -1). GraphWin_repaint makes the window repaint its whole client area
// from pixels now, and does nothing without a window.
bool GraphWin_start(GraphWin *w);
void GraphWin_repaint(GraphWin *w);

// Records the outcome of a window: ok, or the reason it does not show.
inline void GraphWin_setShown(GraphWin *w, const char *failure) {
  if (failure) __atomic_store_n(&w->failure, failure, __ATOMIC_RELAXED);
  __atomic_store_n(&w->shown, failure ? -1 : 1, __ATOMIC_RELEASE);
}
inline int32_t GraphWin_shown(GraphWin *w) { return __atomic_load_n(&w->shown, __ATOMIC_ACQUIRE); }
