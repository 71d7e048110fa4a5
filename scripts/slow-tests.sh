#!/usr/bin/env bash
# Compares the case times of ctest runs with the cases tests/SlowTests.cmake
# labels "slow".
#
#   scripts/slow-tests.sh [--cmake] [log ...]
#
# Each log is the LastTest.log that a ctest run leaves in Testing/Temporary/ of
# its build folder (default: build/Testing/Temporary/LastTest.log; copy it
# aside to keep a run). With several logs a case counts with the shortest of
# its times: what it costs itself, with the least of the machine's other work
# in it (runs on a busy machine and on few cores stretch every case alike).
# Prints the cases of a second or more that carry no label, the labelled cases
# that took less, and the labelled cases no log ran; exits 1 when one of the
# first two lists is not empty. With --cmake it prints instead the list of
# tests/SlowTests.cmake that these times give. Logs that hold no case time (a
# run of `ctest -N` lists the cases without running them) give neither: the
# script says so and exits 2. ZELT_SLOW_SECONDS sets another threshold than 1.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
mode=report
if [ "${1:-}" = --cmake ]; then
  mode=cmake
  shift
fi
logs=("$@")
[ ${#logs[@]} -gt 0 ] || logs=("$top/build/Testing/Temporary/LastTest.log")
for log in "${logs[@]}"; do
  [ -r "$log" ] || { echo "no ctest log at $log (run ctest first)" >&2; exit 2; }
done

# The labelled cases: the names between "set(ZELT_SLOW_TESTS" and ")".
labelled=$(sed -n '/^set(ZELT_SLOW_TESTS/,/^)/{/^ *[A-Za-z_][A-Za-z0-9_]*\.[A-Za-z0-9_]*$/p}' \
  "$top/tests/SlowTests.cmake" | tr -d ' ')

awk -v mode="$mode" -v threshold="${ZELT_SLOW_SECONDS:-1}" -v labelled="$labelled" '
  BEGIN {
    n = split(labelled, names, "\n")
    for (i = 1; i <= n; ++i) if (names[i] != "") slow[names[i]] = 1
  }
  # "12/437 Testing: Suite.Case", its command line naming the program, and
  # "Test time =   1.23 sec".
  / Testing: / { name = $NF; next }
  /^Command: / {
    program = $2
    gsub(/"/, "", program)
    sub(/.*\//, "", program)
    next
  }
  /^Test time = / {
    if (!(name in seconds) || $4 < seconds[name]) seconds[name] = $4
    programOf[name] = program
    next
  }
  # Sorts list[1..n] in place.
  function sort(list, n,    i, j, t) {
    for (i = 2; i <= n; ++i)
      for (j = i; j > 1 && list[j - 1] > list[j]; --j) { t = list[j]; list[j] = list[j - 1]; list[j - 1] = t }
  }
  END {
    for (c in seconds) ++measured
    if (!measured) {
      print "no case times in these logs: no case ran (ctest -N lists the cases without running them); run ctest first" > "/dev/stderr"
      exit 2
    }
    if (mode == "cmake") {
      # Grouped by program, the cases of each in order of their names.
      n = 0
      for (c in seconds) if (seconds[c] >= threshold) lines[++n] = programOf[c] " " c
      sort(lines, n)
      print "set(ZELT_SLOW_TESTS"
      for (i = 1; i <= n; ++i) {
        split(lines[i], parts, " ")
        if (parts[1] != last) { print "  # " parts[1]; last = parts[1] }
        print "  " parts[2]
      }
      print ")"
      exit 0
    }
    n = 0
    for (c in seconds) {
      if (seconds[c] >= threshold && !(c in slow)) lines[++n] = sprintf("unlabelled %7.2f s  %s", seconds[c], c)
      if (seconds[c] < threshold && (c in slow)) lines[++n] = sprintf("labelled   %7.2f s  %s", seconds[c], c)
    }
    sort(lines, n)
    for (i = 1; i <= n; ++i) print lines[i]
    for (c in slow) if (!(c in seconds)) print "labelled, not run     " c
    printf "%d cases measured; %d disagree with their label at %s s\n", measured, n, threshold
    exit n > 0
  }
' "${logs[@]}"
