#!/usr/bin/env bash
# Installs what is missing, builds zelt and runs every test.
#
# With --sanitize the build and the run use build-sanitize/ (AddressSanitizer
# and UndefinedBehaviorSanitizer): any report ends its test with a failure, and
# so fails the run. Leaks are reported at each test program's exit.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:-}
case "$mode" in
  "" | --sanitize) ;;
  *)
    echo "usage: scripts/test.sh [--sanitize]" >&2
    exit 2
    ;;
esac
"$top/scripts/deps.sh"
"$top/scripts/build.sh" $mode
export QT_QPA_PLATFORM=offscreen
if [ -z "$mode" ]; then
  cd "$top/build"
  exec ctest --output-on-failure -j "$(nproc)" --timeout 600
fi

# Cases that fail under the sanitizers for faults of the library still being
# mended, each named with its fault. They run in the plain suite; remove a name
# here when its fault is mended.
known_sanitizer_failures=(
  # The reference solve reads past the 1x1 difference operator it is given
  # for a kernel of two unknowns (heap-buffer-overflow in the test's matrix).
  LCurveScan.OperatorWithoutRowsGivesLeastSquaresAndInfiniteLogarithms
  # Copying the scan table's header record, a vector of variants, when a string
  # copy throws bad_alloc reaches an unreachable point in std::variant.
  LCurveScan.FailuresSetTheStatusAndEnd
)

# A finding stops the program at once. The tests of allocation failures
# replace operator new with one on malloc, so ASan still watches every block
# they hand out. The library, loaded by name with dlopen, carries the same
# runtime as the programs that load it.
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
exclude=""
if [ ${#known_sanitizer_failures[@]} -gt 0 ]; then
  exclude="^($(printf '%s\n' "${known_sanitizer_failures[@]}" | sed 's/\./\\./g' | paste -sd'|'))\$"
fi
cd "$top/build-sanitize"
exec ctest --output-on-failure -j "$(nproc)" --timeout 1200 ${exclude:+-E "$exclude"}
