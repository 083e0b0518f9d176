// Drives the Win32 graph window backend directly, without the word program:
// opens a 160 x 120 window, checks its client size, that a close request
// leaves it open, and that a repaint shows the pixels (read back from the
// window), then prints where its client area lies on the screen and stays
// open so that a screenshot can be checked from outside.
// Usage: window_probe.exe [seconds to stay open, default 30]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vm/graph_win.h"

static int failures;

static void check(bool ok, const char *what) {
  std::printf("%s %s\n", ok ? "ok" : "FAIL", what);
  std::fflush(stdout);  // whole lines, for the script that reads them
  if (!ok) failures++;
}

// The window thread stores the handle once the window exists; wait for it
// a bounded time.
static HWND waitForWindow(GraphWin *w) {
  for (int i = 0; i < 200; i++) {
    HWND h = (HWND)__atomic_load_n(&w->windowHandle, __ATOMIC_ACQUIRE);
    if (h) return h;
    Sleep(50);
  }
  return nullptr;
}

// The pixel as the window shows it, in the record's 0x00RRGGBB layout.
static uint32_t shownPixel(HWND h, int x, int y) {
  HDC dc = GetDC(h);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(h, dc);
  return (uint32_t)GetRValue(c) << 16 | (uint32_t)GetGValue(c) << 8 | GetBValue(c);
}

int main(int argc, char **argv) {
  int stay = argc > 1 ? std::atoi(argv[1]) : 30;
  GraphWin *w = (GraphWin *)std::calloc(1, sizeof(GraphWin));
  std::strcpy(w->name, "graph");
  w->width = 160;
  w->height = 120;
  w->pixels = (uint32_t *)std::calloc((size_t)w->width * w->height, 4);
  GraphWin_start(w);
  HWND h = waitForWindow(w);
  check(h != nullptr, "window created");
  if (!h) return 1;

  RECT rc;
  GetClientRect(h, &rc);
  check(rc.right - rc.left == 160 && rc.bottom - rc.top == 120, "client area is 160 x 120");
  char title[64] = "";
  GetWindowTextA(h, title, sizeof title);
  check(std::strcmp(title, "graph") == 0, "title is graph");
  LONG style = GetWindowLongA(h, GWL_STYLE);
  check((style & WS_THICKFRAME) == 0 && (style & WS_MAXIMIZEBOX) == 0, "fixed size");

  SendMessageA(h, WM_CLOSE, 0, 0);
  PostMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0);
  Sleep(200);
  check(IsWindow(h) && IsWindowVisible(h), "a close request leaves the window open");

  w->pixels[0] = 0xFF0000;                       // red at (0, 0)
  w->pixels[10 + 5 * w->width] = 0x00FF00;       // green at (10, 5)
  w->pixels[159 + 119 * w->width] = 0xFF0000FF;    // blue at (159, 119), top byte ignored
  GraphWin_repaint(w);
  check(shownPixel(h, 0, 0) == 0xFF0000, "red pixel at (0, 0)");
  check(shownPixel(h, 10, 5) == 0x00FF00, "green pixel at (10, 5)");
  check(shownPixel(h, 159, 119) == 0x0000FF, "blue pixel at (159, 119)");
  check(shownPixel(h, 1, 0) == 0 && shownPixel(h, 30, 30) == 0, "black elsewhere");

  POINT origin = {0, 0};
  ClientToScreen(h, &origin);
  std::printf("client %ld %ld 160 120\n", (long)origin.x, (long)origin.y);
  std::printf(failures ? "probe failed\n" : "probe ready\n");
  std::fflush(stdout);
  for (int i = 0; i < stay * 10; i++) Sleep(100);
  return failures ? 1 : 0;
}
