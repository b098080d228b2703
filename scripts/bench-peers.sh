#!/usr/bin/env bash
# Times the numeric kernels side by side with the Python peers a user would pick
# instead (numpy/scipy, scikit-learn for PLS and PCA, PyTorch for the network,
# Python's sqlite3 for the library read, and a transcription of pybaselines'
# banded solves), on the same inputs and parameters, and prints the ratio table
# (ratio = our time / peer time, lower is better). The start-up rows
# (scripts/bench/startup-peers.sh) compare the program's start under a virtual display with
# LabPlot's and a minimal Qt main window's.
#
# Rounds (TARVEX_BENCH_ROUNDS, 5) go ours / peers / ours / peers ...; in every
# round each peer row runs in a Python process of its own. Both sides run in one environment on
# every row (the same OpenBLAS kernel choice, cache size and BLAS threads; a machine's
# OPENBLAS_CORETYPE and OPENBLAS_L2_SIZE are taken off both unless TARVEX_BENCH_BLAS_OVERRIDES=keep),
# printed at the table's foot with the OpenBLAS kernel each side ran. Both sides run pinned
# to the same processors (TARVEX_BENCH_CPUS, a taskset list; four of the ones this
# script may use unless given), report the same statistic (the mean time per call
# over a batch of about 0.3 s, what Google Benchmark reports), and every row shows
# the median of its per-round ratios with their spread (lowest-highest), so a row
# near its goal can be judged; the load average after each round is printed too.
# Every row names its peer, says whether it is the real library or a
# transcription, and gives the largest difference between both sides' outputs on
# the timed inputs (the network's rows: PyTorch run on the weights our benchmark saved, its
# class probabilities, or the loss of a training step and the weights it left, within 1e-4 relative; the HQI bare
# product's row: its products turned into scores by the same rule, against ours); a row
# whose outputs differ fails the script. The peers are installed when missing
# (scripts/bench/install-peers.sh: Debian's numpy, scipy, scikit-learn, PyTorch and LabPlot). Every peer runs on one BLAS thread, as our kernels do, but for
# the rows that name their threads. While the rows are measured, a busy loop runs on every
# processor not given to the benchmarks (TARVEX_BENCH_LOAD_CPUS, TARVEX_BENCH_LOAD_NICE), and
# the pool's own row runs TARVEX_BENCH_POOL_ROUNDS (9) rounds of its own, 4 workers against 1,
# each in a process of its own, judged round by round.
# The PCA rows (250 to 4,000 records of 2,048 points: uniform random records, and spectra-like ones
# whose singular values fall over decades) and the PLS rows (400 to 1,600, the same two kinds) pair
# their batches inside each round (bench/bench_quantitative.cpp, BM_QuantitativePcaPairedScikitLearn
# and BM_QuantitativePlsPairedScikitLearn): one benchmark process
# keeps scikit-learn's PCA in a Python process of its own and times ours, then the peer's,
# then ours, ..., TARVEX_BENCH_PCA_PAIRS (5) pairs, each batch at least a second after one
# untimed call, only one side working at a time; a round's figure is the median ratio of its
# pairs, each pair's ratio our batch's mean over the peer's next batch's. Timed once each,
# several seconds apart (the peer in a fresh process), a burst of the shared machine's load fell
# on one side of a round and not the other; paired, it moves both sides of a pair, and the
# median of the pairs leaves out the pair it split. The table's median and spread are
# over the rounds' figures, every pair's ratio is listed after it, and so are the per-round
# ratios of the PCA and baseline rows. Needs a built build/bench/tarvex_bench
# (scripts/build.sh). TARVEX_BENCH_ROWS, a regular expression of row names
# (e.g. 'libraryRead|cnnTrain', 'pca' for the PCA rows, 'pls' for the paired PLS rows), runs only those rows, without the
# start-up rows.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bench="${TARVEX_BENCH:-${TARVEX_BUILD_DIR:-$top/build}/bench/tarvex_bench}"
[ -x "$bench" ] || bench="$top/build/bench/tarvex_bench"
[ -x "$bench" ] || { echo "no tarvex_bench: run scripts/build.sh first" >&2; exit 1; }
# The peers it runs (numpy, scipy, scikit-learn, PyTorch, LabPlot) are installed when missing.
"$top/scripts/bench/install-peers.sh"
peers="$top/bench/peers/processing_peers.py"
work="$(mktemp -d)"
load_pids=()
stop_load() {
  [ ${#load_pids[@]} -gt 0 ] || return 0
  kill "${load_pids[@]}" 2>/dev/null || true
  wait "${load_pids[@]}" 2>/dev/null || true
  load_pids=()
}
trap 'stop_load; rm -rf "$work"' EXIT

# Both sides run in one environment on every row: the same OpenBLAS kernel choice and cache
# size, and one BLAS thread each (but for the rows that name their threads). Our kernels and
# numpy call the same OpenBLAS, so a core type or cache size forced on one side only decides
# the row. A machine's overrides (OPENBLAS_CORETYPE, OPENBLAS_L2_SIZE: some set them for older
# OpenBLAS builds) are taken off both sides, so each runs the kernel OpenBLAS picks for this
# processor, as a user's does; TARVEX_BENCH_BLAS_OVERRIDES=keep keeps them on both sides.
if [ "${TARVEX_BENCH_BLAS_OVERRIDES:-}" = keep ]; then
  blas_env=(env)
else
  blas_env=(env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE)
fi
threads_env=(OPENBLAS_NUM_THREADS=1 OMP_NUM_THREADS=1 MKL_NUM_THREADS=1)
python() {
  "${blas_env[@]}" "${threads_env[@]}" /usr/bin/python3 "$peers" "$@"
}
rounds="${TARVEX_BENCH_ROUNDS:-5}"
if [ -z "${TARVEX_BENCH_CPUS:-}" ]; then
  # The first four processors of the ones this script may run on.
  TARVEX_BENCH_CPUS="$(/usr/bin/python3 -c 'import os; print(",".join(str(c) for c in sorted(os.sched_getaffinity(0))[:4]))')"
fi
pin=(taskset -c "$TARVEX_BENCH_CPUS")
python check "$top/tests/processing/reference/baselines.txt"
python inputs "$work"
# The OpenBLAS kernel numpy runs in the peers' environment (ours is in the benchmark's context).
peer_kernel="$("${blas_env[@]}" "${threads_env[@]}" /usr/bin/python3 -c '
import numpy
try:
    from threadpoolctl import threadpool_info
    print(next(i["architecture"] for i in threadpool_info() if i.get("internal_api") == "openblas"))
except Exception:
    print("unknown")')"
# What both sides' environment holds, as one line for the table's foot.
both_env="$("${blas_env[@]}" "${threads_env[@]}" /bin/sh -c 'for v in OPENBLAS_CORETYPE OPENBLAS_L2_SIZE OPENBLAS_NUM_THREADS OMP_NUM_THREADS MKL_NUM_THREADS; do eval "printf \"%s=%s \" $v \"\${$v-(unset)}\""; done')"
export TARVEX_PEER_INPUTS="$work"
filter='^peers/|BM_SequentialReadBandwidth|BM_StrayLightPerFrame/2048$|BM_QuantitativePlsFit$|BM_QuantitativePlsFitScikitLearnPeer|BM_QuantitativePcaPairedScikitLearn/|BM_QuantitativePlsPairedScikitLearn/'
if [ -n "${TARVEX_BENCH_ROWS:-}" ]; then
  filter="^peers/(${TARVEX_BENCH_ROWS})/"
  if printf 'pca\n' | grep -Eqx "(${TARVEX_BENCH_ROWS})"; then
    filter="$filter|BM_QuantitativePcaPairedScikitLearn/"
  fi
  if printf 'pls\n' | grep -Eqx "(${TARVEX_BENCH_ROWS})"; then
    filter="$filter|BM_QuantitativePlsPairedScikitLearn/"
  fi
  export TARVEX_BENCH_ROWS TARVEX_BENCH_STARTUP=0
fi
ours() {
  "${pin[@]}" "${blas_env[@]}" "${threads_env[@]}" "$bench" --benchmark_filter="$filter" --benchmark_min_time=0.3 --benchmark_format=json >"$1" 2>/dev/null
}
# Other programs busy on the rest of the machine while every row is measured: one
# busy loop (a shell's `while :; do :; done`, processor only, no memory traffic of its own)
# pinned to each processor of TARVEX_BENCH_LOAD_CPUS, by default every processor this script
# may use but the benchmarks' ones; "none" measures without it. TARVEX_BENCH_LOAD_NICE (0)
# is the loops' niceness (on a machine others share, 19 keeps them from slowing the
# others' work). The loops end before the start-up rows.
load_cpus="$(/usr/bin/python3 - "$TARVEX_BENCH_CPUS" "${TARVEX_BENCH_LOAD_CPUS:-}" <<'PY'
import os, sys
def cpus(text):
    out = set()
    for part in text.split(","):
        low, _, high = part.partition("-")
        out.update(range(int(low), int(high or low) + 1))
    return out
given = sys.argv[2]
if given == "none":
    chosen = []
elif given:
    chosen = sorted(cpus(given))
else:
    chosen = [c for c in sorted(os.sched_getaffinity(0)) if c not in cpus(sys.argv[1])]
print(",".join(map(str, chosen)) or "none")
PY
)"
if [ "$load_cpus" != "none" ]; then
  for cpu in ${load_cpus//,/ }; do
    taskset -c "$cpu" nice -n "${TARVEX_BENCH_LOAD_NICE:-0}" sh -c 'while :; do :; done' &
    load_pids+=($!)
  done
fi
loads=()
for run in $(seq 1 "$rounds"); do
  ours "$work/ours$run.json"
  [ "$run" = 1 ] && count="$(python count "$work")"
  : >"$work/peers$run.txt"
  for row in $(seq 0 $((count - 1))); do
    "${pin[@]}" "${blas_env[@]}" "${threads_env[@]}" /usr/bin/python3 "$peers" time-row "$work" "$row" >>"$work/peers$run.txt"
  done
  loads+=("$(cut -d' ' -f1-3 /proc/loadavg)")
done
# The pool's scaling: TARVEX_BENCH_POOL_ROUNDS (9) rounds of one training step of the network
# on 4 workers pinned to the benchmarks' processors against the same step on 1 worker pinned
# to the first of them, each a process of its own, in turn (1 then 4, then 4 then 1, ...),
# judged round by round; the goal is 2.5 times in the median and 2.0 in every round. Each run
# also gives the share of its processors' time that other programs took meanwhile (from
# /proc/stat, less the run's own); a round where it passed TARVEX_BENCH_POOL_DISTURBED (0.10)
# in either run is run again, up to twice, and every try is printed.
pool_rounds="${TARVEX_BENCH_POOL_ROUNDS:-9}"
if [ -n "${TARVEX_BENCH_ROWS:-}" ] && ! [[ cnnTrain =~ ${TARVEX_BENCH_ROWS} ]]; then
  pool_rounds=0
fi
cat >"$work/pool_run.py" <<'PY'
import os, resource, subprocess, sys, time
bench, workers, cpus, out = sys.argv[1:5]
chosen = set()
for part in cpus.split(","):
    low, _, high = part.partition("-")
    chosen.update(range(int(low), int(high or low) + 1))
def busy():
    total = 0
    for line in open("/proc/stat"):
        name = line.split()[0]
        if name.startswith("cpu") and name[3:].isdigit() and int(name[3:]) in chosen:
            v = [int(x) for x in line.split()[1:]]
            total += sum(v) - v[3] - v[4]
    return total / os.sysconf("SC_CLK_TCK")
before, start = busy(), time.monotonic()
with open(out, "w") as f:
    subprocess.run(["taskset", "-c", cpus, bench, "--benchmark_filter=^peers/cnnTrain/%s/" % workers,
                    "--benchmark_min_time=0.3", "--benchmark_format=json"], stdout=f, stderr=subprocess.DEVNULL)
wall, used = time.monotonic() - start, busy() - before
child = resource.getrusage(resource.RUSAGE_CHILDREN)
print("%.3f" % max(0.0, (used - child.ru_utime - child.ru_stime) / (wall * len(chosen))))
PY
pool_loads=()
pool_tries=()
# The program's own BLAS threads (one per product, each worker its own), whatever this shell asks.
pool_run() {
  "${blas_env[@]}" env -u TARVEX_PEER_INPUTS -u OPENBLAS_NUM_THREADS /usr/bin/python3 "$work/pool_run.py" "$bench" "$1" "$2" "$work/pool$1-$3.json"
}
for run in $(seq 1 "$pool_rounds"); do
  for try in 1 2 3; do
    if [ $((run % 2)) = 1 ]; then
      one="$(pool_run 1 "${TARVEX_BENCH_CPUS%%[,-]*}" "$run")"
      four="$(pool_run 4 "$TARVEX_BENCH_CPUS" "$run")"
    else
      four="$(pool_run 4 "$TARVEX_BENCH_CPUS" "$run")"
      one="$(pool_run 1 "${TARVEX_BENCH_CPUS%%[,-]*}" "$run")"
    fi
    pool_tries+=("$run.$try $one $four $(/usr/bin/python3 -c 'import json, sys
t = [json.load(open(f))["benchmarks"][0]["real_time"] for f in sys.argv[1:]]
print("%.0f %.0f" % tuple(t))' "$work/pool1-$run.json" "$work/pool4-$run.json" 2>/dev/null || echo "- -")")
    /usr/bin/python3 -c 'import sys; sys.exit(0 if max(map(float, sys.argv[1:3])) <= float(sys.argv[3]) else 1)' \
      "$one" "$four" "${TARVEX_BENCH_POOL_DISTURBED:-0.10}" && break
  done
  pool_loads+=("$(cut -d' ' -f1-3 /proc/loadavg)")
done
stop_load
python compare "$work" >"$work/compare.txt"

TARVEX_POOL_ROUNDS="$pool_rounds" TARVEX_LOAD_CPUS="$load_cpus" TARVEX_POOL_LOADS="$(IFS=';'; echo "${pool_loads[*]:-}")" \
TARVEX_POOL_TRIES="$(IFS=';'; echo "${pool_tries[*]:-}")" TARVEX_PEER_KERNEL="$peer_kernel" TARVEX_BOTH_ENV="$both_env" \
/usr/bin/python3 - "$work" "$rounds" "$TARVEX_BENCH_CPUS" "${loads[@]}" <<'PY'
import json, os, statistics, sys
work, rounds, cpus = sys.argv[1], int(sys.argv[2]), sys.argv[3]
pool_rounds = int(os.environ.get("TARVEX_POOL_ROUNDS", "0"))
def load(name):
    out = {}
    for b in json.load(open(os.path.join(work, name)))["benchmarks"]:
        if b.get("error_occurred"):
            continue
        scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b["time_unit"]]
        out[b["name"]] = (b["real_time"] * scale, b)
    return out
runs = [load("ours%d.json" % r) for r in range(1, rounds + 1)]
def named(run, name):
    """The run's time of benchmark name, whatever suffixes (/real_time, /manual_time, ...) Google Benchmark added."""
    for key, value in run.items():
        if key == name or key.startswith(name + "/"):
            return value[0]
    return None
peer_runs = []
labels = {}
for r in range(1, rounds + 1):
    times = {}
    for line in open(os.path.join(work, "peers%d.txt" % r)):
        name, size, label, kind, value = line.rstrip("\n").split("\t")
        times[(name, size, label)] = float(value)
        labels[(name, size, label)] = kind
    peer_runs.append(times)
outputs = {}
differing = []
for line in open(os.path.join(work, "compare.txt")):
    name, size, label, kind, text, verdict = line.rstrip("\n").split("\t")
    outputs[(name, size, label)] = text
    if verdict != "agree":
        differing.append("%s/%s against %s: %s" % (name, size, label, text))
# The rows whose benchmark found its outputs apart from the peer's (it reports an error).
for r in range(1, rounds + 1):
    for b in json.load(open(os.path.join(work, "ours%d.json" % r)))["benchmarks"]:
        if b.get("error_occurred") and "outputs differ" in b.get("error_message", ""):
            differing.append("%s (round %d): %s" % (b["name"], r, b["error_message"]))
per_round = []
def row(kernel, size, peer, mine, theirs, round_ratios=None):
    """One line: medians of both sides and of the per-round ratios, with the ratios' spread.
    round_ratios, when given, are the rounds' own figures (a round that paired its batches
    gives its median pair), else a round's ratio is its time over the peer's."""
    if round_ratios is None:
        round_ratios = [a / b if a is not None and b is not None and b > 0 else None for a, b in zip(mine, theirs)]
    kept = [(a, b, q) for a, b, q in zip(mine, theirs, round_ratios) if a is not None and b is not None and q is not None]
    if not kept:
        return
    pairs = [(a, b) for a, b, _ in kept]
    ratios = [q for _, _, q in kept]
    if kernel in ("PCA", "PLS", "computeAirPlsBaseline", "computePsalsaBaseline"):
        per_round.append("- %s %s: %s" % (kernel, size, " ".join("%.2f" % r for r in ratios)))
    print("| %s | %s | %s | %.1f | %.1f | %.2f | %.2f-%.2f |" % (
        kernel, size, peer, statistics.median(a for a, _ in pairs), statistics.median(b for _, b in pairs),
        statistics.median(ratios), min(ratios), max(ratios)))
print("| kernel | size | peer | ours (µs) | peer (µs) | ratio (median) | ratio (spread) |")
print("|---|---|---|---|---|---|---|")
for (name, size, label) in labels:
    mine = [named(r, "peers/%s/%s" % (name, size)) for r in runs]
    theirs = [p.get((name, size, label)) for p in peer_runs]
    row(name, size, label, mine, theirs)
bound = []
for r in runs:
    band = named(r, "BM_SequentialReadBandwidth")
    bound.append(2048 * 2048 * 8 / r["BM_SequentialReadBandwidth"][1]["bytes_per_second"] * 1e6
                 if band is not None else None)
row("stray-light correction", "2048²", "memory-bandwidth bound", [named(r, "BM_StrayLightPerFrame/2048") for r in runs], bound)
row("PLS fit", "200 × 2048, 20 components", "scikit-learn PLSRegression",
    [named(r, "BM_QuantitativePlsFit") for r in runs], [named(r, "BM_QuantitativePlsFitScikitLearnPeer") for r in runs])
# The second argument of the PCA rows: 0 for uniform random records, 1 for spectra-like ones.
PCA_ROWS = tuple((n, kind, "%d × 2048" + (" spectra-like" if kind else ""))
                 for kind in (0, 1) for n in (250, 500, 1000, 2000, 4000))
# The paired PLS rows (20 latent variables), the same two kinds of input.
PLS_ROWS = tuple((n, kind, "%d × 2048, 20 components" + (" spectra-like" if kind else ""))
                 for kind in (0, 1) for n in (400, 800, 1200, 1600))
def paired(run, name, key):
    """A counter of the paired row name in one round's run, or None."""
    for k, (_, b) in run.items():
        if k == name or k.startswith(name + "/"):
            return b.get(key)
    return None
pca_pairs = []
for kernel, bench_name, rows_of, peer in (("PCA", "BM_QuantitativePcaPairedScikitLearn", PCA_ROWS, "scikit-learn PCA (full)"),
                                          ("PLS", "BM_QuantitativePlsPairedScikitLearn", PLS_ROWS, "scikit-learn PLSRegression")):
  for n, kind, size in rows_of:
    # A round of a paired row pairs its batches (ours, the peer's, ours, ...): its figure is the
    # median ratio of its pairs; the sides' times are the medians of their batches.
    name = "%s/%d/%d" % (bench_name, n, kind)
    peer_seconds = [paired(r, name, "peer_seconds") for r in runs]
    row(kernel, size % n, peer, [named(r, name) for r in runs],
        [t * 1e6 if t is not None else None for t in peer_seconds], [paired(r, name, "ratio") for r in runs])
    rounds_pairs = []
    for r in runs:
        ratios, i = [], 1
        while paired(r, name, "ratio_%d" % i) is not None:
            ratios.append("%.2f" % paired(r, name, "ratio_%d" % i))
            i += 1
        if ratios:
            rounds_pairs.append(" ".join(ratios))
    if rounds_pairs:
        pca_pairs.append("- %s %s: %s" % (kernel, size % n, " | ".join(rounds_pairs)))
# The pool's own scaling, judged round by round: a round's four-worker step against its
# one-worker step (0.40 is four workers 2.5 times as fast as one), from its own rounds.
pool = []
for r in range(1, pool_rounds + 1):
    try:
        four, one = (named(load("pool%d-%d.json" % (w, r)), "peers/cnnTrain/%d" % w) for w in (4, 1))
    except (OSError, ValueError):
        four = one = None
    pool.append((four, one))
row("cnnTrain, 4 workers against 1", "batch of 8", "the same network on 1 worker",
    [f for f, _ in pool], [o for _, o in pool])
if per_round:
    print()
    print("Ratios round by round (ours / peer):")
    for line in per_round:
        print(line)
if pca_pairs:
    print()
    print("PCA and PLS: the ratio of every pair of batches, round after round (a round's figure is its median):")
    for line in pca_pairs:
        print(line)
print()
print("Peers and outputs (both sides on the timed inputs):")
for (name, size, label), kind in labels.items():
    what = "the real library" if kind == "real" else "a transcription of the library"
    print("- %s/%s: %s is %s; %s" % (name, size, label, what, outputs.get((name, size, label), "not compared")))
def counter(name, key):
    values = [r[k][1].get(key) for r in runs for k in r if k == name or k.startswith(name + "/")]
    values = [v for v in values if v is not None]
    return "%.3g" % max(values) if values else "not compared"
# Only the rows this run measured.
if any(named(r, "BM_QuantitativePlsFitScikitLearnPeer") is not None for r in runs):
    print("- PLS fit: scikit-learn PLSRegression (scale=False, one BLAS thread) is the real library, timed on X; "
          "its coefficients and predictions of the same (uncentred) model differ from ours by %s and %s relative"
          % (counter("BM_QuantitativePlsFitScikitLearnPeer", "coefficients_rel_diff"),
             counter("BM_QuantitativePlsFitScikitLearnPeer", "predictions_rel_diff")))
# The paired rows' outputs: what was compared, from each row's counters.
def pls_outputs(name):
    return ("scikit-learn PLSRegression (scale=False, one BLAS thread), paired batch for batch, is the real "
            "library; its coefficients and predictions of the same (uncentred) model differ from ours by %s and %s "
            "relative" % (counter(name, "coefficients_rel_diff"), counter(name, "predictions_rel_diff")))
def pca_outputs(name):
    return ("scikit-learn PCA(svd_solver=\"full\"), one BLAS thread, is the real library; its scores and loadings "
            "differ from ours (each component up to its sign) by %s and %s relative, its singular values by %s "
            "relative to the largest" % (counter(name, "scores_rel_diff"), counter(name, "loadings_rel_diff"),
                                         counter(name, "singular_values_rel_diff")))
for kernel, bench_name, rows_of, outputs_of in (("PLS", "BM_QuantitativePlsPairedScikitLearn", PLS_ROWS, pls_outputs),
                                                ("PCA", "BM_QuantitativePcaPairedScikitLearn", PCA_ROWS, pca_outputs)):
    for n, kind, size in rows_of:
        name = "%s/%d/%d" % (bench_name, n, kind)
        if any(named(r, name) is not None for r in runs):
            print("- %s %s: %s" % (kernel, size % n, outputs_of(name)))
print("- cnnTrain/cnnForward: ours is the network with 1 or 4 workers, one batch of 8 (samples/s = 8 / time)")
print()
print("%d rounds, both sides pinned to processors %s" % (rounds, cpus))
# Both sides' environment, the same on every row (the pool's rows keep the program's own BLAS
# thread count), and the OpenBLAS kernel each side ran.
kernels = {json.load(open(os.path.join(work, "ours%d.json" % r))).get("context", {}).get("openblas_kernel", "unknown")
           for r in range(1, rounds + 1)}
peer_kernel = os.environ.get("TARVEX_PEER_KERNEL", "unknown")
print("environment of both sides on every row: %s" % os.environ.get("TARVEX_BOTH_ENV", "").strip())
print("OpenBLAS kernel: ours %s, the peers' numpy %s" % ("/".join(sorted(kernels)), peer_kernel))
if peer_kernel != "unknown" and {k.lower() for k in kernels} != {peer_kernel.lower()}:
    differing.append("the two sides ran different OpenBLAS kernels (ours %s, the peers' %s)"
                     % ("/".join(sorted(kernels)), peer_kernel))
print("load average (1, 5, 15 min) after each round: %s" % "; ".join(sys.argv[4:]))
load_cpus = os.environ.get("TARVEX_LOAD_CPUS", "none")
print("other programs busy meanwhile: %s" % (
    "none" if load_cpus == "none" else "a busy loop pinned to each of processors " + load_cpus))
speedups = [o / f for f, o in pool if f and o]
if speedups:
    median = statistics.median(speedups)
    print("pool: 4 workers on %s against 1 worker on its first, %d rounds: speed-up per round %s; "
          "median %.2f, lowest %.2f (goal: median 2.5, every round 2.0): %s" % (
              cpus, len(speedups), " ".join("%.2f" % x for x in speedups), median, min(speedups),
              "met" if median >= 2.5 and min(speedups) >= 2.0 and len(speedups) == pool_rounds else "NOT MET"))
    print("load average (1, 5, 15 min) after each pool round: %s" % os.environ.get("TARVEX_POOL_LOADS", ""))
    # What the other programs left of the four processors bounds the speed-up: a try whose
    # speed-up is near it used all of it.
    def described(t):
        name, share1, share4, one, four = t.split()
        try:
            return "%s: %s %s, %s %s µs, speed-up %.2f of %.2f processors left" % (
                name, share1, share4, one, four, float(one) / float(four), 4 * (1 - float(share4)))
        except ValueError:
            return "%s: %s %s, %s %s" % (name, share1, share4, one, four)
    print("pool tries (round.try: others' share of the processors during the 1- and the 4-worker run, "
          "their times): %s" % "; ".join(described(t) for t in os.environ.get("TARVEX_POOL_TRIES", "").split(";") if t))
if differing:
    print()
    print("ROWS WHOSE OUTPUTS DIFFER (their times do not count):")
    for line in differing:
        print("- " + line)
    sys.exit(1)
PY

# The start-up as a user sees it (first mapped window, settled, the chooser answerable), beside
# LabPlot and a minimal Qt main window under a virtual display, on four processors and on one, in
# TARVEX_BENCH_STARTUP_ROUNDS (9) interleaved rounds each (TARVEX_BENCH_STARTUP=0 skips it).
if [ "${TARVEX_BENCH_STARTUP:-1}" != "0" ]; then
  echo
  "${blas_env[@]}" TARVEX_BENCH_CPUS="$TARVEX_BENCH_CPUS" TARVEX_BENCH_ROUNDS="${TARVEX_BENCH_STARTUP_ROUNDS:-9}" \
    "$top/scripts/bench/startup-peers.sh"
fi
