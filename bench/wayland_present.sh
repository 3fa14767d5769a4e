#!/bin/bash
# Presenting a changed frame on Wayland against X11: build/release/present_bench three
# ways, each in a window on an Xvfb server of its own: on X11 (the window's own
# framebuffer, one XShmPutImage of the changed band), on weston 10 (its X11 backend inside
# that Xvfb) with the shell's own shared-memory buffers (only the changed band is damaged),
# and on weston through SDL's OpenGL renderer (SDL_FRAMEBUFFER_ACCELERATION=1: the whole
# window drawn and handed over at each change, Mesa's software GL without a GPU). CPU is
# the process's, Mesa's threads included; a present that finds every buffer with the
# compositor waits for one, so the wall time also shows the compositor's pace.
#   bench/wayland_present.sh [BUILD] [benchmark options]   (BUILD: build/release)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
shift || true
[ -x "$build/present_bench" ] || { echo "wayland_present.sh: no $build/present_bench (build it first)" >&2; exit 1; }
command -v weston >/dev/null || { echo "wayland_present.sh: weston is not installed" >&2; exit 1; }
source "$(dirname "$0")/xvfb.sh"
work=$(mktemp -d)
weston_pid=
stop_weston() {
  if [ -n "$weston_pid" ]; then
    kill "$weston_pid" 2>/dev/null || true
    wait "$weston_pid" 2>/dev/null || true
  fi
}
trap 'stop_weston; stop_xvfb; rm -rf "$work"' EXIT
start_xvfb

echo "X11:"
DISPLAY="$XVFB_DISPLAY" "$build/present_bench" "$@"

mkdir -m 700 "$work/runtime"
printf '[shell]\nanimation=none\nstartup-animation=none\n' >"$work/weston.ini"
DISPLAY="$XVFB_DISPLAY" XDG_RUNTIME_DIR="$work/runtime" weston --config="$work/weston.ini" \
  --backend=x11-backend.so --socket=lmd-bench --idle-time=0 --width=1400 --height=1000 \
  >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
  [ -S "$work/runtime/lmd-bench" ] && break
  sleep 0.05
done
[ -S "$work/runtime/lmd-bench" ] || { echo "weston did not start:" >&2; cat "$work/weston.log" >&2; exit 1; }

echo "Wayland, the shell's own buffers:"
env -u DISPLAY WAYLAND_DISPLAY=lmd-bench XDG_RUNTIME_DIR="$work/runtime" "$build/present_bench" "$@"
echo "Wayland, SDL's OpenGL renderer:"
env -u DISPLAY WAYLAND_DISPLAY=lmd-bench XDG_RUNTIME_DIR="$work/runtime" \
  SDL_FRAMEBUFFER_ACCELERATION=1 "$build/present_bench" "$@"
