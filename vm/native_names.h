// The natives a word program calls through opcode 61, in the order of their
// indexes: the one list behind the word resolver, the native dispatch and
// the compiler's recognition of native calls. Each entry is X(name, id):
// the name as a program writes it and the index constant.
#pragma once

#define VM_NATIVES(X)      \
  X(printf, VM_PRINTF)     \
  X(openWin, VM_OPEN_WIN)  \
  X(setPix, VM_SET_PIX)    \
  X(flushWin, VM_FLUSH_WIN) \
  X(waitInf, VM_WAIT_INF)

#define VM_NATIVE_ENUM(name, id) id,
enum VmNative { VM_NATIVES(VM_NATIVE_ENUM) VM_NATIVE_COUNT };
#undef VM_NATIVE_ENUM

#define VM_NATIVE_NAME(name, id) #name,
inline constexpr const char *Vm_nativeNames[VM_NATIVE_COUNT] = {VM_NATIVES(VM_NATIVE_NAME)};
#undef VM_NATIVE_NAME
