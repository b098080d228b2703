#!/usr/bin/env bash
# Runs the whole test suite with the processor oversubscribed: a CPU burner keeps
# every core busy while ctest runs twice as many tests at once as there are cores.
# A test that passes only on an idle machine fails here. The suite runs
# TARVEX_STRESS_RUNS times (default 3) and every run must pass; there are no
# retries. Builds first, as scripts/test.sh does (build/ or $TARVEX_BUILD_DIR).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
build="${TARVEX_BUILD_DIR:-$top/build}"
export QT_QPA_PLATFORM=offscreen

cores="$(nproc)"
burners="${TARVEX_STRESS_BURNERS:-$cores}"
parallel="${TARVEX_STRESS_PARALLEL:-$((2 * cores))}"
runs="${TARVEX_STRESS_RUNS:-3}"

stress-ng --cpu "$burners" --cpu-method matrixprod --quiet &
burner=$!
trap 'kill "$burner" 2>/dev/null || true; wait "$burner" 2>/dev/null || true' EXIT

failed=0
for run in $(seq 1 "$runs"); do
  start=$(date +%s)
  echo "== stress run $run of $runs: $burners burners, ctest --parallel $parallel, load $(cut -d' ' -f1-3 /proc/loadavg)"
  if ctest --test-dir "$build" --output-on-failure --no-tests=error --parallel "$parallel" --timeout 900 \
       ${TARVEX_STRESS_LABEL:+-L "$TARVEX_STRESS_LABEL"}; then
    echo "== stress run $run passed in $(( $(date +%s) - start )) s"
  else
    echo "== stress run $run FAILED after $(( $(date +%s) - start )) s"
    failed=1
  fi
done
exit "$failed"
