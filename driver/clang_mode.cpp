// The clang mode (placeholder until the compiler lands).
#include "driver/driver.h"

void Driver_clangMode(Driver *) {}
