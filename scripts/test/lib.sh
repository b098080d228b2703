# What every phase of the test run shares (sourced by scripts/test.sh and by each phase script,
# so a phase run on its own builds and tests as it does inside the whole run).
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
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

# File and line tables only (see TARVEX_DEBUG_INFO): a third of the disk and quicker links.
lean=(-DTARVEX_DEBUG_INFO=lines)
# Each test program's tests run in a few processes (TARVEX_TEST_IN_SHARES): starting a
# process per test cost more processor time than the tests themselves. TARVEX_SHARES=0
# registers every test with CTest on its own again.
shares=(-DTARVEX_TEST_IN_SHARES=$([ "${TARVEX_SHARES:-1}" = 0 ] && echo OFF || echo ON))
# The sanitizer builds: Debug, without the program and the benchmarks. The address build is
# clang's and also makes the libFuzzer harnesses (TARVEX_FUZZ_HARNESSES): the fuzzing then
# costs no third compile of the libraries, and clang compiles these builds in less time than g++.
sanitizer_options() {
  local compilers=()
  [ "$1" = address ] && compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTARVEX_FUZZ_HARNESSES=ON)
  echo "${lean[@]}" -DTARVEX_SANITIZE="$1" -DTARVEX_BUILD_APP=OFF -DTARVEX_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug "${compilers[@]}"
}
# Where the phases build and run the fuzz harnesses: the address build.
fuzz_build="${TARVEX_FUZZ_BUILD_DIR:-$top/build-address}"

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

# Ends a process and everything it started.
kill_tree() {
  local child
  for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do kill_tree "$child"; done
  kill "$1" 2>/dev/null || true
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
