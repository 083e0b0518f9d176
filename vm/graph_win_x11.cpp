// The graph window on X11. The window thread owns the display connection and
// makes every X call, so Xlib needs no thread support; the program's thread
// asks it to repaint through a pipe and waits, for a bounded time, until the
// picture has reached the server. Without a display, or when the server
// refuses the window, the thread ends, nothing is shown, and the record
// says why.
#include "vm/graph_win.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// X limits a window side to 16 bits; larger pictures get no window.
enum { GRAPHWIN_MAX_SIDE = 32767, GRAPHWIN_REPAINT_WAIT_MS = 1000 };

// The hand-off between the two threads. There is one window per process:
// a second record is given none. graphAsked counts repaint requests,
// graphServedCount the requests whose paint has reached the server;
// graphReady says the window exists, graphGone that the window thread has
// ended and serves nothing any more.
pthread_mutex_t graphLock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t graphServed;
uint64_t graphAsked, graphServedCount;
GraphWin *graphShown;  // the record whose window the thread shows
bool graphReady, graphGone;
int graphWake[2] = {-1, -1};  // repaint requests: read end, write end
int graphXError;              // last protocol error code, 0 for none
char graphNoDisplay[320];     // why no display could be opened
// The window thread's connection, image and graphics context. Kept here as
// well, so they stay reachable when the thread ends inside Xlib's I/O error
// handler and the program then exits.
Display *graphDisplay;
XImage *graphImage;
GC graphGc;

void GraphWin_setState(bool ready, bool gone, uint64_t served) {
  pthread_mutex_lock(&graphLock);
  graphReady = ready;
  graphGone = gone;
  if (served > graphServedCount) graphServedCount = served;
  pthread_cond_broadcast(&graphServed);
  pthread_mutex_unlock(&graphLock);
}

// Protocol errors (a refused window, for one) must not end the program as
// Xlib's default handler would; the thread checks the code after a sync.
int GraphWin_onXError(Display *, XErrorEvent *e) {
  graphXError = e->error_code ? e->error_code : -1;
  return 0;
}

// The server went away: the window is gone, the program goes on. Xlib would
// exit the process if this handler returned, so the window thread ends here;
// only that thread makes X calls, so it is the one that is in this handler.
int GraphWin_onIoError(Display *) {
  GraphWin_setShown(graphShown, "the display went away");
  GraphWin_setState(false, true, 0);
  pthread_exit(nullptr);
}

// The pixels are 0x00RRGGBB in the host's byte order: the visual must have
// exactly those masks and the server must store its pixels in 32 bits. Only
// depth 24 will do: in a 32-bit visual the top byte is alpha, and the top
// bytes of the pixels are not part of their colour.
bool GraphWin_findVisual(Display *dpy, XVisualInfo *vi) {
  if (!XMatchVisualInfo(dpy, DefaultScreen(dpy), 24, TrueColor, vi)) return false;
  if (vi->red_mask != 0xFF0000 || vi->green_mask != 0xFF00 || vi->blue_mask != 0xFF)
    return false;
  int count = 0;
  XPixmapFormatValues *formats = XListPixmapFormats(dpy, &count);
  bool fits = false;
  for (int i = 0; i < count; i++)
    if (formats[i].depth == 24 && formats[i].bits_per_pixel == 32) fits = true;
  if (formats) XFree(formats);
  return fits;
}

// A fixed-size top-level window: min and max size are the size itself, and
// the delete protocol is registered so that a window manager's close button
// sends a message (which the loop ignores) instead of killing the client.
Window GraphWin_create(Display *dpy, GraphWin *w, XVisualInfo *vi) {
  Window root = RootWindow(dpy, vi->screen);
  XSetWindowAttributes attrs;
  std::memset(&attrs, 0, sizeof attrs);
  attrs.colormap = XCreateColormap(dpy, root, vi->visual, AllocNone);
  attrs.background_pixel = 0;
  attrs.border_pixel = 0;
  attrs.event_mask = ExposureMask | StructureNotifyMask;
  Window win = XCreateWindow(dpy, root, 0, 0, (unsigned)w->width, (unsigned)w->height, 0,
                             vi->depth, InputOutput, vi->visual,
                             CWColormap | CWBackPixel | CWBorderPixel | CWEventMask, &attrs);
  char title[sizeof w->name];
  std::memcpy(title, w->name, sizeof title);
  title[sizeof title - 1] = 0;
  XStoreName(dpy, win, title);
  XClassHint cls = {title, title};
  XSetClassHint(dpy, win, &cls);
  XSizeHints *size = XAllocSizeHints();
  if (size) {
    size->flags = PSize | PMinSize | PMaxSize;
    size->width = size->min_width = size->max_width = w->width;
    size->height = size->min_height = size->max_height = w->height;
    XSetWMNormalHints(dpy, win, size);
    XFree(size);
  }
  Atom deleteWindow = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(dpy, win, &deleteWindow, 1);
  XMapWindow(dpy, win);
  return win;
}

void GraphWin_paint(Display *dpy, Window win, GC gc, XImage *img, int x, int y,
                           int width, int height) {
  if (x < 0) width += x, x = 0;
  if (y < 0) height += y, y = 0;
  if (width > img->width - x) width = img->width - x;
  if (height > img->height - y) height = img->height - y;
  if (width > 0 && height > 0)
    XPutImage(dpy, win, gc, img, x, y, x, y, (unsigned)width, (unsigned)height);
}

// Drains the wake pipe, paints the whole picture and reports every request
// seen so far as served once the server has it.
void GraphWin_serveRepaints(Display *dpy, Window win, GC gc, XImage *img) {
  char sink[64];
  while (read(graphWake[0], sink, sizeof sink) > 0) {
  }
  pthread_mutex_lock(&graphLock);
  uint64_t upTo = graphAsked;
  pthread_mutex_unlock(&graphLock);
  GraphWin_paint(dpy, win, gc, img, 0, 0, img->width, img->height);
  XSync(dpy, False);
  GraphWin_setState(true, false, upTo);
}

void GraphWin_loop(Display *dpy, Window win, GC gc, XImage *img) {
  pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {graphWake[0], POLLIN, 0}};
  for (;;) {
    while (XPending(dpy)) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type == Expose)
        GraphWin_paint(dpy, win, gc, img, e.xexpose.x, e.xexpose.y, e.xexpose.width,
                       e.xexpose.height);
      // ClientMessage (the window manager's delete request) and everything
      // else is ignored: the graph window cannot be closed.
    }
    if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if (fds[1].revents & POLLIN) GraphWin_serveRepaints(dpy, win, gc, img);
  }
}

void *GraphWin_thread(void *arg) {
  GraphWin *w = (GraphWin *)arg;
  Display *dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    const char *name = std::getenv("DISPLAY");
    if (name && *name)
      std::snprintf(graphNoDisplay, sizeof graphNoDisplay, "cannot open display \"%.256s\"", name);
    else
      std::snprintf(graphNoDisplay, sizeof graphNoDisplay, "DISPLAY is not set");
    GraphWin_setShown(w, graphNoDisplay);
    GraphWin_setState(false, true, 0);
    return nullptr;
  }
  XSetErrorHandler(GraphWin_onXError);
  XSetIOErrorHandler(GraphWin_onIoError);
  XVisualInfo vi;
  Window win = 0;
  XImage *img = nullptr;
  bool visual = GraphWin_findVisual(dpy, &vi);
  if (visual) {
    graphXError = 0;
    win = GraphWin_create(dpy, w, &vi);
    XSync(dpy, False);
    if (graphXError) win = 0;
  }
  if (win)
    img = XCreateImage(dpy, vi.visual, (unsigned)vi.depth, ZPixmap, 0, (char *)w->pixels,
                       (unsigned)w->width, (unsigned)w->height, 32, w->width * 4);
  if (!img || img->bits_per_pixel != 32) {
    // The record's pixels belong to the program; the image only borrowed them.
    if (img) {
      img->data = nullptr;
      XDestroyImage(img);
    }
    GraphWin_setShown(w, visual ? "the display refused the window"
                                : "the display has no 24-bit TrueColor visual");
    GraphWin_setState(false, true, 0);
    XCloseDisplay(dpy);
    return nullptr;
  }
  // The pixel words are in the host's order; Xlib swaps them for a server
  // of the other order.
  const uint32_t probe = 1;
  img->byte_order = *(const unsigned char *)&probe ? LSBFirst : MSBFirst;
  GC gc = XCreateGC(dpy, win, 0, nullptr);
  graphDisplay = dpy;
  graphImage = img;
  graphGc = gc;
  __atomic_store_n(&w->windowHandle, (void *)(uintptr_t)win, __ATOMIC_RELEASE);
  GraphWin_setShown(w, nullptr);
  GraphWin_setState(true, false, 0);
  GraphWin_loop(dpy, win, gc, img);
  GraphWin_setShown(w, "the window thread stopped");
  GraphWin_setState(false, true, 0);
  return nullptr;
}

}  // namespace

bool GraphWin_start(GraphWin *w) {
  if (!w) return false;
  if (!w->pixels || w->width <= 0 || w->height <= 0) {
    GraphWin_setShown(w, "the picture has no pixels");
    return false;
  }
  if (w->width > GRAPHWIN_MAX_SIDE || w->height > GRAPHWIN_MAX_SIDE) {
    GraphWin_setShown(w, "an X window has at most 32767 pixels a side");
    return false;
  }
  pthread_mutex_lock(&graphLock);
  bool again = graphShown != nullptr;
  if (!again) graphShown = w;
  pthread_mutex_unlock(&graphLock);
  if (again) {
    GraphWin_setShown(w, "a process shows one graph window");
    return false;
  }
  pthread_condattr_t ca;
  pthread_condattr_init(&ca);
  pthread_condattr_setclock(&ca, CLOCK_MONOTONIC);
  pthread_cond_init(&graphServed, &ca);
  pthread_condattr_destroy(&ca);
  // Both ends stay open for the life of the process, so a request written
  // after the thread has ended never raises SIGPIPE.
  if (pipe2(graphWake, O_CLOEXEC | O_NONBLOCK) != 0) {
    GraphWin_setShown(w, "cannot start the window thread");
    GraphWin_setState(false, true, 0);
    return true;  // graphShown keeps it
  }
  // The window thread takes no signals: they stay with the program's
  // thread, and a write to a dead server fails instead of raising SIGPIPE.
  sigset_t all, old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  if (pthread_create(&thread, &attr, GraphWin_thread, w) != 0) {
    GraphWin_setShown(w, "cannot start the window thread");
    GraphWin_setState(false, true, 0);
  }
  pthread_attr_destroy(&attr);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  // The record stays the shown one (graphShown) for the rest of the process.
  return true;
}

void GraphWin_repaint(GraphWin *w) {
  pthread_mutex_lock(&graphLock);
  if (!graphReady || graphGone || w != graphShown) {
    pthread_mutex_unlock(&graphLock);
    return;
  }
  uint64_t ticket = ++graphAsked;
  pthread_mutex_unlock(&graphLock);
  // A full pipe already holds a wake-up, so a failed write loses nothing.
  if (write(graphWake[1], "r", 1) < 0) {
  }
  timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += GRAPHWIN_REPAINT_WAIT_MS / 1000;
  pthread_mutex_lock(&graphLock);
  while (graphServedCount < ticket && !graphGone)
    if (pthread_cond_timedwait(&graphServed, &graphLock, &deadline) == ETIMEDOUT) break;
  pthread_mutex_unlock(&graphLock);
}
