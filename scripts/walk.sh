#!/usr/bin/env bash
# Walks the workbench end to end (tests/walk, the program tarvex_walk of the build) on the
# simulated devices under a virtual X display of 1600x1000. The screenshots, the sessions'
# records and summary.json are kept in <build>/walk. Exits non-zero when a step or a check fails.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARVEX_BUILD_DIR:-$top/build}"
walk="$build/tarvex_walk"
if [ ! -x "$walk" ]; then
  echo "walk: $walk is not built (scripts/build.sh builds it)" >&2
  exit 1
fi
export QT_QPA_PLATFORM=xcb
# The walk brings its own session bus: without one, a platform with dbus-launch installed
# starts a bus daemon as a child of the program, which the walk's check of the children the
# program leaves would count. The bus daemon of dbus-run-session is its own child, not the walk's.
exec dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" "$walk" --out "$build/walk"
