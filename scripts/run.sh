#!/usr/bin/env bash
# Installs what is missing, builds zelt and starts it in the working folder
# run/ of the checkout (git ignores it), where the program and the library
# write their diagnostic files until a file dialog chooses another folder.
#
# Before installing or building anything it checks that the window system Qt
# will use can start, and says at once what is missing when it cannot. Qt
# tries the platforms that QT_QPA_PLATFORM names (or a -platform argument),
# separated by ";", each perhaps with options after ":"; without them it tries
# xcb, after wayland in a Wayland session (XDG_SESSION_TYPE=wayland) other
# than GNOME's. xcb needs an X display (DISPLAY), wayland a Wayland display
# (WAYLAND_DISPLAY, or the socket wayland-0 in XDG_RUNTIME_DIR) and Qt's
# Wayland plugin, which is then installed too; eglfs, linuxfb and vkkhrdisplay
# need a display device; offscreen, minimal and vnc need nothing (vnc serves
# the window on port 5900).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

# Why a platform cannot start on this machine; nothing when it can.
lacks() {
  case "$1" in
    xcb) [ -n "${DISPLAY:-}" ] || echo "Qt's platform xcb needs an X display, and DISPLAY is not set" ;;
    wayland | wayland-egl)
      [ -n "${WAYLAND_DISPLAY:-}" ] || [ -S "${XDG_RUNTIME_DIR:-/nonexistent}/wayland-0" ] ||
        echo "Qt's platform $1 needs a Wayland display, and WAYLAND_DISPLAY is not set (nor is there a wayland-0 in XDG_RUNTIME_DIR)"
      ;;
    offscreen | minimal | minimalegl | vnc) ;;
    eglfs | linuxfb | vkkhrdisplay)
      compgen -G "/dev/fb[0-9]*" >/dev/null || compgen -G "/dev/dri/card[0-9]*" >/dev/null ||
        echo "Qt's platform $1 needs a display device, and there is neither /dev/fb* nor /dev/dri/card*"
      ;;
    *) echo "Qt has no platform \"$1\" (its platforms: xcb, wayland, offscreen, minimal, vnc, eglfs, linuxfb)" ;;
  esac
}

platforms=${QT_QPA_PLATFORM:-}
arguments=("$@")
for ((i = 0; i + 1 < ${#arguments[@]}; ++i)); do
  case "${arguments[i]}" in
    -platform | --platform) platforms=${arguments[i + 1]} ;;
  esac
done
if [ -z "$platforms" ]; then
  platforms=xcb
  desktop="${XDG_CURRENT_DESKTOP:-} ${DESKTOP_SESSION:-}"
  if [ "${XDG_SESSION_TYPE:-}" = wayland ] && [[ "${desktop,,}" != *gnome* ]]; then
    platforms="wayland;xcb"
  fi
fi

# The first platform of the list that can start is the one Qt takes.
chosen=""
reasons=()
IFS=';' read -r -a names <<<"$platforms"
for entry in "${names[@]}"; do
  name=${entry%%:*}
  [ -n "$name" ] || continue
  lack=$(lacks "$name")
  if [ -z "$lack" ]; then
    chosen=$name
    break
  fi
  reasons+=("$lack")
done
if [ -z "$chosen" ]; then
  echo "zelt cannot open its window here:" >&2
  printf '  %s.\n' "${reasons[@]:-no platform is named (QT_QPA_PLATFORM holds only separators)}" >&2
  echo "Start it on a virtual screen (xvfb-run scripts/run.sh), or name a platform that needs no display (QT_QPA_PLATFORM=offscreen or vnc)." >&2
  exit 1
fi

extra=()
case "$chosen" in wayland*) extra=(qt6-wayland) ;; esac
"$top/scripts/deps.sh" "${extra[@]}"
"$top/scripts/build.sh"
if [ ! -x "$top/build/bin/zelt" ]; then
  echo "The zelt program is not built yet." >&2
  exit 1
fi
mkdir -p "$top/run"
cd "$top/run"
exec "$top/build/bin/zelt" "$@"
