// The natives of opcode 61: printf, and the graph window's platform-neutral
// logic (openWin, setPix, flushWin, waitInf) on top of the backend of
// graph_win.h.
#include "vm/natives.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "base/alloc.h"
#include "base/text.h"
#include "vm/graph_win.h"
#include "vm/png_out.h"
#include "vm/vm.h"

// ---- printf

namespace {

// A width or precision beyond this is taken as this: it keeps one
// conversion from asking for gigabytes.
enum { PRINTF_FIELD_LIMIT = 1 << 20 };

int32_t clampField(int64_t v) { return v > PRINTF_FIELD_LIMIT ? PRINTF_FIELD_LIMIT : (int32_t)v; }

const char *readDigits(const char *p, int32_t *v) {
  int64_t n;
  p = Text_readDigits(p, p + std::strlen(p), 10, PRINTF_FIELD_LIMIT, &n);
  *v = (int32_t)n;
  return p;
}

// Truncation toward zero; NaN and every value whose truncation does not fit
// give -2147483648 (as the machine's conversion of a double to an integer).
int32_t truncated(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return (int32_t)v;
}

int32_t intOf(const VmValue &v) { return v.isDouble ? truncated(v.d) : v.i; }

// An infinity or a NaN, spelled the same on every platform: sign, then
// "inf" or "nan" (upper case for the upper-case conversions), padded with
// blanks to the width; precision and the 0 and # flags do not apply.
void formatNonFinite(Buf *out, double v, char conv, bool left, bool plus, bool space,
                     int32_t width) {
  char text[8];
  int n = 0;
  if (std::signbit(v)) text[n++] = '-';
  else if (plus) text[n++] = '+';
  else if (space) text[n++] = ' ';
  bool upper = conv >= 'A' && conv <= 'Z';
  const char *word = std::isnan(v) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
  std::memcpy(text + n, word, 3);
  n += 3;
  int32_t pad = width > n ? width - n : 0;
  if (!left) for (int32_t i = 0; i < pad; i++) Buf_append(out, " ", 1);
  Buf_append(out, text, n);
  if (left) for (int32_t i = 0; i < pad; i++) Buf_append(out, " ", 1);
}

}  // namespace

int32_t Vm_formatPrintf(const VmHost *host, Buf *out, const int32_t *values, int32_t count) {
  Buf typed = Buf_empty;
  for (int32_t i = 0; i < count; i++)
    *(VmValue *)Buf_push(&typed, sizeof(VmValue)) = VmValue{false, values[i], 0.0};
  int32_t n = Vm_formatPrintfValues(host, out, (const VmValue *)typed, count);
  Buf_free(&typed);
  return n;
}

// Each conversion is rebuilt as a format of its own and formatted with
// exactly one argument of the type the conversion expects, so nothing in
// the format text can make the library read arguments that are not there.
// Length modifiers other than h and hh are dropped: every integer value is
// a 32-bit word and every floating one a double.
int32_t Vm_formatPrintfValues(const VmHost *host, Buf *out, const VmValue *values, int32_t count) {
  int32_t start = Buf_len(*out);
  const char *p = count > 0 ? VmHost_wordText(host, intOf(values[0])) : nullptr;
  if (!p) return 0;
  int32_t next = 1;
  auto take = [&]() -> int32_t { return next < count ? intOf(values[next++]) : (next++, 0); };
  while (*p) {
    if (*p != '%') {
      const char *q = std::strchr(p, '%');
      int64_t n = q ? q - p : (int64_t)std::strlen(p);
      Buf_append(out, p, n);
      p += n;
      continue;
    }
    const char *conv = p++;
    if (*p == '%') {
      Buf_append(out, "%", 1);
      p++;
      continue;
    }
    char spec[48];
    int len = 0;
    spec[len++] = '%';
    bool seen[5] = {false, false, false, false, false};
    for (const char *f; *p && (f = std::strchr("-+ #0'", *p)); p++) {
      int k = (int)(f - "-+ #0'");
      if (k < 5 && !seen[k]) {
        seen[k] = true;
        spec[len++] = *p;
      }
    }
    int32_t width = -1, precision = -1;
    bool left = seen[0];
    if (*p == '*') {
      p++;
      int64_t w = take();
      if (w < 0) {
        if (!seen[0]) spec[len++] = '-';
        left = true;
        w = -w;
      }
      width = clampField(w);
    } else if (*p >= '0' && *p <= '9') {
      p = readDigits(p, &width);
    }
    if (*p == '.') {
      p++;
      if (*p == '*') {
        p++;
        int32_t v = take();
        precision = v < 0 ? -1 : clampField(v);
      } else {
        p = readDigits(p, &precision);
      }
    }
    const char *shortness = "";
    if (p[0] == 'h' && p[1] == 'h') shortness = "hh", p += 2;
    else if (p[0] == 'h') shortness = "h", p++;
    while (*p && std::strchr("lLjztq", *p)) p++;
    char c = *p;
    if (!c) {  // an unfinished conversion prints as written
      Buf_append(out, conv, -1);
      break;
    }
    p++;
    if (width >= 0) len += std::snprintf(spec + len, sizeof spec - len, "%d", (int)width);
    if (precision >= 0) len += std::snprintf(spec + len, sizeof spec - len, ".%d", (int)precision);
    switch (c) {
      case 'd': case 'i':
        std::snprintf(spec + len, sizeof spec - len, "%s%c", shortness, c);
        Buf_printf(out, spec, (int)take());
        break;
      case 'u': case 'o': case 'x': case 'X':
        std::snprintf(spec + len, sizeof spec - len, "%s%c", shortness, c);
        Buf_printf(out, spec, (unsigned)take());
        break;
      case 'c':
        std::snprintf(spec + len, sizeof spec - len, "c");
        Buf_printf(out, spec, (int)take());
        break;
      case 's': {
        const char *text = VmHost_wordText(host, take());
        std::snprintf(spec + len, sizeof spec - len, "s");
        Buf_printf(out, spec, text ? text : "(null)");
        break;
      }
      case 'n':  // never writes anywhere; its value is used up
        take();
        break;
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G':
        if (next < count && values[next].isDouble) {
          double v = values[next++].d;
          if (std::isfinite(v)) {
            std::snprintf(spec + len, sizeof spec - len, "%c", c);
            Buf_printf(out, spec, v);
          } else {
            formatNonFinite(out, v, c, left, seen[1], seen[2], width);
          }
          break;
        }
        Buf_append(out, conv, p - conv);  // no double to format: as written
        break;
      default:  // pointer conversions, and the rest, have no value here
        Buf_append(out, conv, p - conv);
        break;
    }
  }
  return Buf_len(*out) - start;
}

namespace {

// The text is made in a buffer of the call's own: nothing allocated
// outlives the call.
int32_t nativePrintf(const VmHost *host, const VmValue *values, int32_t count) {
  Buf text = Buf_empty;
  int32_t n = Vm_formatPrintfValues(host, &text, values, count);
  bool failed = n > 0 && std::fwrite(text, 1, (size_t)n, stdout) != (size_t)n;
  Buf_free(&text);
  return failed ? -1 : n;
}

// ---- Graph window

void putLe(uint8_t *p, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; i++) p[i] = (uint8_t)(v >> (8 * i));
}

void nativeOpenWin(VmHost *host, int32_t width, int32_t height) {
  if (host->window) return;  // one window per program
  if (width <= 0 || height <= 0 || (int64_t)width * height * 4 > INT32_MAX) return;
  GraphWin *w = (GraphWin *)malloc_(sizeof(GraphWin));
  std::memset(w, 0, sizeof *w);
  std::strcpy(w->name, "graph");
  w->width = width;
  w->height = height;
  w->pixels = (uint32_t *)malloc_((int64_t)width * height * 4);
  std::memset(w->pixels, 0, (size_t)width * height * 4);
  // Bitmap header: size 40, width, -height (top row first), 1 plane, 32
  // bits per pixel, no compression; the rest and the colour entry are 0.
  putLe(w->bitmapInfo, 40, 4);
  putLe(w->bitmapInfo + 4, (uint32_t)width, 4);
  putLe(w->bitmapInfo + 8, (uint32_t)-height, 4);
  putLe(w->bitmapInfo + 12, 1, 2);
  putLe(w->bitmapInfo + 14, 32, 2);
  host->window = w;
  host->windowHeld = GraphWin_start(w);
  std::this_thread::sleep_for(std::chrono::milliseconds(128));
}

void nativeSetPix(VmHost *host, int32_t x, int32_t y, int32_t colour) {
  GraphWin *w = host->window;
  if (!w || x < 0 || y < 0 || x >= w->width || y >= w->height) return;
  w->pixels[x + (int64_t)y * w->width] = (uint32_t)colour;
}

void flush(VmHost *host) {
  GraphWin *w = host->window;
  if (!w) return;
  GraphWin_repaint(w);
  if (!host->pngPath) return;
  host->pngFailed = !PngOut_write(host->pngPath, w->pixels, w->width, w->height);
  // A drawing loop may flush thousands of times: one message is enough.
  if (host->pngFailed && !host->pngReported) {
    host->pngReported = true;
    std::fflush(stdout);
    std::fprintf(stderr, "png: cannot write \"%s\"\n", host->pngPath);
  }
}

// A window that does not show (no display, or it went away) leaves nothing
// to wait for: the program ends with status 1 instead of hanging unseen.
void endIfNotShown(GraphWin *w) {
  if (GraphWin_shown(w) >= 0) return;
  std::fflush(stdout);
  std::fprintf(stderr, "vm: waitInf: no graph window (%s); png:FILE writes the picture to a file\n",
               w->failure ? w->failure : "it does not show");
  std::fflush(stderr);
  std::exit(1);
}

void nativeWaitInf(VmHost *host, bool bounded, int *fault) {
  std::fflush(stdout);
  std::fflush(stderr);
  GraphWin *w = host->window;
  if (w) {
    flush(host);
  } else if (host->pngPath) {
    std::fprintf(stderr, "png: no window was opened: nothing written to \"%s\"\n", host->pngPath);
    host->pngFailed = true;
  }
  if (bounded) {
    *fault = VM_FAULT_WAIT_INF;
    return;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  if (host->pngPath) std::exit(host->pngFailed ? 1 : 0);
  if (w) {
    // The window thread soon tells whether the window shows.
    while (GraphWin_shown(w) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    endIfNotShown(w);
  }
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    if (w) endIfNotShown(w);
  }
}

}  // namespace

int32_t Vm_callNative(VmHost *host, int index, const int32_t *values, int32_t count, bool bounded,
                      int *fault) {
  Buf typed = Buf_empty;
  for (int32_t i = 0; i < count; i++)
    *(VmValue *)Buf_push(&typed, sizeof(VmValue)) = VmValue{false, values[i], 0.0};
  int32_t r = Vm_callNativeValues(host, index, (const VmValue *)typed, count, bounded, fault);
  Buf_free(&typed);
  return r;
}

int32_t Vm_callNativeValues(VmHost *host, int index, const VmValue *values, int32_t count,
                            bool bounded, int *fault) {
  int32_t v[3];
  for (int i = 0; i < 3; i++) v[i] = i < count ? intOf(values[i]) : 0;
  switch (index) {
    case VM_PRINTF: return nativePrintf(host, values, count);
    case VM_OPEN_WIN: nativeOpenWin(host, v[0], v[1]); return 0;
    case VM_SET_PIX: nativeSetPix(host, v[0], v[1], v[2]); return 0;
    case VM_FLUSH_WIN: flush(host); return 0;
    case VM_WAIT_INF: nativeWaitInf(host, bounded, fault); return 0;
    default: return 0;
  }
}
