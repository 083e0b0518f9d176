// Graph window backend of the fuzz build: no window and no thread, so that
// fuzzed programs that open a window stay on one thread and draw only into
// the pixel array.
#include "vm/graph_win.h"

void GraphWin_start(GraphWin *) {}
void GraphWin_repaint(GraphWin *) {}
