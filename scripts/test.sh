#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. Exits non-zero when any test fails.
# The test programs named in tests/sanitize-targets.txt also run in an
# AddressSanitizer+UBSan build and a ThreadSanitizer build (set TARVEX_SANITIZE=0 to skip);
# then every libFuzzer harness runs for 30 s (TARVEX_FUZZ_SECONDS=0 to skip).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$top/scripts/install-deps.sh"
jobs="${TARVEX_JOBS:-$(nproc)}"
"$top/scripts/build.sh"
build="${TARVEX_BUILD_DIR:-$top/build}"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 600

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
if [ "${TARVEX_SANITIZE:-1}" != "0" ]; then
  export ASAN_OPTIONS="detect_leaks=0" UBSAN_OPTIONS="print_stacktrace=1"
  export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$top/tests/tsan.supp"
  for kind in address thread; do
    mapfile -t targets < <(sanitized_targets "$kind")
    [ ${#targets[@]} -gt 0 ] || continue
    sbuild="$top/build-$kind"
    TARVEX_BUILD_DIR="$sbuild" TARVEX_TARGETS="${targets[*]}" "$top/scripts/build.sh" \
      -DTARVEX_SANITIZE=$kind -DTARVEX_BUILD_APP=OFF -DTARVEX_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
    regex="$(IFS='|'; echo "${targets[*]}")"
    echo "== $kind sanitizer: ${targets[*]}"
    ctest --test-dir "$sbuild" --output-on-failure --parallel "$jobs" --timeout 900 -L "^($regex)$"
  done
  # The network-library reply limits run with the leak detector on: a refused
  # hostile reply must leave nothing behind (the test checks right after them;
  # the check at exit would only see the test program's own Qt teardown).
  TARVEX_BUILD_DIR="$top/build-address" TARVEX_TARGETS="test_library" "$top/scripts/build.sh" \
    -DTARVEX_SANITIZE=address -DTARVEX_BUILD_APP=OFF -DTARVEX_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
  echo "== leak check: network reply limits"
  ASAN_OPTIONS="detect_leaks=1:leak_check_at_exit=0" ctest --test-dir "$top/build-address" --output-on-failure --timeout 900 \
    -R "^NetworkReplyLimits\."
fi

# Fuzzing: every libFuzzer harness of tests/fuzz for a short run each
# (TARVEX_FUZZ_SECONDS, default 30; 0 skips).
fuzz_seconds="${TARVEX_FUZZ_SECONDS:-30}"
if [ "$fuzz_seconds" != "0" ]; then
  echo "== fuzzing: each harness for $fuzz_seconds s"
  "$top/scripts/fuzz.sh" "$fuzz_seconds"
fi
