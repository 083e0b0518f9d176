#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/, with clang, into build-fuzz/) and runs
# each of them for the given number of seconds, all in parallel, starting
# from its seed corpus in fuzz/corpus/<target>/.
#   tools/fuzz.sh 60            every target for 60 s
#   tools/fuzz.sh 1800 prepro   only the targets named (without _fuzz)
# Environment: FUZZ_JOBS (how many targets run at once; default all),
# FUZZ_OUT (work folder; default fuzz-out/), FUZZ_TIMEOUT (seconds one input
# may take before it counts as a hang; default 60: the preprocessor's time
# grows with the square of the number of calls on a line, and lines that
# rewrites grow make a few inputs slow without any end being in doubt). New inputs go to the work
# folder, never into the repository's seed corpus. Fails when any target
# reports a crash, a leak, a timeout, a memory limit or a sanitizer report.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
out=${FUZZ_OUT:-fuzz-out}
mkdir -p "$out"
out=$(cd "$out" && pwd)  # the targets change their working folder
root=$(pwd)

if ! { CC=clang CXX=clang++ cmake -S fuzz -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build build-fuzz -j "$(nproc)"; } >"$out/build.log" 2>&1; then
  cat "$out/build.log" >&2
  echo "fuzz build failed" >&2
  exit 2
fi

targets=()
if [ $# -gt 0 ]; then
  for t in "$@"; do targets+=("${t%_fuzz}_fuzz"); done
else
  for f in fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
jobs=${FUZZ_JOBS:-${#targets[@]}}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run_one() {
  local t=$1 name=${1%_fuzz}
  local work=$out/$name
  mkdir -p "$work/corpus" "$work/artifacts"
  local seeds=$root/fuzz/corpus/$name
  [ -d "$seeds" ] || seeds=
  # -timeout: one input taking longer than this is a hang. The outer timeout
  # is a last guard should a target stop reacting altogether.
  timeout --kill-after=30 $((seconds + 120)) \
    "$root/build-fuzz/$t" -max_total_time="$seconds" -timeout="${FUZZ_TIMEOUT:-60}" -rss_limit_mb=2048 \
      -max_len=4096 -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
      "$work/corpus" $seeds </dev/null >"$work/log" 2>&1
}

pids=()
names=()
status=0
for t in "${targets[@]}"; do
  if [ ! -x "build-fuzz/$t" ]; then
    echo "no such fuzz target: $t" >&2
    exit 2
  fi
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
  run_one "$t" &
  pids+=($!)
  names+=("$t")
done
for i in "${!pids[@]}"; do
  t=${names[$i]} name=${names[$i]%_fuzz}
  if wait "${pids[$i]}"; then rc=0; else rc=$?; fi
  log=$out/$name/log
  # Inputs slower than libFuzzer's report threshold (10 s) are kept as
  # slow-unit-* and counted, but only crashes, leaks, timeouts and memory
  # limits fail the run.
  artifacts=$(ls "$out/$name/artifacts" 2>/dev/null | grep -cv '^slow-unit-' || true)
  slow=$(ls "$out/$name/artifacts" 2>/dev/null | grep -c '^slow-unit-' || true)
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  speed=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || true)
  if [ "$rc" -ne 0 ] || [ "$artifacts" -gt 0 ]; then
    echo "FAIL $t (status $rc, $artifacts artifact(s)); see $log"
    grep -E 'ERROR|SUMMARY|runtime error|check failed|Test unit written' "$log" | head -5 | sed 's/^/    /'
    # The runs above hide the target's own standard error (its messages
    # would fill the log), and with it the line that says why a run
    # stopped. Run each finding once more with standard error kept, and
    # show the input itself, so that a failure seen only here can be
    # reproduced elsewhere.
    for a in "$out/$name/artifacts"/*; do
      [ -f "$a" ] || continue
      case $(basename "$a") in slow-unit-*|*.replay) continue ;; esac
      (cd "$out/$name" && timeout 120 "$root/build-fuzz/$t" -runs=1 "$a") >"$a.replay" 2>&1 </dev/null || true
      echo "    input $(basename "$a"):"
      python3 -c 'import sys; print(repr(open(sys.argv[1], "rb").read()[:2000]))' "$a" | sed 's/^/      /'
      grep -vE '^(INFO|MERGE|Executed|\*\*\*)|Running [0-9]+ inputs' "$a.replay" | grep -v '^$' | head -25 | sed 's/^/      /'
    done
    status=1
  else
    echo "ok   $t: ${runs:-?} runs, ${speed:-?} exec/s, cov ${cov:-?}, $slow slow input(s)"
  fi
done
exit $status
