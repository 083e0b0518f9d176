// The register virtual machine: runs a program of 32-bit words.
#pragma once
#include <cstdint>

int32_t Vm_run(const int32_t *words, int32_t wordCount, int32_t argCount, int32_t *args);
