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
# The walk offers its own pseudo-terminals; the machine's serial lines are not its to write to.
export TARVEX_SYSTEM_SERIAL_PORTS=0
# No session bus, as on an operator's machine without a desktop session: the toolkit must not
# have one launched (dbus-launch and its bus daemon would outlive the program, and the walk's
# check of the children the program leaves counts them). TARVEX_WALK_SESSION_BUS=1 walks with a
# bus of its own instead (dbus-run-session's daemon is its own child, not the walk's).
if [ "${TARVEX_WALK_SESSION_BUS:-0}" = 1 ]; then
  exec dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" "$walk" --out "$build/walk"
fi
exec env -u DBUS_SESSION_BUS_ADDRESS xvfb-run -a -s "-screen 0 1600x1000x24" "$walk" --out "$build/walk"
