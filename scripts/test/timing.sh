# The phase table of scripts/test.sh (sourced by it): the wall and processor time of each phase,
# of the work done beside the phases, and the total.
phases=()
run_start=$(date +%s)
phase_start=0
phase_cpu=0
# Processor seconds (user + system) of every finished child so far: on a busy machine
# the wall times swell with the load, these much less.
# Sets cpu_now. Called directly, never as $(...): a subshell would count only its own children.
times_file="$(mktemp)"
cpu_now=0
cpu_seconds() {
  local self user sys
  times >"$times_file"
  { read -r self; read -r user sys; } <"$times_file"
  cpu_now=$(awk -v u="$user" -v s="$sys" 'function sec(t, m) { split(t, m, "m"); return m[1] * 60 + m[2] }
    BEGIN { printf "%d\n", sec(u) + sec(s) }')
}
begin() { phase_start=$(date +%s); cpu_seconds; phase_cpu=$cpu_now; echo "== $1"; }
# finish NAME: the processor time of the work done beside the phases (its own lines of the
# table) joins the children's total when that work ends, whatever phase runs then; it is
# taken out of the phase in which it ended.
side_accounted=0
finish() {
  cpu_seconds
  local took=$(( $(date +%s) - phase_start )) cpu=$(( cpu_now - phase_cpu ))
  if [ -n "${side_work_pid:-}" ] && [ "$side_accounted" = 0 ] && ! kill -0 "$side_work_pid" 2>/dev/null; then
    side_accounted=1
    cpu=$(( cpu - $(awk '{ s += $1 } END { print s + 0 }' "$side/cpu" 2>/dev/null || echo 0) ))
  fi
  phases+=("$(printf '%-40s %4d:%02d %7d cpu-s' "$1" $((took / 60)) $((took % 60)) "$cpu")")
  echo "== $1: ${took} s"
}
# side_phase NAME START CPU_BEFORE: a line of the phase table for work done beside the
# phases, with its own processor time (also summed in $side/cpu).
side_phase() {
  cpu_seconds
  local took=$(( $(date +%s) - $2 )) cpu=$(( cpu_now - $3 ))
  printf '%-40s %4d:%02d %7d cpu-s\n' "$1 (beside)" $((took / 60)) $((took % 60)) "$cpu" >>"$side/phases"
  echo "$cpu" >>"$side/cpu"
}
# Four build folders and the compiler's temporary files share one disk: a run that
# stops on "No space left on device" shows here how much there was.
free_disk() { df -h --output=avail "$top" 2>/dev/null | tail -1 | tr -d ' '; }
report() {
  echo "== phase times (min:s, processor seconds)"
  local p
  for p in "${phases[@]}"; do echo "   $p"; done
  echo "== free disk: $disk_at_start at the start, $(free_disk) at the end"
  local total=$(( $(date +%s) - run_start ))
  cpu_seconds
  echo "== total: $((total / 60)):$(printf '%02d' $((total % 60))) on $(nproc) cores, $cpu_now cpu-s ($jobs build jobs, $tests_at_once tests at once, load average $(cut -d' ' -f1-3 /proc/loadavg))"
  # A run that stops early leaves nothing of its side work running.
  [ -z "${side_work_pid:-}" ] || kill_tree "$side_work_pid"
  [ -z "${file_check_pid:-}" ] || kill_tree "$file_check_pid"
  rm -rf "$times_file" "${side:-}"
}
