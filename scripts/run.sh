#!/usr/bin/env bash
# Installs what is missing, builds zelt and starts it in the working folder
# run/ of the checkout (git ignores it), where the program and the library
# write their diagnostic files until a file dialog chooses another folder.
# Without a display it says so at once, before installing or building.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "zelt needs a display: no DISPLAY or WAYLAND_DISPLAY is set (try: xvfb-run scripts/run.sh)." >&2
  exit 1
fi
"$top/scripts/deps.sh"
"$top/scripts/build.sh"
if [ ! -x "$top/build/bin/zelt" ]; then
  echo "The zelt program is not built yet." >&2
  exit 1
fi
mkdir -p "$top/run"
cd "$top/run"
exec "$top/build/bin/zelt" "$@"
