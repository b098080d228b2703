#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. Exits non-zero when any test fails.
# The test programs named in tests/sanitize-targets.txt also run in an
# AddressSanitizer+UBSan build and a ThreadSanitizer build (set TARVEX_SANITIZE=0 to skip),
# built beside the main build, the tests and the walk and run after them. The libFuzzer harnesses are
# built with the AddressSanitizer build (clang; without the sanitizer builds, on their own after
# the main build has started) and then run beside the rest at the lowest priority,
# for a fuzzing time of about 270 s in all, less on fewer than four build jobs
# (TARVEX_FUZZ_PHASE_SECONDS, shared among the harnesses, see scripts/test/fuzz-run.sh;
# TARVEX_FUZZ_SECONDS=N gives each harness N s instead, 0 skips).
# Every source and header is also parsed on its own, as the build of one object per file
# (TARVEX_UNITY=OFF) compiles it (scripts/test/file-check.sh, beside the rest at the lowest
# priority; TARVEX_FILE_CHECK=0 skips it).
# Prints the time each phase took, at the end also as a table, and the total.
# Each phase is a script of scripts/test/ that also runs on its own.
set -euo pipefail
phase="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/test"
source "$phase/lib.sh"
source "$phase/timing.sh"
disk_at_start="$(free_disk)"
echo "== free disk at the start: $disk_at_start"
trap report EXIT

begin install; "$phase/install.sh"; finish install

sanitize="${TARVEX_SANITIZE:-1}"
fuzzing=$([ "${TARVEX_FUZZ_SECONDS:-}" = "0" ] && echo 0 || echo 1)
side="$(mktemp -d)"
# The sanitizer builds run beside the build, the tests and the walk, at a lower priority: the
# build leaves cores idle while it runs the code generators, archives and links one target
# waits on, the tests spend much of their time waiting on timers, serial lines and peers, and
# the sanitizer builds take the processor time they leave. Each build's output goes to its
# log, shown when it fails.
sanitizer_builds() {
  local kind start cpu_before
  for kind in address thread; do
    [ -n "$(sanitized_targets "$kind")" ] || continue
    start=$(date +%s); cpu_seconds; cpu_before=$cpu_now
    if ! nice -n 10 "$phase/sanitizer-build.sh" "$kind" >"$side/$kind-build.log" 2>&1; then
      echo "$kind" >"$side/failed"
      return 1
    fi
    side_phase "$kind sanitizer build" "$start" "$cpu_before"
    touch "$side/$kind-built"
  done
}
# Then the fuzz harnesses (the address build made them) run, still beside the phases: their runs last as
# long as they would alone, at the lowest priority, so they take the processor time the
# sanitizer tests leave while those wait on their timers and peers.
fuzz_side() {
  local start cpu_before status=0
  if [ "$sanitize" = "0" ]; then
    start=$(date +%s); cpu_seconds; cpu_before=$cpu_now
    if ! nice -n 10 "$phase/fuzz-build.sh" >"$side/fuzz-build.log" 2>&1; then
      echo "fuzz build" >"$side/fuzz-failed"
      return 1
    fi
    side_phase "fuzz build" "$start" "$cpu_before"
  fi
  start=$(date +%s); cpu_seconds; cpu_before=$cpu_now
  nice -n 15 "$phase/fuzz-run.sh" >"$side/fuzz.log" 2>&1 || status=$?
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

# The file-by-file check (file-check.sh: every source and header parsed on its own, as the build of
# one object per file compiles it) runs beside everything else at the lowest priority, in the
# processor time the other phases leave; the run waits for it at the end (TARVEX_FILE_CHECK=0 skips).
# Files that read the same library headers share precompiled headers of them (see
# scripts/test/file-check-plan.py), which brings the check to well under half its cost without them.
file_check="${TARVEX_FILE_CHECK:-1}"
if [ "$file_check" != "0" ]; then
  file_check_start=$(date +%s)
  nice -n 19 "$phase/file-check.sh" >"$side/file-check.log" 2>&1 &
  file_check_pid=$!
fi

begin build; "$phase/build.sh"; finish build
export QT_QPA_PLATFORM=offscreen

begin tests
tests_status=0
"$phase/unit.sh" || tests_status=$?
finish tests

# The walk (TARVEX_WALK=0 skips it).
if [ "$tests_status" = 0 ] && [ "${TARVEX_WALK:-1}" != "0" ]; then
  begin walk
  "$phase/walk.sh" || tests_status=$?
  finish walk
fi

if [ "$tests_status" != 0 ]; then
  # A failed run stops here: the work beside it is of no use any more (the exit ends it).
  exit "$tests_status"
fi
if [ "$sanitize" != "0" ]; then
  # One sanitizer's tests after the other: several tests listen on fixed loopback addresses
  # (the network-spectrometer probe, the library and LIMS test servers), and the same test of the
  # two builds at once would find its address taken. Each sanitizer's tests start as soon as its
  # own build is done: the AddressSanitizer tests spend much of their time waiting on timers and
  # peers, and the ThreadSanitizer build, still going beside them, takes the processor time they leave.
  for kind in address thread; do
    [ -n "$(sanitized_targets "$kind")" ] || continue
    begin "$kind sanitizer build, after the walk"
    while [ ! -f "$side/$kind-built" ] && [ ! -f "$side/failed" ] && kill -0 "$side_work_pid" 2>/dev/null; do sleep 2; done
    finish "$kind sanitizer build, after the walk"
    if [ ! -f "$side/$kind-built" ]; then
      failed_kind="$(cat "$side/failed" 2>/dev/null || echo "$kind")"
      echo "== the $failed_kind sanitizer build failed; the end of its log:"
      tail -80 "$side/$failed_kind-build.log" 2>/dev/null || tail -80 "$side/side.log" 2>/dev/null || true
      exit 1
    fi
    begin "$kind sanitizer tests"
    "$phase/sanitizer-tests.sh" "$kind"
    finish "$kind sanitizer tests"
    [ "$kind" = address ] || continue
    begin "leak check: network reply limits"
    "$phase/leak-check.sh"
    finish "leak check: network reply limits"
  done
fi

if [ -n "${file_check_pid:-}" ]; then
  begin "file-by-file check, after the other phases"
  file_check_status=0
  wait "$file_check_pid" || file_check_status=$?
  finish "file-by-file check, after the other phases"
  file_check_pid=""
  phases+=("$(printf '%-40s %4d:%02d' "file-by-file check (beside)" $(( ($(date +%s) - file_check_start) / 60 )) $(( ($(date +%s) - file_check_start) % 60 )))")
  if [ "$file_check_status" != 0 ]; then
    echo "== the file-by-file check failed:"
    tail -150 "$side/file-check.log"
    exit 1
  fi
  tail -1 "$side/file-check.log"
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
