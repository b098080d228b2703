#!/usr/bin/env bash
# Phase: a short run of every libFuzzer harness fuzz-build.sh built. By default the harnesses
# share TARVEX_FUZZ_PHASE_SECONDS of fuzzing time: 270 s on four build jobs or more, on fewer
# a quarter of that per job (each harness still gets its minimum, see scripts/fuzz.sh);
# TARVEX_FUZZ_SECONDS=N gives each harness N s instead.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# The harnesses are those of the address build (fuzz-build.sh).
export TARVEX_FUZZ_BUILD_DIR="${TARVEX_FUZZ_BUILD_DIR:-$fuzz_build}"
if [ -n "${TARVEX_FUZZ_SECONDS:-}" ]; then
  TARVEX_FUZZ_NOBUILD=1 "$top/scripts/fuzz.sh" "$TARVEX_FUZZ_SECONDS"
else
  # The harnesses run one per job, so the phase costs its seconds once per job: on a machine of
  # two cores the full phase would be a tenth of the whole run's processor time, on top of
  # builds that already fill both cores; each harness still reads all its seeds and mutates
  # them for its few seconds, and a machine of four cores or more fuzzes as long as before.
  phase_seconds=$(( jobs >= 4 ? 270 : 270 * jobs / 4 ))
  TARVEX_FUZZ_NOBUILD=1 TARVEX_FUZZ_PHASE_SECONDS="${TARVEX_FUZZ_PHASE_SECONDS:-$phase_seconds}" "$top/scripts/fuzz.sh"
fi
