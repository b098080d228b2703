#!/usr/bin/env bash
# Phase: the tests of one sanitizer build (sanitizer-build.sh made it).
#   sanitizer-tests.sh address|thread
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
kind="$1"
mapfile -t targets < <(sanitized_targets "$kind")
[ ${#targets[@]} -gt 0 ] || exit 0
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=0" UBSAN_OPTIONS="print_stacktrace=1"
# Qt is not built with the sanitizer: accesses made inside its libraries are
# not checked (their locks are invisible); tests/tsan.supp names the rest.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1 suppressions=$top/tests/tsan.supp"
regex="$(IFS='|'; echo "${targets[*]}")"
ctest --test-dir "$top/build-$kind" --output-on-failure --no-tests=error --parallel "$tests_at_once" -L "^($regex)$"
gtest_count "$top/build-$kind" "$kind sanitizer tests"
