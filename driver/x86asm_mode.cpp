// The x86asm mode (placeholder until the assembler lands).
#include "driver/driver.h"

void Driver_x86asmMode(Driver *) {}
