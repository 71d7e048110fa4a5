#!/usr/bin/env bash
# Builds the fuzz harnesses of fuzz/ into build-fuzz/ (clang and libFuzzer,
# with AddressSanitizer and UndefinedBehaviorSanitizer) and runs each of them
# for the given number of seconds (default 60), as many at a time as there
# are processors (ZELT_FUZZ_JOBS sets another number).
#
#   scripts/fuzz.sh [seconds] [harness ...]
#
# Each harness starts from its seeds in fuzz/corpus/<harness>/ and from what
# earlier runs kept in build-fuzz/corpus/<harness>/. An input that breaks a
# harness's requirement, crashes, draws a sanitizer report, leaks or hangs is
# kept in build-fuzz/findings/<harness>/ (run the harness on that file to see
# it again) and fails the run.
#
# Runs may overlap in one tree: each has a folder of its own for its logs and
# its list of the harnesses that passed, build-fuzz/logs/<run>/ (named after
# its start and its process number, printed when it starts), and working
# folders of its own; a build waits for the one another run is making. The
# corpora of build-fuzz/corpus/ are shared, as libFuzzer shares a corpus
# between processes, and so are the findings, named after their contents.
#
# A hang is an input that runs past a limit far above any input's normal cost,
# and does so again when it is replayed alone: a machine loaded by other work
# slows every input, but not by a factor of thousands twice over.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
harnesses=(ModelFileFuzzer ControlFileFuzzer SoundingFileFuzzer ResistivityStationFuzzer GridMatrixFuzzer
           TestProblemFuzzer DecayRecordFuzzer LsSvdFuzzer DecompositionFuzzer SolverFuzzer RelaxationFuzzer)
if [ $# -gt 0 ]; then
  harnesses=("$@")
fi

"$top/scripts/deps.sh"
build="$top/build-fuzz"
mkdir -p "$build"
# One build at a time in the folder: a second run waits for the first's.
(
  flock 9
  CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZELT_FUZZ=ON \
    -DZELT_BUILD_GUI=OFF -DZELT_BUILD_TESTS=OFF -DZELT_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" -j "$(nproc)" --target "${harnesses[@]}"
) 9>"$build/.build-lock"

# The files the library writes under fixed names land in scratch directories
# below this run's own one (a harness that stops on a finding leaves its own
# behind); it goes when the run ends. The L-curve scans rewrite three files on each of up
# to about 2,000 passes of an input, which a busy disk stretches many times
# over: the directory is in memory where /dev/shm is a writable tmpfs
# (ZELT_FUZZ_SCRATCH names another parent folder), below build-fuzz/
# otherwise.
scratch_parent=${ZELT_FUZZ_SCRATCH:-}
if [ -z "$scratch_parent" ] && [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ] && [ -w /dev/shm ]; then
  scratch_parent=/dev/shm
fi
TMPDIR=""
if [ -n "$scratch_parent" ]; then
  TMPDIR=$(mktemp -d "$scratch_parent/zelt-fuzz-run.XXXXXX" 2>/dev/null) ||
    echo "No folder can be made in $scratch_parent; the working folders go below $build/scratch." >&2
fi
if [ -z "$TMPDIR" ]; then
  mkdir -p "$build/scratch"
  TMPDIR=$(mktemp -d "$build/scratch/run.XXXXXX")
fi
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
run="$build/logs/$(date +%Y%m%d-%H%M%S)-$$"
mkdir -p "$run"
echo "Working folders of the harnesses: $TMPDIR ($(stat -f -c %T "$TMPDIR")); logs: $run"
# A sanitizer report ends a program with a status of its own, which no
# harness and no program of ours uses (libFuzzer itself ends with 77 on a
# crash or a broken requirement and with 70 on a time-out).
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:exitcode=86
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=86

run_one() {
  local harness=$1 seconds=$2 build=$3 top=$4 run=$5
  # Seconds one input may take (ZELT_FUZZ_LIMIT sets another number). Most
  # inputs take milliseconds; the slowest of the corpora, problems for the
  # L-curve scans, took 1 to 3 s alone with the working folders in memory,
  # where they wait for no disk, and 2 to 24 s in folders on a disk busy with
  # other work. An input is kept as a slow unit only when it reaches the
  # limit.
  local limit=${ZELT_FUZZ_LIMIT:-120}
  mkdir -p "$build/corpus/$harness" "$build/findings/$harness"
  local log="$run/$harness.log"
  local status=0
  "$build/bin/$harness" -max_total_time="$seconds" -timeout="$limit" -report_slow_units="$limit" \
    -rss_limit_mb=2048 -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$build/findings/$harness/" \
    "$build/corpus/$harness" "$top/fuzz/corpus/$harness" >"$log" 2>&1 || status=$?
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ "$status" -eq 70 ]; then
    # Timed out: replayed alone, an input that ends within the limit was
    # held up by the machine, not by a hang. The log names the input.
    local input
    input=$(sed -n 's/.*Test unit written to //p' "$log" | tail -1)
    if [ -n "$input" ] && "$build/bin/$harness" -timeout="$limit" "$input" >"$log.replay" 2>&1; then
      printf '%-26s %10s runs, nothing found (an input timed out under load; %s)\n' "$harness" "${runs:-?}" \
        "$(grep -m1 -o 'Executed .* in [0-9]* ms' "$log.replay" | sed 's/.* in /replayed alone in /')"
      mv "$input" "$run/$harness.$(basename "$input")"
      echo "$harness" >>"$run/passed"
      return 0
    fi
  fi
  if [ "$status" -eq 0 ]; then
    printf '%-26s %10s runs, nothing found\n' "$harness" "${runs:-?}"
    echo "$harness" >>"$run/passed"
  else
    local kind=FOUND
    [ "$status" -eq 86 ] && kind="FOUND by a sanitizer"
    [ "$status" -eq 70 ] && kind="FOUND a hang"
    printf '%-26s %10s runs, %s (status %d): %s\n' "$harness" "${runs:-?}" "$kind" "$status" \
      "$(grep -m1 -E 'requirement broken|ERROR: ' "$log" || echo "see $log")"
    return 1
  fi
}
export -f run_one

jobs=${ZELT_FUZZ_JOBS:-$(nproc)}
: >"$run/passed"
status=0
printf '%s\n' "${harnesses[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$build" "$top" "$run" ||
  status=$?
passed=$(wc -l <"$run/passed")
echo "$passed passed, $(( ${#harnesses[@]} - passed )) failed"
exit "$status"
