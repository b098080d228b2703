#!/usr/bin/env bash
# Phase: the file-by-file check. The unity builds (the test script's and the run script's) compile
# each target's sources in batches, where a source that misses an include it needs still compiles
# when an earlier source of its batch made that include; the build of one object per file
# (TARVEX_UNITY=OFF, a developer's build) then fails. This phase parses every source of the
# repository on its own, and every header alone (a header that a source includes first, before
# anything else, is checked alone by that source's check), with the options of its target and without
# precompiled headers, as a build of one object per file compiles them, and fails on any error or
# warning. It parses only (-fsyntax-only): the code generation is the same in both builds and the
# unity build compiles it; parsing alone costs a small part of a compile.
#   file-check.sh            (the build folder is $TARVEX_FILE_CHECK_DIR, default build-files;
#                             TARVEX_FILE_CHECK_ONLY, a Python regular expression, checks only the
#                             files whose path it matches, e.g. those a change touched)
# CXX chooses the compiler (clang++ where installed, else g++), TARVEX_JOBS how many at once.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
check="${TARVEX_FILE_CHECK_DIR:-$top/build-files}"
compiler="${CXX:-}"
if [ -z "$compiler" ]; then
  if command -v clang++ >/dev/null 2>&1; then compiler=clang++; else compiler=g++; fi
fi
case "$compiler" in
  *clang*) c_compiler="${compiler/clang++/clang}" ;;
  # GCC's precompiled headers are read only as a source's first include: every file parses all.
  *) c_compiler="${compiler/g++/gcc}"; export TARVEX_FILE_CHECK_PCH=0 ;;
esac
# The configuration of a build of one object per file; nothing is compiled in this folder.
cmake -S "$top" -B "$check" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_C_COMPILER="$c_compiler" \
  -DTARVEX_UNITY=OFF -DTARVEX_PCH=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON "${lean[@]}" >"$check.configure.log" 2>&1 \
  || { cat "$check.configure.log"; exit 1; }
# The generated headers the sources include: the protocol's message classes (which the moc of
# their target reads too), then the moc and uic output of every target; neither waits for the
# target's libraries, which the build graph would build first.
while read -r proto_out; do
  [ -n "$proto_out" ] || continue
  # protoc's rule has no input but the schema and protoc; its order-only edges would build libraries.
  command=$(ninja -C "$check" -t commands "$proto_out" | grep -m1 protoc)
  sh -c "$command"
done < <(ninja -C "$check" -t targets all | sed -n 's/^\([^:]*\.pb\.h\): CUSTOM_COMMAND$/\1/p' | grep -v "^/")
find "$check" -name AutogenInfo.json -path '*_autogen.dir/*' -print0 |
  xargs -0 -P "$jobs" -I{} sh -c 'cd "$(dirname "$(dirname "$(dirname "$1")")")" && cmake -E cmake_autogen "$1" RelWithDebInfo' _ {} \
  >"$check/autogen.log" 2>&1 || { cat "$check/autogen.log"; exit 1; }
# One line per check (the file checked, the folder to run in, the precompiled header it shares or
# "-", the one that one extends or "-", then the compiler's arguments) and one per precompiled header of library headers that files
# of a target share (see file-check-plan.py: each holds only what its files include themselves
# before their first line of code, so a missing include is still missed).
list="$check/file-check.commands"
pchs="$check/file-check.pch"
rm -rf "$check/file-check-pch"
trap 'rm -rf "$check/file-check-pch"' EXIT
TARVEX_JOBS="$jobs" python3 "$(dirname "${BASH_SOURCE[0]}")/file-check-plan.py" \
  "$check/compile_commands.json" "$top" "$check" "$list" "$pchs"
# A precompiled header that does not build leaves its files to parse every header themselves. Each
# line begins with its place in its chain: one that extends another is built after it.
for level in 0 1; do
  awk -v level="$level" '$1 == level' "$pchs" | tr '\n' '\0' | xargs -0 -r -P "$jobs" -n 1 sh -c '
    eval "set -- $1"; out="$3"; dir="$4"; shift 4
    (cd "$dir" && "$@" >"$out.log" 2>&1) || rm -f "$out"' _
done
log="$check/file-check.log"
: >"$log"
status=0
# Each check writes its diagnostics to the log; a check that fails or warns names its file.
tr '\n' '\0' <"$list" | xargs -0 -r -P "$jobs" -n 1 sh -c '
  eval "set -- $1"; file="$1"; dir="$2"; pch="$3"; fallback="$4"; shift 4
  parse() {
    header="$1"; shift
    if [ "$header" != - ] && [ -f "$header" ]; then
      compiler="$1"; shift
      (cd "$dir" && "$compiler" -include-pch "$header" "$@" 2>&1)
    else
      (cd "$dir" && "$@" 2>&1)
    fi
  }
  status=0; out=$(parse "$pch" "$@") || status=$?
  # What a chained header lost (see file-check-plan.py) can fail or warn a file that compiles
  # cleanly: then only the result with the first link counts.
  if { [ "$status" != 0 ] || [ -n "$out" ]; } && [ "$fallback" != - ]; then
    status=0; out=$(parse "$fallback" "$@") || status=$?
  fi
  if [ "$status" != 0 ]; then printf "== FAILED %s\n%s\n" "$file" "$out"; exit 0; fi
  if [ -n "$out" ]; then printf "== WARNED %s\n%s\n" "$file" "$out"; fi' _ >>"$log" || status=$?
if grep -q '^== \(FAILED\|WARNED\)' "$log"; then
  cat "$log"
  echo "== the file-by-file check failed: $(grep -c '^== FAILED' "$log") file(s) do not compile alone, $(grep -c '^== WARNED' "$log") warn"
  exit 1
fi
[ "$status" = 0 ] || { cat "$log"; exit "$status"; }
echo "== file-by-file check: every source and header compiles alone, without warnings"
