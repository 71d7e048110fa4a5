#!/usr/bin/env bash
# Configures and builds zelt (Release, warnings on) into build/; with
# --sanitize into build-sanitize/, every object, the library and every program
# instrumented with AddressSanitizer and UndefinedBehaviorSanitizer (no
# benchmarks there).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=build
options=()
case "${1:-}" in
  "") ;;
  --sanitize)
    dir=build-sanitize
    options=(-DZELT_SANITIZE=ON -DZELT_BUILD_BENCH=OFF)
    ;;
  *)
    echo "usage: scripts/build.sh [--sanitize]" >&2
    exit 2
    ;;
esac
cmake -S "$top" -B "$top/$dir" -DCMAKE_BUILD_TYPE=Release "${options[@]}" >/dev/null
cmake --build "$top/$dir" -j "$(nproc)"
