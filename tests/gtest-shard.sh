#!/usr/bin/env bash
# Runs one share of a GoogleTest program's tests in a single process:
#   gtest-shard.sh PROGRAM SHARES INDEX
# The share is every SHARES-th test of the program's list, from INDEX on, named in
# --gtest_filter (not GTEST_SHARD_INDEX: tests that start their own program again
# with a filter would inherit the shard and run nothing). The tests named in
# long-tests.txt beside this script (those that wait for tens of seconds on serial lines
# and timers) come first in that list, so that each falls to a share of its own.
set -euo pipefail
program="$1" shares="$2" index="$3"
mapfile -t listed < <("$program" --gtest_list_tests | awk '/^[^ ]/ { suite = $1; next } { print suite $1 }')
declare -A long=()
long_list="$(dirname "${BASH_SOURCE[0]}")/long-tests.txt"
if [ -f "$long_list" ]; then
  while read -r name _; do
    case "$name" in ""|\#*) continue ;; esac
    long["$name"]=1
  done <"$long_list"
fi
tests=()
for t in "${listed[@]}"; do [ -z "${long[$t]:-}" ] || tests+=("$t"); done
for t in "${listed[@]}"; do [ -n "${long[$t]:-}" ] || tests+=("$t"); done
filter=""
for ((k = index; k < ${#tests[@]}; k += shares)); do filter+="${tests[k]}:"; done
if [ -z "$filter" ]; then
  echo "no test falls to share $index of $shares"
  exit 0
fi
exec "$program" --gtest_filter="${filter%:}"
