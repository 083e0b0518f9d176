// The headless graph window: the pixels live in memory only; there is no
// window to start or repaint. Used where no window system is available,
// and by the fuzz targets, whose programs must stay on one thread.
#include "vm/graph_win.h"

bool GraphWin_start(GraphWin *w) {
  GraphWin_setShown(w, "built without a window system");
  return false;
}

void GraphWin_repaint(GraphWin *) {}
