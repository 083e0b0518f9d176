#!/usr/bin/env bash
# Builds and runs the whole test suite twice: a normal build, then a build
# with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${ORKA_JOBS:-$(nproc)}
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
for variant in normal sanitize; do
  dir=build
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
  if [ "$variant" = sanitize ]; then
    dir=build-asan
    flags=(-DCMAKE_BUILD_TYPE=Debug -DORKA_SANITIZE=ON)
  fi
  echo "== $variant build ($dir)"
  cmake -S . -B "$dir" "${flags[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
done
# The portable dispatch of the VM's loop, a switch (ORKA_VM_SWITCH; what
# compilers without computed goto get), checked by the VM's unit tests with
# the sanitizers. Only the test program is built, without a window system.
echo "== VM switch dispatch (build-switch)"
cmake -S . -B build-switch -DCMAKE_BUILD_TYPE=Debug -DORKA_SANITIZE=ON -DORKA_GRAPH=headless \
  -DCMAKE_CXX_FLAGS=-DORKA_VM_SWITCH >/dev/null
cmake --build build-switch -j "$jobs" --target orka_tests
./build-switch/tests/orka_tests --gtest_filter='Vm*' --gtest_brief=1
