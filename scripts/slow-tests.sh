#!/usr/bin/env bash
# Compares the processor times of the cases of ctest runs with the cases that
# tests/SlowTests.cmake labels "slow".
#
#   scripts/slow-tests.sh [--cmake | --write] [log ...]
#
# Each log is the LastTest.log that a ctest run leaves in Testing/Temporary/ of
# its build folder (default: build/Testing/Temporary/LastTest.log; copy it
# aside to keep a run). Every case runs under the launcher zelt_case_time,
# which adds the processor time the case took (user and system time of its
# program and of every process it waited for) to its output, and so to the
# log. Processor time is what the case costs itself: the time on the clock
# also holds whatever else the machine did meanwhile, and moves with it many
# times over. A log without processor times (a build from before the
# launcher) is judged by the time on the clock, and the script says so.
#
# The rule has a band, so that a label does not flip with the load or the
# machine: a case of ZELT_SLOW_SECONDS (1) or more must carry the label, a case
# under a quarter of that must not, and a case between may carry it or not.
# Another machine, or other work on this one, moves processor times by less
# than a factor of two either way; a list made by the middle of the band (half
# the threshold) therefore holds on such a log too. With several logs a case
# counts with the least of its times.
#
# Prints the cases that must carry the label and do not, those that carry it
# and must not, and the labelled cases no log ran; exits 1 when one of the
# first two lists is not empty. With --cmake it prints instead the list of
# tests/SlowTests.cmake that these times give (the cases from the middle of
# the band up); with --write it puts that list into tests/SlowTests.cmake,
# keeping the file's comment. Logs that hold no case time (a run of
# `ctest -N` lists the cases without running them) give neither: the script
# says so and exits 2.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
list="$top/tests/SlowTests.cmake"
mode=report
case "${1:-}" in
  --cmake | --write)
    mode=${1#--}
    shift
    ;;
esac
logs=("$@")
[ ${#logs[@]} -gt 0 ] || logs=("$top/build/Testing/Temporary/LastTest.log")
for log in "${logs[@]}"; do
  [ -r "$log" ] || { echo "no ctest log at $log (run ctest first)" >&2; exit 2; }
done

# The labelled cases: the names between "set(ZELT_SLOW_TESTS" and ")".
labelled=$(sed -n '/^set(ZELT_SLOW_TESTS/,/^)/{/^ *[A-Za-z_][A-Za-z0-9_]*\.[A-Za-z0-9_]*$/p}' "$list" | tr -d ' ')

judged=$(awk -v mode="$mode" -v threshold="${ZELT_SLOW_SECONDS:-1}" -v labelled="$labelled" '
  BEGIN {
    n = split(labelled, names, "\n")
    for (i = 1; i <= n; ++i) if (names[i] != "") slow[names[i]] = 1
    quick = threshold / 4
    middle = threshold / 2
  }
  # "12/437 Testing: Suite.Case", its command line (the launcher, then the
  # program), the launcher line "Processor time = 1.234 sec (...)" at the end
  # of its output, and ctest'"'"'s "Test time =   1.23 sec" on the clock.
  / Testing: / { name = $NF; processor = ""; next }
  /^Command: / {
    program = ""
    for (i = 2; i <= NF && program == ""; ++i) {
      word = $i
      gsub(/"/, "", word)
      sub(/.*\//, "", word)
      if (word != "zelt_case_time") program = word
    }
    next
  }
  /^Processor time = / { processor = $4; next }
  /^Test time = / {
    t = processor != "" ? processor : $4
    if (processor == "") byClock[name] = 1
    if (!(name in seconds) || t < seconds[name]) seconds[name] = t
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
    for (c in byClock) ++clocked
    if (mode != "report") {
      # Grouped by program, the cases of each in order of their names.
      n = 0
      for (c in seconds) if (seconds[c] >= middle) lines[++n] = programOf[c] " " c
      sort(lines, n)
      print "set(ZELT_SLOW_TESTS"
      for (i = 1; i <= n; ++i) {
        split(lines[i], parts, " ")
        if (parts[1] != last) { print "  # " parts[1]; last = parts[1] }
        print "  " parts[2]
      }
      print ")"
      if (clocked) printf "%d of the cases were timed on the clock only: their logs hold no processor time\n", clocked > "/dev/stderr"
      exit 0
    }
    n = 0
    for (c in seconds) {
      how = (c in byClock) ? " (on the clock)" : ""
      if (seconds[c] >= threshold && !(c in slow))
        lines[++n] = sprintf("unlabelled %7.3f s  %s%s", seconds[c], c, how)
      if (seconds[c] < quick && (c in slow)) lines[++n] = sprintf("labelled   %7.3f s  %s%s", seconds[c], c, how)
    }
    sort(lines, n)
    for (i = 1; i <= n; ++i) print lines[i]
    for (c in slow) if (!(c in seconds)) print "labelled, not run     " c
    printf "%d cases measured", measured
    if (clocked) printf " (%d on the clock only: their logs hold no processor time)", clocked
    printf "; %d disagree with their label (slow from %s s, quick under %s s, either between)\n", n, threshold, quick
    # What the quick run (ctest -LE slow) and the labelled cases cost.
    for (c in seconds) {
      if (c in slow) { labelledCases++; labelledSeconds += seconds[c] }
      else { quickCases++; quickSeconds += seconds[c] }
    }
    printf "the %d cases of the quick run took %.1f s, the %d labelled ones %.1f s\n", quickCases, quickSeconds,
      labelledCases, labelledSeconds
    exit n > 0
  }
' "${logs[@]}") || status=$?
status=${status:-0}
if [ "$mode" = write ] && [ "$status" -eq 0 ]; then
  # The comment before the list stays; the list is replaced.
  { sed '/^set(ZELT_SLOW_TESTS/,$d' "$list"; printf '%s\n' "$judged"; } >"$list.new"
  mv "$list.new" "$list"
  echo "wrote $list: $(grep -c '^  [A-Za-z]' "$list") cases" >&2
else
  [ -z "$judged" ] || printf '%s\n' "$judged"
fi
exit "$status"
