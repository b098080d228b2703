#!/usr/bin/env bash
# Builds the libFuzzer harnesses of tests/fuzz (clang, AddressSanitizer with its
# leak detector, UndefinedBehaviorSanitizer) into build-fuzz/ and runs each one
# for the given number of seconds.
#   scripts/fuzz.sh [seconds] [harness...]     default 30 s, every harness, TARVEX_JOBS at once
# With TARVEX_FUZZ_PHASE_SECONDS set, the seconds argument is ignored: the whole
# call, build included, is to take about that long. TARVEX_FUZZ_BUILD_ONLY=1 only
# builds; TARVEX_FUZZ_NOBUILD=1 only runs what an earlier call built. What the build leaves is
# shared among the harnesses (they run TARVEX_JOBS at once), each getting at
# least TARVEX_FUZZ_MIN_SECONDS (default 5), so a slow build lengthens the phase
# rather than leaving a harness unrun; TARVEX_FUZZ_RUN_OVERHEAD (default 4 s) is
# what a run takes beyond its fuzzing time.
# Each run starts from the harness's seeds (tests/fuzz/corpus/<name>, for the
# JCAMP-DX reader also tests/data/samples/jcamp) plus what earlier runs found in
# build-fuzz/corpus/. Exits non-zero when a harness finds a crash, a leak,
# undefined behaviour or a broken check; the input is kept in build-fuzz/findings/.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-30}"
[ $# -gt 0 ] && shift
build="${TARVEX_FUZZ_BUILD_DIR:-$top/build-fuzz}"
all=(fuzz_jcamp fuzz_spectrum_text fuzz_spc fuzz_network_reply fuzz_escaped_frame fuzz_serial_reply fuzz_laser_codec
     fuzz_number_files fuzz_remote_frame fuzz_announcement fuzz_mic fuzz_firmware fuzz_ymodem fuzz_pls_model
     fuzz_cnn_model fuzz_radiometry_request fuzz_analysis_reply fuzz_accessory_reply fuzz_library_blobs
     fuzz_usp_parameters fuzz_stray_light fuzz_two_lamp fuzz_lamp_file fuzz_std_file fuzz_dark_spectrum
     fuzz_dark_calibration fuzz_objective_lens fuzz_nonlinear_store fuzz_quantification_list
     fuzz_radiometric_coefficients fuzz_training_table)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")

phase_start=$(date +%s)
if [ "${TARVEX_FUZZ_NOBUILD:-0}" != "1" ]; then
  CC=clang CXX=clang++ TARVEX_BUILD_DIR="$build" TARVEX_TARGETS="${targets[*]}" "$top/scripts/build.sh" \
    -DTARVEX_DEBUG_INFO=lines -DTARVEX_SANITIZE=fuzzer -DTARVEX_BUILD_APP=OFF -DTARVEX_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
# The test script builds the harnesses beside its other builds and runs them later.
[ "${TARVEX_FUZZ_BUILD_ONLY:-0}" = "1" ] && exit 0

mkdir -p "$build/findings" "$build/logs" "$build/status"
# The harnesses are independent: they run side by side, one per core
# (TARVEX_JOBS), so the fuzzing phase costs its seconds once per core's share.
fuzz_one() {
  local name="$1" status=0
  local seeds=("$top/tests/fuzz/corpus/${name#fuzz_}")
  [ "$name" = fuzz_jcamp ] && seeds+=("$top/tests/data/samples/jcamp")
  [ "$name" = fuzz_spc ] && seeds+=("$top/tests/data/samples/spc")
  local corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    QT_QPA_PLATFORM=offscreen \
    "$build/tests/fuzz/$name" -max_total_time="$seconds" -max_len=4096 -timeout=20 -rss_limit_mb=2560 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$name-" "$corpus" "${seeds[@]}" >"$build/logs/$name.log" 2>&1 || status=$?
  echo "$status" >"$build/status/$name"
}
jobs="${TARVEX_JOBS:-$(nproc)}"
if [ -n "${TARVEX_FUZZ_PHASE_SECONDS:-}" ]; then
  left=$((TARVEX_FUZZ_PHASE_SECONDS - ($(date +%s) - phase_start)))
  # Harnesses run in ceil(count / jobs) rounds of equal length; each run also
  # spends a few seconds beyond its fuzzing time starting and reading its corpus.
  rounds=$(((${#targets[@]} + jobs - 1) / jobs))
  overhead="${TARVEX_FUZZ_RUN_OVERHEAD:-4}"
  seconds=$((left / rounds - overhead))
  minimum="${TARVEX_FUZZ_MIN_SECONDS:-5}"
  [ "$seconds" -ge "$minimum" ] || seconds="$minimum"
  echo "fuzzing: ${#targets[@]} harnesses, $jobs at once, $seconds s each ($rounds rounds in the ${left} s the build left of the $TARVEX_FUZZ_PHASE_SECONDS s phase)"
fi
running=0
for name in "${targets[@]}"; do
  rm -f "$build/status/$name"
  fuzz_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then wait -n || true; running=$((running - 1)); fi
done
wait || true

failed=()
for name in "${targets[@]}"; do
  log="$build/logs/$name.log"
  status="$(cat "$build/status/$name" 2>/dev/null || echo missing)"
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" 2>/dev/null | tail -1)"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" 2>/dev/null | tail -1)"
  if [ "$status" = 0 ]; then
    echo "$name: ${runs:-?} executions in $seconds s (${rate:-?}/s), no finding"
  else
    echo "$name: FINDING (exit $status) after ${runs:-?} executions; see $log"
    tail -40 "$log" 2>/dev/null || true
    failed+=("$name")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found problems in: ${failed[*]}"
  exit 1
fi
