#!/usr/bin/env bash
# The memory soak: the real window on the simulated spectrometer in continuous acquisition at
# 1 ms with the live plot and a remote controller asking for the processed spectrum without
# pause, for TARVEX_SOAK_MINUTES (default 30) minutes. Prints the resident memory every
# TARVEX_SOAK_SAMPLE_S seconds (default 30) and the growth after the first minute; fails when it
# is 5 MiB or more. Builds tarvex_soak_run first (build/ or $TARVEX_BUILD_DIR).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARVEX_BUILD_DIR:-$top/build}"
TARVEX_TARGETS=tarvex_soak_run "$top/scripts/build.sh" >/dev/null
minutes="${TARVEX_SOAK_MINUTES:-30}"
sample="${TARVEX_SOAK_SAMPLE_S:-30}"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
for dir in home data config cache app runtime; do mkdir -p "$root/$dir"; done
chmod 700 "$root/runtime"
out="$root/soak.txt"
HOME="$root/home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" XDG_CACHE_HOME="$root/cache" \
  XDG_RUNTIME_DIR="$root/runtime" TARVEX_APP_DIR="$root/app" \
  TARVEX_SIM_DEVICES="$top/resources/sim/default.json" QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" \
  ${TARVEX_SOAK_WRAPPER:-} "$build/bench/tarvex_soak_run" "$minutes" "$sample" 2>/dev/null | tee "$out"
line="$(grep '^soak ' "$out" || true)"
if [ -z "$line" ]; then
  echo "memory-soak: the run ended without its summary" >&2
  exit 1
fi
growth="$(echo "$line" | sed -n 's/.* growth_kib \(-\?[0-9]*\).*/\1/p')"
if [ "$growth" -ge 5120 ]; then
  echo "memory-soak: resident memory grew by $growth KiB after the first minute (bound 5120 KiB)" >&2
  exit 1
fi
echo "memory-soak: resident memory grew by $growth KiB after the first minute (bound 5120 KiB)"
