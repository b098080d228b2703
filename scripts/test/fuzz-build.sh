#!/usr/bin/env bash
# Phase: builds the libFuzzer harnesses of tests/fuzz into the address build (clang, see
# sanitizer_options), whose libraries they share with the AddressSanitizer tests.
# scripts/test.sh has the address build make them already (sanitizer-build.sh); this phase is
# for a run of its own.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
read -r -a options <<<"$(sanitizer_options address)"
TARVEX_BUILD_DIR="$fuzz_build" TARVEX_TARGETS="tarvex_fuzz_harnesses" "$top/scripts/build.sh" "${options[@]}"
