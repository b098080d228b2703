#!/usr/bin/env bash
# Phase: every CTest test of the build, then the GoogleTest count behind the shares (each
# share prints its own).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
export QT_QPA_PLATFORM=offscreen
status=0
ctest --test-dir "$build" --output-on-failure --no-tests=error --parallel "$tests_at_once" --timeout 600 || status=$?
gtest_count "$build" "tests"
exit "$status"
