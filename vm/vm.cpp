// Placeholder until the machine lands.
#include "vm/vm.h"

int32_t Vm_run(const int32_t *, int32_t, int32_t, int32_t *) { return 0; }
