#!/usr/bin/env bash
# Phase: the AddressSanitizer+UBSan (address) or ThreadSanitizer (thread) build of the test
# programs tests/sanitize-targets.txt names for it, in build-address or build-thread. The address
# build also makes the libFuzzer harnesses (fuzz-run.sh runs them; TARVEX_FUZZ_SECONDS=0 leaves
# them out), in the same run of the build, so that no other build runs in its folder later
# beside its tests.
#   sanitizer-build.sh address|thread
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
kind="$1"
mapfile -t targets < <(sanitized_targets "$kind")
[ ${#targets[@]} -gt 0 ] || exit 0
if [ "$kind" = address ] && [ "${TARVEX_FUZZ_SECONDS:-}" != "0" ]; then targets+=(tarvex_fuzz_harnesses); fi
read -r -a options <<<"$(sanitizer_options "$kind")"
TARVEX_BUILD_DIR="$top/build-$kind" TARVEX_TARGETS="${targets[*]}" "$top/scripts/build.sh" "${options[@]}"
