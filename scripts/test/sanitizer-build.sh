#!/usr/bin/env bash
# Phase: the AddressSanitizer+UBSan (address) or ThreadSanitizer (thread) build of the test
# programs tests/sanitize-targets.txt names for it, in build-address or build-thread.
#   sanitizer-build.sh address|thread
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
kind="$1"
mapfile -t targets < <(sanitized_targets "$kind")
[ ${#targets[@]} -gt 0 ] || exit 0
read -r -a options <<<"$(sanitizer_options "$kind")"
TARVEX_BUILD_DIR="$top/build-$kind" TARVEX_TARGETS="${targets[*]}" "$top/scripts/build.sh" "${options[@]}"
