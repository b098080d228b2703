#!/usr/bin/env bash
# Installs what is missing, builds and starts the workbench on the simulated spectrometer.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$top/scripts/install-deps.sh"
build="${TARVEX_BUILD_DIR:-$top/build}"
echo "run.sh: building TarvexPlus in $build, then starting it (the first build takes a while: up to an hour on 2 cores; later ones seconds)" >&2
# The same unity build as the test script's, so the one build folder serves both
# commands and the workbench is built exactly as CI builds it.
TARVEX_UNITY="${TARVEX_UNITY:-ON}" TARVEX_TARGETS=TarvexPlus "$top/scripts/build.sh"
if [ -z "${TARVEX_SIM_DEVICES:-}" ] && [ -f "$top/resources/sim/default.json" ]; then
  export TARVEX_SIM_DEVICES="$top/resources/sim/default.json"
fi
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/TarvexPlus" "$@"
elif command -v xvfb-run >/dev/null 2>&1 && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec xvfb-run -a "$build/TarvexPlus" "$@"
else
  QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" exec "$build/TarvexPlus" "$@"
fi
