/* Sends the graph window what a window manager sends when the user clicks
 * its close button (a WM_DELETE_WINDOW request), for the Windows check
 * under Wine. Usage: x_close TITLE. Exit status 0 once the request is sent,
 * 1 when no top-level window has that title, 2 without a display. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <string.h>

static Window findWindow(Display *dpy, const char *title) {
  Window root, parent, *kids = NULL, found = 0;
  unsigned n = 0;
  if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &kids, &n)) return 0;
  for (unsigned i = 0; i < n && !found; i++) {
    char *name = NULL;
    if (XFetchName(dpy, kids[i], &name) && name) {
      if (strcmp(name, title) == 0) found = kids[i];
      XFree(name);
    }
  }
  if (kids) XFree(kids);
  return found;
}

int main(int argc, char **argv) {
  const char *title = argc > 1 ? argv[1] : "graph";
  Display *dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "x_close: cannot open the display\n");
    return 2;
  }
  Window win = findWindow(dpy, title);
  if (!win) {
    fprintf(stderr, "x_close: no window titled %s\n", title);
    XCloseDisplay(dpy);
    return 1;
  }
  XEvent e;
  memset(&e, 0, sizeof e);
  e.xclient.type = ClientMessage;
  e.xclient.window = win;
  e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = (long)XInternAtom(dpy, "WM_DELETE_WINDOW", False);
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy, win, False, NoEventMask, &e);
  XSync(dpy, False);
  XCloseDisplay(dpy);
  return 0;
}
