#!/usr/bin/env bash
# Phase: the network-library reply limits with the leak detector on, in the address build: a
# refused hostile reply must leave nothing behind (the test checks right after them; the
# check at exit would only see the test program's own Qt teardown).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
read -r -a options <<<"$(sanitizer_options address)"
TARVEX_BUILD_DIR="$top/build-address" TARVEX_TARGETS="test_library" "$top/scripts/build.sh" "${options[@]}"
ASAN_OPTIONS="detect_leaks=1:leak_check_at_exit=0" UBSAN_OPTIONS="print_stacktrace=1" QT_QPA_PLATFORM=offscreen \
  TARVEX_SOURCE_DIR="$top" "$top/build-address/tests/library/test_library" --gtest_filter='NetworkReplyLimits.*'
