// The graph window: a record shared by the program's thread and the window
// thread, and the small interface every platform backend provides
// (graph_win_headless.cpp keeps the pixels in memory with no window).
#pragma once
#include <cstdint>

struct GraphWin {
  char name[256];            // window class name and title: "graph"
  int32_t width, height;     // client size in pixels
  uint32_t *pixels;          // width * height values, top row first, 0x00RRGGBB
  void *windowHandle;        // set by the window thread once the window exists
  void *instanceHandle;      // the program's module instance, where there is one
  uint8_t bitmapInfo[44];    // 40-byte bitmap header and one colour entry
};

// The record openWin made; absent until then.
extern GraphWin *currentGraphWin;

// Backend. GraphWin_start starts the window thread for w and returns at
// once; the window may never appear (no display), which the program is not
// told. GraphWin_repaint makes the window repaint its whole client area from
// pixels now, and does nothing without a window.
void GraphWin_start(GraphWin *w);
void GraphWin_repaint(GraphWin *w);
