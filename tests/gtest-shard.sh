#!/usr/bin/env bash
# Runs one share of a GoogleTest program's tests in a single process:
#   gtest-shard.sh PROGRAM SHARES INDEX
# The share is every SHARES-th test of the program's list, from INDEX on, named in
# --gtest_filter (not GTEST_SHARD_INDEX: tests that start their own program again
# with a filter would inherit the shard and run nothing).
set -euo pipefail
program="$1" shares="$2" index="$3"
mapfile -t tests < <("$program" --gtest_list_tests | awk '/^[^ ]/ { suite = $1; next } { print suite $1 }')
filter=""
for ((k = index; k < ${#tests[@]}; k += shares)); do filter+="${tests[k]}:"; done
if [ -z "$filter" ]; then
  echo "no test falls to share $index of $shares"
  exit 0
fi
exec "$program" --gtest_filter="${filter%:}"
