#!/usr/bin/env bash
# Times the numeric kernels side by side with the Python peers a user would pick
# instead (numpy/scipy, Python's sqlite3 for the library read, and a
# transcription of pybaselines' banded solves), on
# the same inputs and parameters, interleaved ours / peers / ours / peers, and
# prints the ratio table (ratio = our time / peer time). Both sides report the
# same statistic, the mean time per call over a batch of about 0.3 s, and each
# side keeps the better of its two runs. Every row names its peer, says whether
# it is the real library or a transcription, and gives the largest difference
# between both sides' outputs on the timed inputs. Every peer runs on one BLAS
# thread, as our kernels do (scikit-learn's PLS included). The stray-light row compares with the
# memory-bandwidth bound measured in the same run. Needs a built
# build/bench/tarvex_bench (scripts/build.sh).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bench="${TARVEX_BENCH:-${TARVEX_BUILD_DIR:-$top/build}/bench/tarvex_bench}"
[ -x "$bench" ] || bench="$top/build/bench/tarvex_bench"
[ -x "$bench" ] || { echo "no tarvex_bench: run scripts/build.sh first" >&2; exit 1; }
peers="$top/bench/peers/processing_peers.py"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The peers run as their users run them (without this machine's OpenBLAS
# overrides), on one thread as ours.
python() {
  env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 MKL_NUM_THREADS=1 \
    /usr/bin/python3 "$peers" "$@"
}
python check "$top/tests/processing/reference/baselines.txt"
python inputs "$work"
export TARVEX_PEER_INPUTS="$work"
filter='^peers/|BM_SequentialReadBandwidth|BM_StrayLightPerFrame/2048$|BM_QuantitativePlsFit$|BM_QuantitativePlsFitScikitLearnPeer'
ours() {
  "$bench" --benchmark_filter="$filter" --benchmark_min_time=0.3 --benchmark_format=json >"$1" 2>/dev/null
}
loads=()
for run in 1 2; do
  ours "$work/ours$run.json"
  python time "$work" >"$work/peers$run.txt"
  loads+=("$(cut -d' ' -f1-3 /proc/loadavg)")
done
python compare "$work" >"$work/compare.txt"

/usr/bin/python3 - "$work" "${loads[@]}" <<'PY'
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
for run in ("peers1.txt", "peers2.txt"):
    for line in open(os.path.join(work, run)):
        name, size, label, kind, value = line.rstrip("\n").split("\t")
        key = (name, size, label)
        peers[key] = (min(peers[key][0], float(value)) if key in peers else float(value), kind)
outputs = {}
for line in open(os.path.join(work, "compare.txt")):
    name, size, label, kind, text = line.rstrip("\n").split("\t")
    outputs[(name, size, label)] = text
print("| kernel | size | peer | ours (µs) | peer (µs) | ratio |")
print("|---|---|---|---|---|---|")
for (name, size, label), (peer, kind) in peers.items():
    key = "peers/%s/%s" % (name, size)
    if key in ours:
        print("| %s | %s | %s | %.1f | %.1f | %.2f |" % (name, size, label, ours[key], peer, ours[key] / peer))
stray = [r["BM_StrayLightPerFrame/2048"] for r in runs if "BM_StrayLightPerFrame/2048" in r]
band = [r["BM_SequentialReadBandwidth"] for r in runs if "BM_SequentialReadBandwidth" in r]
if stray and band:
    rate = max(b[1]["bytes_per_second"] for b in band)
    bound = 2048 * 2048 * 8 / rate * 1e6
    mine = min(s[0] for s in stray)
    print("| stray-light correction | 2048² | memory-bandwidth bound | %.1f | %.1f | %.2f |" % (mine, bound, mine / bound))
def named(run, name):
    """The run's time of benchmark name, whatever suffixes (/manual_time, ...) Google Benchmark added."""
    for key, value in run.items():
        if key == name or key.startswith(name + "/"):
            return value[0]
    return None
pls = [t for t in (named(r, "BM_QuantitativePlsFit") for r in runs) if t is not None]
sk = [t for t in (named(r, "BM_QuantitativePlsFitScikitLearnPeer") for r in runs) if t is not None]
if pls and sk:
    print("| PLS fit | 200 × 2048, 20 components | scikit-learn PLSRegression | %.1f | %.1f | %.2f |" % (min(pls), min(sk), min(pls) / min(sk)))
print()
print("Peers and outputs (both sides on the timed inputs):")
for (name, size, label), (peer, kind) in peers.items():
    what = "the real library" if kind == "real" else "a transcription of the library"
    print("- %s/%s: %s is %s; %s" % (name, size, label, what, outputs.get((name, size, label), "not compared")))
if pls and sk:
    print("- PLS fit: scikit-learn PLSRegression (scale=False, one BLAS thread) is the real library; "
          "its coefficients are compared with ours in the PLS tests")
print()
print("load average (1, 5, 15 min) after each run: %s" % "; ".join(sys.argv[2:]))
PY
