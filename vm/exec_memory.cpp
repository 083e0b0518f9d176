// Executable memory: mmap and mprotect on POSIX systems, VirtualAlloc and
// VirtualProtect on Windows.
#include "vm/exec_memory.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

void *VmExecMemory_alloc(size_t size) {
  return VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

bool VmExecMemory_seal(void *block, size_t size) {
  // VirtualProtect fails when given no place for the old protection.
  DWORD old;
  if (!VirtualProtect(block, size, PAGE_EXECUTE_READ, &old)) return false;
  // A failed flush also returns false, though the block is already executable and no longer
  // writable.
  return FlushInstructionCache(GetCurrentProcess(), block, size) != 0;
}

// MEM_RELEASE demands size 0 and the exact address VirtualAlloc returned.
void VmExecMemory_free(void *block, size_t) { VirtualFree(block, 0, MEM_RELEASE); }

#else
#include <sys/mman.h>

void *VmExecMemory_alloc(size_t size) {
  void *p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // mmap signals failure with MAP_FAILED, which is not null.
  return p == MAP_FAILED ? nullptr : p;
}

bool VmExecMemory_seal(void *block, size_t size) {
  return mprotect(block, size, PROT_READ | PROT_EXEC) == 0;
}

// Unlike VirtualFree, munmap needs the size that was allocated.
void VmExecMemory_free(void *block, size_t size) { munmap(block, size); }
#endif
