#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. Exits non-zero when any test fails.
# The test programs named in tests/sanitize-targets.txt also run in an
# AddressSanitizer+UBSan build and a ThreadSanitizer build (set TARVEX_SANITIZE=0 to skip),
# built beside the tests and the walk and run after them. The libFuzzer harnesses are
# built after the sanitizer builds and then run beside the rest at the lowest priority,
# for a fuzzing time of about 270 s in all (TARVEX_FUZZ_PHASE_SECONDS, shared among the
# harnesses; TARVEX_FUZZ_SECONDS=N gives each harness N s instead, 0 skips).
# Prints the time each phase took, at the end also as a table, and the total.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${TARVEX_JOBS:-$(nproc)}"
build="${TARVEX_BUILD_DIR:-$top/build}"
# Many tests spend their time waiting on peers, serial lines and timers: ctest runs
# twice as many at once as there are build jobs (the suite is checked to pass so
# under scripts/stress-test.sh). The sanitizer builds run each program's tests
# in a few processes (see tarvex_test), as many at once.
tests_at_once="${TARVEX_TEST_PARALLEL:-$((2 * jobs))}"

# Every build here starts clean on the CI machine: the unity build compiles each
# target's sources in batches (TARVEX_UNITY=OFF builds one object per file).
export TARVEX_UNITY="${TARVEX_UNITY:-ON}"

phases=()
run_start=$(date +%s)
phase_start=0
phase_cpu=0
# Processor seconds (user + system) of every finished child so far: on a busy machine
# the wall times swell with the load, these much less.
# Sets cpu_now. Called directly, never as $(...): a subshell would count only its own children.
times_file="$(mktemp)"
cpu_now=0
cpu_seconds() {
  local self user sys
  times >"$times_file"
  { read -r self; read -r user sys; } <"$times_file"
  cpu_now=$(awk -v u="$user" -v s="$sys" 'function sec(t, m) { split(t, m, "m"); return m[1] * 60 + m[2] }
    BEGIN { printf "%d\n", sec(u) + sec(s) }')
}
begin() { phase_start=$(date +%s); cpu_seconds; phase_cpu=$cpu_now; echo "== $1"; }
# finish NAME: the processor time of the work done beside the phases (its own lines of the
# table) joins the children's total when that work ends, whatever phase runs then; it is
# taken out of the phase in which it ended.
side_accounted=0
finish() {
  cpu_seconds
  local took=$(( $(date +%s) - phase_start )) cpu=$(( cpu_now - phase_cpu ))
  if [ -n "${side_work_pid:-}" ] && [ "$side_accounted" = 0 ] && ! kill -0 "$side_work_pid" 2>/dev/null; then
    side_accounted=1
    cpu=$(( cpu - $(awk '{ s += $1 } END { print s + 0 }' "$side/cpu" 2>/dev/null || echo 0) ))
  fi
  phases+=("$(printf '%-40s %4d:%02d %7d cpu-s' "$1" $((took / 60)) $((took % 60)) "$cpu")")
  echo "== $1: ${took} s"
}
# Four build folders and the compiler's temporary files share one disk: a run that
# stops on "No space left on device" shows here how much there was.
free_disk() { df -h --output=avail "$top" 2>/dev/null | tail -1 | tr -d ' '; }
report() {
  echo "== phase times (min:s, processor seconds)"
  local p
  for p in "${phases[@]}"; do echo "   $p"; done
  echo "== free disk: $disk_at_start at the start, $(free_disk) at the end"
  local total=$(( $(date +%s) - run_start ))
  cpu_seconds
  echo "== total: $((total / 60)):$(printf '%02d' $((total % 60))) on $(nproc) cores, $cpu_now cpu-s ($jobs build jobs, $tests_at_once tests at once, load average $(cut -d' ' -f1-3 /proc/loadavg))"
  # A run that stops early leaves nothing of its side work running.
  [ -z "${side_work_pid:-}" ] || kill_tree "$side_work_pid"
  rm -rf "$times_file" "$side"
}
# Sums what the GoogleTest programs of the last ctest run in a build folder say they ran
# (the last summary of each test's output: a test may start its program again as a child).
gtest_count() {
  local log="$1/Testing/Temporary/LastTest.log"
  [ -f "$log" ] || return 0
  awk -v what="$2" '
    / Testing: / { ran += r; passed += p; skipped += k; r = 0; p = 0; k = 0 }
    /^\[==========\] [0-9]+ tests? from .* ran/ { r = $2 }
    /^\[  PASSED  \] [0-9]+ test/ { p = $4 }
    /^\[  SKIPPED \] [0-9]+ test/ { k = $4 }
    END {
      ran += r; passed += p; skipped += k
      if (ran) printf "== %s: %d GoogleTest tests ran, %d passed, %d skipped\n", what, ran, passed, skipped
    }' "$log"
}
disk_at_start="$(free_disk)"
echo "== free disk at the start: $disk_at_start"
trap report EXIT

begin install; "$top/scripts/install-deps.sh"; finish install
# File and line tables only (see TARVEX_DEBUG_INFO): a third of the disk and quicker links.
lean=(-DTARVEX_DEBUG_INFO=lines)
# Each test program's tests run in a few processes (TARVEX_TEST_IN_SHARES): starting a
# process per test cost more processor time than the tests themselves. TARVEX_SHARES=0
# registers every test with CTest on its own again.
shares=(-DTARVEX_TEST_IN_SHARES=$([ "${TARVEX_SHARES:-1}" = 0 ] && echo OFF || echo ON))
begin build; "$top/scripts/build.sh" "${lean[@]}" "${shares[@]}"; finish build
export QT_QPA_PLATFORM=offscreen

# Lines of tests/sanitize-targets.txt: a test program, then optionally the one
# sanitizer (address or thread) it runs under; without it, both.
sanitized_targets() {
  local kind="$1" t only
  [ -f "$top/tests/sanitize-targets.txt" ] || return 0
  while read -r t only _; do
    case "$t" in ""|\#*) continue ;; esac
    if [ -z "$only" ] || [ "$only" = "$kind" ]; then echo "$t"; fi
  done < "$top/tests/sanitize-targets.txt"
}
sanitize="${TARVEX_SANITIZE:-1}"
# Fuzzing: every libFuzzer harness of tests/fuzz for a short run each. By default the
# harnesses share TARVEX_FUZZ_PHASE_SECONDS (270 s) of fuzzing time, TARVEX_JOBS at once;
# TARVEX_FUZZ_SECONDS gives each harness its own seconds instead (0 skips fuzzing).
fuzz_seconds="${TARVEX_FUZZ_SECONDS:-}"
fuzzing=$([ "$fuzz_seconds" = "0" ] && echo 0 || echo 1)
side="$(mktemp -d)"
# Ends a process and everything it started.
kill_tree() {
  local child
  for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do kill_tree "$child"; done
  kill "$1" 2>/dev/null || true
}
# side_phase NAME START CPU_BEFORE: a line of the phase table for work done beside the
# phases, with its own processor time (also summed in $side/cpu).
side_phase() {
  cpu_seconds
  local took=$(( $(date +%s) - $2 )) cpu=$(( cpu_now - $3 ))
  printf '%-40s %4d:%02d %7d cpu-s\n' "$1 (beside)" $((took / 60)) $((took % 60)) "$cpu" >>"$side/phases"
  echo "$cpu" >>"$side/cpu"
}
# The sanitizer builds run beside the tests and the walk, at a lower priority: the tests
# spend much of their time waiting on timers, serial lines and peers, and the builds take
# the processor time they leave. Each build's output goes to its log, shown when it fails.
sanitizer_builds() {
  local kind targets start
  for kind in address thread; do
    mapfile -t targets < <(sanitized_targets "$kind")
    [ ${#targets[@]} -gt 0 ] || continue
    start=$(date +%s); cpu_seconds; local cpu_before=$cpu_now
    if ! TARVEX_BUILD_DIR="$top/build-$kind" TARVEX_TARGETS="${targets[*]}" nice -n 10 "$top/scripts/build.sh" \
        "${lean[@]}" -DTARVEX_SANITIZE=$kind -DTARVEX_BUILD_APP=OFF -DTARVEX_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
        >"$side/$kind-build.log" 2>&1; then
      echo "$kind" >"$side/failed"
      return 1
    fi
    side_phase "$kind sanitizer build" "$start" "$cpu_before"
    touch "$side/$kind-built"
  done
}
# Then the fuzz harnesses are built and run, still beside the phases: their runs last as
# long as they would alone, at the lowest priority, so they take the processor time the
# sanitizer tests leave while those wait on their timers and peers.
fuzz_side() {
  local start
  start=$(date +%s); cpu_seconds; local cpu_before=$cpu_now
  if ! TARVEX_FUZZ_BUILD_ONLY=1 nice -n 10 "$top/scripts/fuzz.sh" >"$side/fuzz-build.log" 2>&1; then
    echo "fuzz build" >"$side/fuzz-failed"
    return 1
  fi
  side_phase "fuzz build" "$start" "$cpu_before"
  start=$(date +%s); cpu_seconds; cpu_before=$cpu_now
  local status=0
  if [ -n "$fuzz_seconds" ]; then
    TARVEX_FUZZ_NOBUILD=1 nice -n 15 "$top/scripts/fuzz.sh" "$fuzz_seconds" >"$side/fuzz.log" 2>&1 || status=$?
  else
    TARVEX_FUZZ_NOBUILD=1 TARVEX_FUZZ_PHASE_SECONDS="${TARVEX_FUZZ_PHASE_SECONDS:-270}" nice -n 15 \
      "$top/scripts/fuzz.sh" >"$side/fuzz.log" 2>&1 || status=$?
  fi
  side_phase "fuzzing runs" "$start" "$cpu_before"
  [ "$status" = 0 ] || echo "fuzzing" >"$side/fuzz-failed"
}
side_work() {
  local status=0
  if [ "$sanitize" != "0" ]; then sanitizer_builds || status=$?; fi
  touch "$side/builds-done"
  [ "$status" = 0 ] || return "$status"
  if [ "$fuzzing" = 1 ]; then fuzz_side; fi
}
if [ "$sanitize" != "0" ] || [ "$fuzzing" = 1 ]; then
  side_work >"$side/side.log" 2>&1 &
  side_work_pid=$!
fi

begin tests
tests_status=0
ctest --test-dir "$build" --output-on-failure --no-tests=error --parallel "$tests_at_once" --timeout 600 || tests_status=$?
# The GoogleTest count behind the shares (each share prints its own).
gtest_count "$build" "tests"
finish tests

# The end-to-end walk of the window under a virtual display (scripts/walk.sh; TARVEX_WALK=0 skips it).
if [ "$tests_status" = 0 ] && [ "${TARVEX_WALK:-1}" != "0" ]; then
  begin walk
  TARVEX_BUILD_DIR="$build" "$top/scripts/walk.sh" || tests_status=$?
  finish walk
fi

if [ "$tests_status" != 0 ]; then
  # A failed run stops here: the work beside it is of no use any more (the exit ends it).
  exit "$tests_status"
fi
if [ "$sanitize" != "0" ]; then
  export ASAN_OPTIONS="detect_leaks=0" UBSAN_OPTIONS="print_stacktrace=1"
  # Qt is not built with the sanitizer: accesses made inside its libraries are
  # not checked (their locks are invisible); tests/tsan.supp names the rest.
  export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1 suppressions=$top/tests/tsan.supp"
  # One sanitizer's tests after the other: several tests listen on fixed loopback addresses
  # (the network-spectrometer probe, the library and LIMS test servers), and the same test of the
  # two builds at once would find its address taken. Each sanitizer's tests start as soon as its
  # own build is done: the AddressSanitizer tests spend much of their time waiting on timers and
  # peers, and the ThreadSanitizer build, still going beside them, takes the processor time they leave.
  for kind in address thread; do
    mapfile -t targets < <(sanitized_targets "$kind")
    [ ${#targets[@]} -gt 0 ] || continue
    begin "$kind sanitizer build, after the walk"
    while [ ! -f "$side/$kind-built" ] && [ ! -f "$side/failed" ] && kill -0 "$side_work_pid" 2>/dev/null; do sleep 2; done
    finish "$kind sanitizer build, after the walk"
    if [ ! -f "$side/$kind-built" ]; then
      failed_kind="$(cat "$side/failed" 2>/dev/null || echo "$kind")"
      echo "== the $failed_kind sanitizer build failed; the end of its log:"
      tail -80 "$side/$failed_kind-build.log" 2>/dev/null || tail -80 "$side/side.log" 2>/dev/null || true
      exit 1
    fi
    regex="$(IFS='|'; echo "${targets[*]}")"
    begin "$kind sanitizer tests"
    ctest --test-dir "$top/build-$kind" --output-on-failure --no-tests=error --parallel "$tests_at_once" -L "^($regex)$"
    gtest_count "$top/build-$kind" "$kind sanitizer tests"
    finish "$kind sanitizer tests"
    [ "$kind" = address ] || continue
    # The network-library reply limits run with the leak detector on: a refused
    # hostile reply must leave nothing behind (the test checks right after them;
    # the check at exit would only see the test program's own Qt teardown).
    TARVEX_BUILD_DIR="$top/build-address" TARVEX_TARGETS="test_library" "$top/scripts/build.sh" \
      "${lean[@]}" -DTARVEX_SANITIZE=address -DTARVEX_BUILD_APP=OFF -DTARVEX_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
    begin "leak check: network reply limits"
    ASAN_OPTIONS="detect_leaks=1:leak_check_at_exit=0" QT_QPA_PLATFORM=offscreen TARVEX_SOURCE_DIR="$top" \
      "$top/build-address/tests/library/test_library" --gtest_filter='NetworkReplyLimits.*'
    finish "leak check: network reply limits"
  done
fi

if [ -n "${side_work_pid:-}" ]; then
  begin "fuzzing, after the other phases"
  side_status=0
  wait "$side_work_pid" || side_status=$?
  finish "fuzzing, after the other phases"
  side_work_pid=""
  if [ -f "$side/phases" ]; then mapfile -t -O "${#phases[@]}" phases <"$side/phases"; fi
  if [ "$fuzzing" = 1 ]; then
    if [ -f "$side/fuzz.log" ]; then cat "$side/fuzz.log"; fi
    if [ -f "$side/fuzz-failed" ] || [ "$side_status" != 0 ]; then
      if [ ! -f "$side/fuzz.log" ]; then
        echo "== the fuzz build failed; the end of its log:"
        tail -80 "$side/fuzz-build.log" 2>/dev/null || tail -80 "$side/side.log" 2>/dev/null || true
      fi
      exit 1
    fi
  fi
fi
