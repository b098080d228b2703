#!/usr/bin/env bash
# The long mixed session: the real window on the simulated spectrometers driven for
# TARVEX_SESSION_MINUTES (default 20) minutes by running-mode changes and acquisitions from the
# menu and from a remote controller, in an order drawn from TARVEX_SESSION_SEED (default 147).
# Fails when a menu Single or Continuous does nothing and says nothing, or a remote request goes
# unanswered, and prints the steps before it. Builds tarvex_mode_session_run first.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARVEX_BUILD_DIR:-$top/build}"
TARVEX_TARGETS=tarvex_mode_session_run "$top/scripts/build.sh" >/dev/null
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
for dir in home data config cache app runtime; do mkdir -p "$root/$dir"; done
chmod 700 "$root/runtime"
HOME="$root/home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" XDG_CACHE_HOME="$root/cache" \
  XDG_RUNTIME_DIR="$root/runtime" TARVEX_APP_DIR="$root/app" \
  TARVEX_SIM_DEVICES="$top/resources/sim/default.json" QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" \
  "$build/bench/tarvex_mode_session_run" "${TARVEX_SESSION_MINUTES:-20}" "${TARVEX_SESSION_SEED:-147}" 2>/dev/null
