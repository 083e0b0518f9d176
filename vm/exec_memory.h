// Memory for generated machine code, never writable and executable at
// once: it is allocated writable, filled, then switched to read and
// execute. The one platform file of the machine's native code.
#pragma once
#include <cstddef>

// Writable memory of at least size bytes, or nullptr.
void *VmExecMemory_alloc(size_t size);
// Makes the block read-only and executable; false when the system refuses.
bool VmExecMemory_seal(void *block, size_t size);
void VmExecMemory_free(void *block, size_t size);
