// The headless graph window: the pixels live in memory only; there is no
// window to start or repaint. Used where no window system is available.
#include "vm/graph_win.h"

void GraphWin_start(GraphWin *) {}
void GraphWin_repaint(GraphWin *) {}
