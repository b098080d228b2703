#!/usr/bin/env bash
# Times the numeric kernels side by side with the Python peers a user would pick
# instead (numpy/scipy, and a transcription of pybaselines' banded solves), on
# the same spectra and parameters, interleaved ours / peers / ours, and prints
# the ratio table (ratio = our time / peer time; the better of our two runs).
# The stray-light row compares with the memory-bandwidth bound measured in the
# same run. Needs a built build/bench/tarvex_bench (scripts/build.sh).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bench="${TARVEX_BENCH:-$top/build/${TARVEX_BUILD_DIR:+../$TARVEX_BUILD_DIR/}bench/tarvex_bench}"
[ -x "$bench" ] || bench="$top/build/bench/tarvex_bench"
[ -x "$bench" ] || { echo "no tarvex_bench: run scripts/build.sh first" >&2; exit 1; }
peers="$top/bench/peers/processing_peers.py"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 "$peers" check "$top/tests/processing/reference/baselines.txt"
/usr/bin/python3 "$peers" inputs "$work"
export TARVEX_PEER_INPUTS="$work"
filter='^peers/|BM_SequentialReadBandwidth|BM_StrayLightPerFrame/2048$'
ours() {
  "$bench" --benchmark_filter="$filter" --benchmark_min_time=0.3 --benchmark_format=json >"$1" 2>/dev/null
}
ours "$work/ours1.json"
# The peers run as their users run them: without this machine's OpenBLAS overrides.
env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE /usr/bin/python3 "$peers" time "$work" >"$work/peers.txt"
ours "$work/ours2.json"

/usr/bin/python3 - "$work" <<'PY'
import json, os, sys
work = sys.argv[1]
def load(name):
    out = {}
    for b in json.load(open(os.path.join(work, name)))["benchmarks"]:
        if b.get("error_occurred"):
            continue
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b["time_unit"]]
        out[b["name"]] = (b["real_time"] * scale, b)
    return out
runs = [load("ours1.json"), load("ours2.json")]
ours = {k: min(r[k][0] for r in runs if k in r) for k in set(runs[0]) | set(runs[1])}
peers = {}
for line in open(os.path.join(work, "peers.txt")):
    name, value = line.split()
    peers[name] = float(value)
print("| kernel | size | ours (µs) | peer (µs) | ratio |")
print("|---|---|---|---|---|")
for name, peer in peers.items():
    key = "peers/" + name
    if key in ours:
        print("| %s | %s | %.1f | %.1f | %.2f |" % (name.split("/")[0], name.split("/")[1], ours[key], peer, ours[key] / peer))
stray = [r["BM_StrayLightPerFrame/2048"] for r in runs if "BM_StrayLightPerFrame/2048" in r]
band = [r["BM_SequentialReadBandwidth"] for r in runs if "BM_SequentialReadBandwidth" in r]
if stray and band:
    rate = max(b[1]["bytes_per_second"] for b in band)
    bound = 2048 * 2048 * 8 / rate * 1e6
    mine = min(s[0] for s in stray)
    print("| stray-light correction | 2048² | %.1f | bound %.1f | %.2f |" % (mine, bound, mine / bound))
print("load average: %s" % open("/proc/loadavg").read().split()[:3])
PY
