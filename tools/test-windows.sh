#!/usr/bin/env bash
# The Windows check, run after ./tools/test.sh: cross-builds orka.exe with
# MinGW-w64, runs the end-to-end case tables against it under Wine (the same
# cases and expected output as for the Linux binary), then opens the graph
# window under Xvfb and checks a screenshot of it. The VM's unit tests are
# cross-built too and run under Wine, so that the native code meets the
# Windows calling convention with every program they hold. It installs nothing
# (.ci/run does): MinGW-w64 and Wine must be there, Xvfb and xwd may be.
#
# Every wait is bounded, and everything started here (Xvfb, the private
# wineserver and its programs) is ended on the way out.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${ORKA_JOBS:-$(nproc)}
win=$root/build-win
cxx=x86_64-w64-mingw32-g++-posix
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=$(command -v wine64 || command -v wine || echo wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

# The MinGW-w64 compiler and Wine must be installed: nothing runs without them.
checkTools() {
  for tool in "$cxx" "$wine" "$wineserver"; do
    if ! command -v "$tool" >/dev/null; then
      echo "test-windows: $tool is missing (Debian: g++-mingw-w64-x86-64-posix wine64)" >&2
      exit 1
    fi
  done
}

passed=0
failed=0
skipped=0
note() { # note ok|FAIL what
  echo "$1 $2"
  if [ "$1" = ok ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
}

# A private Wine prefix inside the build folder, made once; its wineserver
# is ours alone, so stopping it stops nothing else.
export WINEPREFIX=$win/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
xvfbPid=
cleanup() {
  "$wineserver" -k >/dev/null 2>&1 || true
  if [ -n "$xvfbPid" ]; then kill "$xvfbPid" 2>/dev/null || true; fi
}
trap cleanup EXIT
# A server left over from an interrupted run of this script is stopped first.
startWineserver() {
  "$wineserver" -k >/dev/null 2>&1 || true
  timeout 30 "$wineserver" -w || true
  "$wineserver" -p
}

# Cross-builds orka.exe and the window probe; orka.exe may need no DLL
# beyond those every Windows has.
buildWindows() {
  echo "== windows build (build-win)"
  toolchain=()
  [ -f "$win/CMakeCache.txt" ] || toolchain=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake)
  cmake -S . -B "$win" "${toolchain[@]}" -DORKA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$win" -j "$jobs"
  "$cxx" -std=c++20 -Wall -Wextra -Werror -O1 -I. tests/windows/window_probe.cpp \
    vm/graph_win_win32.cpp -static -static-libgcc -static-libstdc++ -luser32 -lgdi32 \
    -o "$win/window_probe.exe"
  # The stand-in for a window manager's close button, where Xlib is there.
  rm -f "$win/x_close"
  if [ -f /usr/include/X11/Xlib.h ] && command -v cc >/dev/null; then
    cc -std=c11 -Wall -Wextra -Werror -O1 tests/windows/x_close.c -lX11 -o "$win/x_close"
  else
    echo "note: no Xlib headers (Debian: libx11-dev), so no close request is sent to the window"
  fi
  if x86_64-w64-mingw32-objdump -p "$win/orka.exe" | grep -i 'DLL Name' |
      grep -viE 'KERNEL32|msvcrt|USER32|GDI32' >&2; then
    echo "test-windows: orka.exe needs a DLL that Windows does not ship (above)" >&2
    exit 1
  fi
}

# The VM's unit tests as a Windows program, built from GoogleTest's sources
# (Debian's googletest package) against the library of orka.exe. They run
# every program as native code and in the interpreter alone and compare the
# two, so the native code's Windows calling convention (other argument
# registers, callee-saved xmm registers, the shadow space) is checked by
# each of them. vm_natives_test.cpp stays out: it sets POSIX environment
# variables and drives the X11 window.
buildVmTests() {
  echo "== VM unit tests for windows (build-win/vmtests)"
  vmTests=
  local g=/usr/src/googletest/googletest
  if [ ! -f "$g/src/gtest-all.cc" ]; then
    echo "skipped: the VM unit tests need GoogleTest's sources (Debian: googletest)"
    skipped=$((skipped + 1))
    return
  fi
  local dir=$win/vmtests
  mkdir -p "$dir"
  rm -f "$dir"/*.o
  local sources=("$g/src/gtest-all.cc" "$g/src/gtest_main.cc" tests/unit/x64_encode_test.cpp)
  for f in tests/unit/vm_*_test.cpp; do
    [ "$f" = tests/unit/vm_natives_test.cpp ] || sources+=("$f")
  done
  printf '%s\n' "${sources[@]}" | xargs -P "$jobs" -I{} sh -c \
    'f={}; b=${f##*/}; exec "$0" -std=c++20 -O1 -Wall -Wextra -ffp-contract=off -I"$1/include" -I"$1" \
       -I. -Itests/unit -DORKA_SOURCE_DIR="\"$2\"" -c "$f" -o "$3/${b%.*}.o"' \
    "$cxx" "$g" "$root" "$dir"
  "$cxx" -o "$dir/orka_vm_tests.exe" "$dir"/*.o "$win/liborka_core.a" -static -static-libgcc \
    -static-libstdc++ -luser32 -lgdi32
  vmTests=$dir/orka_vm_tests.exe
}

# The Linux test binary holds the case tables; it runs orka.exe through Wine.
buildLinuxTests() {
  tests=$root/build/tests/orka_tests
  if [ ! -x "$tests" ]; then
    cmake -S . -B build >/dev/null
    cmake --build build -j "$jobs" --target orka_tests
  fi
}

# Sets up the private Wine prefix once, and starts its server.
setUpWine() {
  echo "== wine prefix"
  unset DISPLAY
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    rm -rf "$WINEPREFIX"
    timeout 300 "$wine" wineboot -i >/dev/null 2>&1 || true
    timeout 60 "$wineserver" -w || true
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      echo "test-windows: wineboot did not set up $WINEPREFIX" >&2
      exit 1
    fi
  fi
  # A persistent server, and Wine's own background programs started once here
  # with no terminal or pipe of ours: started by the first case instead, they
  # would inherit its output pipes.
  startWineserver
  timeout 120 "$wine" "$win/orka.exe" </dev/null >/dev/null 2>&1 || true
}

# Every case table and the end-to-end tests in C++ pass against orka.exe,
# with the same expected output as for the Linux binary.
runCasesUnderWine() {
  echo "== end-to-end cases under wine"
  local p0=$passed f0=$failed s0=$skipped
  # The case tables, and the end-to-end tests in C++ that run the binary named
  # by ORKA_BIN (the examples, the assembler's output files, hostile inputs).
  filter='Cases/*:Examples.*:ClangPrograms.*:X86asmMode.*:HostileBinary.*'
  shards=$jobs
  [ "$shards" -le 8 ] || shards=8
  pids=()
  for ((i = 0; i < shards; i++)); do
    GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i ORKA_BIN=$win/orka.exe ORKA_WRAPPER=$wine \
      ORKA_EXTRA_CASES=$root/tests/windows \
      timeout 900 "$tests" --gtest_filter="$filter" --gtest_brief=1 >"$win/e2e-$i.log" 2>&1 &
    pids+=($!)
  done
  for ((i = 0; i < shards; i++)); do
    rc=0
    wait "${pids[$i]}" || rc=$?
    log=$win/e2e-$i.log
    n=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) test.*/\1/p' "$log")
    passed=$((passed + ${n:-0}))
    n=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) test.*/\1/p' "$log")
    skipped=$((skipped + ${n:-0}))
    n=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) test.*/\1/p' "$log")
    failed=$((failed + ${n:-0}))
    if [ "$rc" -ne 0 ]; then
      cat "$log"
      [ -n "$n" ] || failed=$((failed + 1))  # a shard that died before its summary
    fi
  done
  echo "e2e under wine: $((passed - p0)) passed, $((failed - f0)) failed, $((skipped - s0)) skipped"
}

# The VM's unit tests under Wine. One is left out: it compares orka's
# printf with the platform's C library, and MinGW's prints a NaN with its
# sign bit set as "nan" where orka (on every platform) prints "-nan".
runVmTestsUnderWine() {
  [ -n "$vmTests" ] || return 0
  echo "== VM unit tests under wine"
  local log=$win/vmtests.log rc=0
  timeout 900 "$wine" "$vmTests" --gtest_brief=1 \
    --gtest_filter='-VmPrintfDoubles.BitForBitTheCLibrary' >"$log" 2>&1 || rc=$?
  local n
  n=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) test.*/\1/p' "$log")
  passed=$((passed + ${n:-0}))
  echo "VM unit tests under wine: ${n:-0} passed"
  n=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) test.*/\1/p' "$log")
  if [ "$rc" -ne 0 ] || [ -n "$n" ]; then
    cat "$log"
    failed=$((failed + ${n:-1}))
  fi
}

# waitFor FILE PATTERN SECONDS: true once FILE holds a line matching PATTERN.
waitFor() {
  for ((t = 0; t < $3 * 10; t++)); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
# The probe drives the backend directly and checks what it can from inside;
# the screenshot checks what the X server shows. Wine without a window
# manager gives the client area an X window of its own, titled like the
# Windows window.
windowProbe() {
  rm -f "$win/probe.log"  # a log of an earlier run must not answer for this one
  timeout 120 "$wine" "$win/window_probe.exe" 60 >"$win/probe.log" 2>&1 &
  local pid=$!
  # The probe's lines may arrive in pieces: wait for a whole last word.
  if waitFor "$win/probe.log" '^probe \(ready\|failed\)' 60; then
    cat "$win/probe.log"
    grep -q '^probe ready' "$win/probe.log" && note ok "window probe" || note FAIL "window probe"
    # Wine maps the X window on its own time: take screenshots until one
    # shows the pixels, for a bounded time.
    local got= want="160x120 ff0000 00ff00 0000ff 000000 000000"
    for ((t = 0; t < 30; t++)); do
      got=$(xwd -name graph -silent >"$win/probe.xwd" 2>/dev/null &&
        python3 tests/windows/image_pixels.py "$win/probe.xwd" 0,0 10,5 159,119 1,0 80,60 \
          2>/dev/null) || true
      [ "$got" != "$want" ] || break
      sleep 0.5
    done
    if [ "$got" = "$want" ]; then note ok "probe screenshot shows the pixels"
    else note FAIL "probe screenshot shows the pixels: got '$got', want '$want'"
    fi
  else
    cat "$win/probe.log"
    note FAIL "window probe answered"
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# The drawing example run by orka.exe must show in its window exactly the
# picture that the Linux build writes with png: (made with no display, so
# that no X window of its own gets in the way).
drawingExample() {
  local example=examples/picture.c
  if [ ! -f "$example" ]; then
    echo "skipped: the drawing example $example is not there yet"
    skipped=$((skipped + 1))
    return
  fi
  rm -f "$win/picture.png"
  if ! env -u DISPLAY timeout 60 "$root/build/orka" clang:1 "src:$example" \
      "png:$win/picture.png" >"$win/picture-linux.log" 2>&1 || [ ! -f "$win/picture.png" ]; then
    cat "$win/picture-linux.log"
    note FAIL "the Linux build draws $example into a PNG"
    return
  fi
  local want size got=
  want=$(python3 tests/windows/image_pixels.py "$win/picture.png" 0,0)
  size=${want%% *}
  want=$(python3 tests/windows/image_pixels.py "$win/picture.png" --digest "${size%x*}" "${size#*x}")
  timeout 120 "$wine" "$win/orka.exe" clang:1 "src:$example" >"$win/picture.log" 2>&1 &
  local pid=$!
  # The program draws, repaints and then waits forever: take screenshots
  # until one shows the whole picture, for a bounded time.
  for ((t = 0; t < 60; t++)); do
    sleep 1
    got=$(xwd -name graph -silent >"$win/picture.xwd" 2>/dev/null &&
      python3 tests/windows/image_pixels.py "$win/picture.xwd" --digest "${size%x*}" "${size#*x}" \
        2>/dev/null) || true
    [ "$got" != "$want" ] || break
    kill -0 "$pid" 2>/dev/null || break
  done
  if [ "$got" = "$want" ]; then note ok "orka.exe shows $example in its window"
  else
    cat "$win/picture.log"
    note FAIL "orka.exe shows $example in its window: got '$got', want '$want'"
  fi
  # Clicking the close button does nothing: after the request the window is
  # still there and still shows the picture.
  if [ "$got" = "$want" ] && [ -x "$win/x_close" ]; then
    if "$win/x_close" graph; then
      sleep 2
      got=$(xwd -name graph -silent >"$win/picture.xwd" 2>/dev/null &&
        python3 tests/windows/image_pixels.py "$win/picture.xwd" --digest "${size%x*}" "${size#*x}" \
          2>/dev/null) || true
      if [ "$got" = "$want" ] && kill -0 "$pid" 2>/dev/null; then
        note ok "a close request leaves the window of orka.exe open"
      else note FAIL "a close request leaves the window of orka.exe open: got '$got'"
      fi
    else
      note FAIL "a close request could be sent"
    fi
  fi
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true

  # With png: the Windows build writes the same picture (its own PNG
  # writer, no libpng) and ends.
  rm -f "$win/picture-wine.png"
  got=
  if timeout 60 "$wine" "$win/orka.exe" clang:1 "src:$example" "png:build-win/picture-wine.png" \
      >"$win/picture.log" 2>&1 && [ -f "$win/picture-wine.png" ]; then
    got=$(python3 tests/windows/image_pixels.py "$win/picture-wine.png" --digest \
      "${size%x*}" "${size#*x}") || true
  fi
  if [ "$got" = "$want" ]; then note ok "orka.exe png: writes the picture of $example"
  else
    cat "$win/picture.log"
    note FAIL "orka.exe png: writes the picture of $example: got '$got', want '$want'"
  fi
}

# Under Xvfb: the probe drives the window backend, and orka.exe shows the
# drawing example exactly as the Linux build draws it.
windowChecks() {
  echo "== graph window under wine"
  if ! command -v Xvfb >/dev/null || ! command -v xwd >/dev/null; then
    echo "skipped: the window checks need Xvfb and xwd (Debian: xvfb x11-apps)"
    skipped=$((skipped + 1))
  else
    rm -f "$win/xvfb.display"
    Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$win/xvfb.display" \
      >"$win/xvfb.log" 2>&1 &
    xvfbPid=$!
    if ! waitFor "$win/xvfb.display" '[0-9]' 10; then
      cat "$win/xvfb.log"
      note FAIL "Xvfb started"
    else
      export DISPLAY=:$(head -n 1 "$win/xvfb.display")
      # Each check gets a fresh wineserver, so no window of the one before
      # is left.
      startWineserver
      timeout 120 "$wine" "$win/orka.exe" </dev/null >/dev/null 2>&1 || true
      windowProbe
      startWineserver
      timeout 120 "$wine" "$win/orka.exe" </dev/null >/dev/null 2>&1 || true
      drawingExample
    fi
  fi
}

checkTools
buildWindows
buildVmTests
buildLinuxTests
setUpWine
runVmTestsUnderWine
runCasesUnderWine
windowChecks

echo "windows: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
