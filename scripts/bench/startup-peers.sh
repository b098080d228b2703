#!/usr/bin/env bash
# The start-up as a user sees it, side by side with LabPlot (the plotting program operators
# already use; installed here from Debian when missing, never by the program's install) and with a
# minimal Qt main window: each program started under one virtual X display with a fresh home,
# timed from its spawn to the server's map of its first top-level window ("mapped") and to the
# last moment it used the processor before staying idle for 300 ms ("settled": window built and
# drawn, waiting for its user; the yardstick ends once shown, its end counts). Rounds
# (TARVEX_BENCH_ROUNDS, 9) go ours / LabPlot / minimal, each pinned to TARVEX_BENCH_CPUS (four
# processors), and then as many rounds again pinned to one processor alone (a one-core machine:
# TARVEX_BENCH_ONE_CPU, the first of the four unless told; TARVEX_BENCH_ONE_CORE=0 leaves them out); each table shows the medians and the median
# and spread of the per-round ratios.
# Our program runs on the simulated devices of resources/sim/default.json. With start-up marks
# (TARVEX_STARTUP_MARKS) our program also tells when its first frame was painted (milliseconds
# since its process began, to the kernel's clock tick): the window fully built, set beside
# LabPlot's settled time; and when the running-mode chooser, the first question the operator
# answers, was shown with its first frame painted (the loop free to take the click), set beside
# LabPlot's settled window too. "Fully built" is also compared like for like: our settled time
# (the same yardstick as LabPlot's) against LabPlot's. TARVEX_BENCH_BEFORE names another build of our program (a program file
# beside its own resources, e.g. an earlier commit's build copied into the build folder) timed in
# the same rounds, for a before-and-after table.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${TARVEX_BUILD_DIR:-$top/build}"
timer="$build/bench/tarvex_first_map"
minimal="$build/bench/tarvex_minimal_window"
program="$build/TarvexPlus"
for f in "$timer" "$minimal" "$program"; do
  [ -x "$f" ] || { echo "startup peers: $f is not built (scripts/build.sh)" >&2; exit 1; }
done
"$top/scripts/bench/install-peers.sh"
before="${TARVEX_BENCH_BEFORE:-}"
if [ -n "$before" ] && [ ! -x "$before" ]; then
  echo "startup peers: TARVEX_BENCH_BEFORE=$before is not a program" >&2; exit 1
fi
rounds="${TARVEX_BENCH_ROUNDS:-9}"
cpus="${TARVEX_BENCH_CPUS:-$(/usr/bin/python3 -c 'import os; print(",".join(str(c) for c in sorted(os.sched_getaffinity(0))[:4]))')}"
cpus_sets="$cpus"
if [ "${TARVEX_BENCH_ONE_CORE:-1}" != "0" ]; then cpus_sets="$cpus ${TARVEX_BENCH_ONE_CPU:-${cpus%%,*}}"; fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat >"$work/rounds.sh" <<ROUNDS
#!/usr/bin/env bash
set -u
one() {
  local label="\$1"; shift
  local home; home="\$(mktemp -d)"; mkdir -p "\$home/.local/share" "\$home/.config"
  local said frame chooser
  said="\$(env HOME="\$home" XDG_DATA_HOME="\$home/.local/share" XDG_CONFIG_HOME="\$home/.config" XDG_RUNTIME_DIR="\$home" \\
    QT_QPA_PLATFORM=xcb TARVEX_SIM_DEVICES="$top/resources/sim/default.json" TARVEX_STARTUP_MARKS="\$home/marks.txt" \\
    "$timer" -- taskset -c "\$cpus" "\$@" 2>/dev/null | tail -n 1)"
  frame="\$(awk '/ first frame painted\$/ { print \$3; exit }' "\$home/marks.txt" 2>/dev/null)"
  chooser="\$(awk '/ running-mode chooser painted\$/ { print \$3; exit }' "\$home/marks.txt" 2>/dev/null)"
  echo "\$label \$said \${frame:--} \${chooser:--}"
  rm -rf "\$home"
}
for cpus in $cpus_sets; do
  echo "cpus \$cpus \$(cut -d' ' -f1-3 /proc/loadavg | tr ' ' ,)"
  for r in \$(seq 1 $rounds); do
    one ours "$program"
    [ -n "$before" ] && one before "$before"
    one labplot labplot2
    one minimal "$minimal"
  done
done
ROUNDS
chmod +x "$work/rounds.sh"
dbus-run-session -- xvfb-run -a -s "-screen 0 1600x1000x24" "$work/rounds.sh" >"$work/times.txt"
/usr/bin/python3 - "$work/times.txt" <<'PY'
import statistics, sys
sets = []
for line in open(sys.argv[1]):
    f = line.split()
    if len(f) == 3 and f[0] == "cpus":
        sets.append((f[1], {"ours": [], "before": [], "labplot": [], "minimal": [], "load": f[2].replace(",", " ")}))
    elif len(f) == 5 and sets and f[0] in sets[-1][1]:
        sets[-1][1][f[0]].append(tuple(float(v) if v != "-" else None for v in f[1:]))
names = {"ours": "ours", "before": "ours before"}
failed = False
for cpus, rows in sets:
    mine_labels = ["ours"] + (["before"] if rows["before"] else [])
    n = min(len(rows[k]) for k in mine_labels + ["labplot", "minimal"])
    if n == 0:
        print("startup peers: no complete round on processors %s: %s" % (
            cpus, {k: len(v) for k, v in rows.items() if k != "load"}))
        failed = True
        continue
    print()
    print("| start-up | build | ours (ms) | peer | peer (ms) | ratio (median) | ratio (spread) |")
    print("|---|---|---|---|---|---|---|")

    def line(what, label, i, peer, j):
        mine = [rows[label][k][i] for k in range(n)]
        theirs = [rows[peer][k][j] for k in range(n)]
        if any(v is None for v in mine):
            return
        ratios = [a / b for a, b in zip(mine, theirs)]
        print("| %s | %s | %.0f | %s | %.0f | %.2f | %.2f-%.2f |" % (
            what, names[label], statistics.median(mine), "LabPlot 2.9" if peer == "labplot" else "minimal Qt main window",
            statistics.median(theirs), statistics.median(ratios), min(ratios), max(ratios)))

    for label in mine_labels:
        for i, what in ((0, "to the first mapped window"), (1, "to settled (fully built, like for like)")):
            for peer in ("labplot", "minimal"):
                line(what, label, i, peer, i)
        # The program's own marks beside the peers' settled times.
        line("to the first frame painted (mark) / peer settled", label, 2, "labplot", 1)
        line("to the running-mode chooser painted (mark) / peer settled", label, 3, "labplot", 1)
    print("%d rounds, every program pinned to processors %s (%d), a fresh home each start" % (
        n, cpus, len(cpus.split(","))))
    print("load average (1, 5, 15 min) at these rounds' start: %s; at the end: %s" % (
        rows["load"], " ".join(open("/proc/loadavg").read().split()[:3])))
sys.exit(1 if failed else 0)
PY
