#!/usr/bin/env bash
# Times the CI run (.ci/run, that is scripts/test.sh) on a chosen number of cores, the
# way CI gets it: a fresh clone of the committed HEAD in a folder of its own, pinned
# with taskset to the first N cores, with TARVEX_JOBS=N.
#   scripts/ci-budget.sh [-n cores] [--on list] [--cold] [--keep] [-- extra environment NAME=VALUE...]
#     -n N     cores to use (default 2, the smallest CI machine)
#     --on L   the cores to pin to, as taskset takes them (default the first N: 0-(N-1))
#     --cold   no compiler cache (CCACHE_DISABLE=1), as on a new machine
#     --keep   keep the clone (default: removed after the run)
# Prints test.sh's phase table with its total line, and the budget it is held to:
# 30 minutes cold, 12 minutes with the compiler cache filled by a build of the same
# commit. Exits non-zero when the run fails or takes longer than its budget.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cores=2
on=""
cold=0
keep=0
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    -n) cores="$2"; shift 2 ;;
    --on) on="$2"; shift 2 ;;
    --cold) cold=1; shift ;;
    --keep) keep=1; shift ;;
    --) shift; extra=("$@"); break ;;
    *) echo "usage: $0 [-n cores] [--on list] [--cold] [--keep] [-- NAME=VALUE...]" >&2; exit 2 ;;
  esac
done
available=$(nproc)
if [ "$cores" -gt "$available" ]; then
  echo "only $available cores here; asked for $cores" >&2
  exit 2
fi
budget=$(( cold ? 30 * 60 : 12 * 60 ))
[ -n "$on" ] || on="0-$((cores - 1))"

clone="$(mktemp -d "${TMPDIR:-/tmp}/tarvex-ci-budget.XXXXXX")"
cleanup() { [ "$keep" = 1 ] && echo "clone kept in $clone" || rm -rf "$clone"; }
trap cleanup EXIT
git clone -q "$top" "$clone/src"

env_args=(TARVEX_JOBS="$cores")
[ "$cold" = 1 ] && env_args+=(CCACHE_DISABLE=1)
log="$clone/ci-run.log"
echo "== .ci/run on cores $on ($([ "$cold" = 1 ] && echo cold || echo "with the compiler cache")), log in $log"
echo "== load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
start=$(date +%s)
status=0
(cd "$clone/src" && taskset -c "$on" env "${env_args[@]}" "${extra[@]}" bash .ci/run) >"$log" 2>&1 || status=$?
took=$(( $(date +%s) - start ))
sed -n '/^== phase times/,$p' "$log"
grep -E "tests passed|tests failed" "$log" || true
printf '== budget: %d:%02d of %d:00 (%s)\n' $((took / 60)) $((took % 60)) $((budget / 60)) \
  "$([ "$took" -le "$budget" ] && echo within || echo OVER)"
if [ "$status" != 0 ]; then
  echo "== the run failed (exit $status); the end of its log:"
  tail -60 "$log"
  keep=1
  exit "$status"
fi
[ "$took" -le "$budget" ]
