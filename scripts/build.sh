#!/usr/bin/env bash
# Configures and builds into build/ (or $TARVEX_BUILD_DIR). Extra arguments go to cmake.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TARVEX_BUILD_DIR:-$top/build}"
# The compiler cache keys on paths relative to the checkout, so a clone in another
# folder reuses the objects of a build of the same sources.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$top}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
# TARVEX_UNITY=ON/OFF in the environment chooses the unity build (see CMakeLists.txt);
# the test script turns it on for every build it makes.
unity=()
if [ -n "${TARVEX_UNITY:-}" ]; then unity=(-DTARVEX_UNITY="$TARVEX_UNITY"); fi
# A new build folder is compiled by clang where it is installed (the install step installs it):
# it compiles this code in about a quarter less processor time than g++. CC and CXX choose
# another compiler; a build folder keeps the compiler it was configured with.
compilers=()
if [ ! -f "$build/CMakeCache.txt" ] && [ -z "${CXX:-}" ] && command -v clang++ >/dev/null 2>&1; then
  compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
fi
generator=()
if command -v ninja >/dev/null 2>&1; then generator=(-G Ninja); fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" "${generator[@]}" "${compilers[@]}" "${unity[@]}" "$@"
else
  cmake "$build" "${unity[@]}" "$@" >/dev/null
fi
jobs="${TARVEX_JOBS:-$(nproc)}"
cmake --build "$build" --parallel "$jobs" ${TARVEX_TARGETS:+--target $TARVEX_TARGETS}
