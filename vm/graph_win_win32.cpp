// The graph window on Windows: a thread of its own registers a window class,
// creates a fixed-size window whose client area is exactly width x height,
// and runs the message loop; painting copies pixels with SetDIBitsToDevice.
#include <windows.h>

#include <cstring>

#include "vm/graph_win.h"

namespace {

// The style of the window: title bar, system menu and minimize button, so
// the user can neither resize it nor maximize it.
const DWORD graphWinStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// The window handle is written once by the window thread and read by the
// program's thread, so the hand-off goes through atomic accesses.
HWND GraphWin_handle(GraphWin *w) {
  return (HWND)__atomic_load_n(&w->windowHandle, __ATOMIC_ACQUIRE);
}

// Fills the 40-byte bitmap header (top row first through the negative
// height, 32 bits a pixel, no compression) and its zero colour entry, unless
// the record already holds one.
void GraphWin_fillBitmapInfo(GraphWin *w) {
  static_assert(sizeof(BITMAPINFOHEADER) == 40, "bitmap header layout");
  static_assert(sizeof(w->bitmapInfo) >= sizeof(BITMAPINFO), "room for the header");
  BITMAPINFOHEADER h;
  std::memcpy(&h, w->bitmapInfo, sizeof h);
  if (h.biSize == 40) return;
  std::memset(w->bitmapInfo, 0, sizeof w->bitmapInfo);
  std::memset(&h, 0, sizeof h);
  h.biSize = 40;
  h.biWidth = w->width;
  h.biHeight = -w->height;
  h.biPlanes = 1;
  h.biBitCount = 32;
  h.biCompression = BI_RGB;
  std::memcpy(w->bitmapInfo, &h, sizeof h);
}

// The window carries its record in its user data, set right after the
// window is made and before its first paint.
LRESULT CALLBACK GraphWin_windowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  GraphWin *w = (GraphWin *)GetWindowLongPtrA(hwnd, GWLP_USERDATA);
  switch (msg) {
    case WM_CLOSE:
      return 0;  // the graph window stays open until the process ends
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_PAINT:
      if (w && hwnd == GraphWin_handle(w)) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        SetDIBitsToDevice(dc, 0, 0, (DWORD)w->width, (DWORD)w->height, 0, 0, 0,
                          (UINT)w->height, w->pixels, (const BITMAPINFO *)w->bitmapInfo,
                          DIB_RGB_COLORS);
        EndPaint(hwnd, &ps);
        return 0;
      }
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

DWORD WINAPI GraphWin_thread(LPVOID arg) {
  GraphWin *w = (GraphWin *)arg;
  HINSTANCE inst = (HINSTANCE)w->instanceHandle;
  WNDCLASSEXA wc;
  std::memset(&wc, 0, sizeof wc);
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = GraphWin_windowProc;
  wc.hInstance = inst;
  wc.hIcon = (HICON)LoadImageA(nullptr, MAKEINTRESOURCEA(32512), IMAGE_ICON, 0, 0,
                               LR_SHARED | LR_DEFAULTSIZE);
  wc.hIconSm = wc.hIcon;
  wc.hCursor = (HCURSOR)LoadImageA(nullptr, MAKEINTRESOURCEA(32512), IMAGE_CURSOR, 0, 0,
                                   LR_SHARED | LR_DEFAULTSIZE);
  wc.hbrBackground = (HBRUSH)(INT_PTR)(COLOR_INACTIVEBORDER + 1);
  wc.lpszClassName = w->name;
  if (!RegisterClassExA(&wc)) {
    GraphWin_setShown(w, "cannot register the window class");
    return 1;
  }

  RECT r = {0, 0, w->width, w->height};
  AdjustWindowRect(&r, graphWinStyle, FALSE);
  HWND hwnd = CreateWindowExA(0, w->name, w->name, graphWinStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                              r.right - r.left, r.bottom - r.top, nullptr, nullptr, inst,
                              nullptr);
  if (!hwnd) {
    UnregisterClassA(w->name, inst);
    GraphWin_setShown(w, "cannot create the window");
    return 1;
  }
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, (LONG_PTR)w);
  __atomic_store_n(&w->windowHandle, (void *)hwnd, __ATOMIC_RELEASE);
  GraphWin_setShown(w, nullptr);
  ShowWindow(hwnd, SW_SHOW);
  UpdateWindow(hwnd);

  MSG m;
  for (;;) {
    BOOL got = GetMessageA(&m, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  UnregisterClassA(w->name, inst);
  GraphWin_setShown(w, "the window thread stopped");
  return 0;
}

}  // namespace

bool GraphWin_start(GraphWin *w) {
  if (!w->instanceHandle) w->instanceHandle = (void *)GetModuleHandleA(nullptr);
  GraphWin_fillBitmapInfo(w);
  HANDLE t = CreateThread(nullptr, 0, GraphWin_thread, w, 0, nullptr);
  if (!t) {
    GraphWin_setShown(w, "cannot start the window thread");
    return false;
  }
  CloseHandle(t);  // the thread runs on; its handle is not needed
  return true;
}

void GraphWin_repaint(GraphWin *w) {
  HWND hwnd = w ? GraphWin_handle(w) : nullptr;
  if (!hwnd) return;
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateWindow(hwnd);
}
