#!/usr/bin/env bash
# Phase: a short run of every libFuzzer harness fuzz-build.sh built. By default the harnesses
# share TARVEX_FUZZ_PHASE_SECONDS (270 s) of fuzzing time; TARVEX_FUZZ_SECONDS=N gives each
# harness N s instead.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
if [ -n "${TARVEX_FUZZ_SECONDS:-}" ]; then
  TARVEX_FUZZ_NOBUILD=1 "$top/scripts/fuzz.sh" "$TARVEX_FUZZ_SECONDS"
else
  TARVEX_FUZZ_NOBUILD=1 TARVEX_FUZZ_PHASE_SECONDS="${TARVEX_FUZZ_PHASE_SECONDS:-270}" "$top/scripts/fuzz.sh"
fi
