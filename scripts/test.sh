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

# A finding stops the program at once, with a status of its own (86) that no
# program of ours uses: a test that runs ls_svd and expects its failure
# status 1 cannot take a sanitizer report for it. The tests of allocation
# failures replace operator new with one on malloc, so ASan still watches
# every block they hand out. The library, loaded by name with dlopen, carries
# the same runtime as the programs that load it.
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:strict_string_checks=1:exitcode=86
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=86
cd "$top/build-sanitize"
exec ctest --output-on-failure -j "$(nproc)" --timeout 1200
