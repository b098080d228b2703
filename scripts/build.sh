#!/usr/bin/env bash
# Configures and builds into build/ (or $TARVEX_BUILD_DIR). Extra arguments go to cmake.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARVEX_BUILD_DIR:-$top/build}"
generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" "${generator[@]}" "$@"
else
  cmake "$build" "$@" >/dev/null
fi
jobs="${TARVEX_JOBS:-$(nproc)}"
cmake --build "$build" --parallel "$jobs" ${TARVEX_TARGETS:+--target $TARVEX_TARGETS}
