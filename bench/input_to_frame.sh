#!/bin/bash
# From a host key to the presented frame that shows it, in the window on an Xvfb server of
# its own, two ways:
# - through the X server: lmd shows a directory of 500 entries; keys go in through XTest
#   and the window's repaints come back through XDamage (build/release/key_damage_probe).
#   Down and Up in turn move the list cursor, so each key changes two list rows, and the
#   probe lists every rectangle sent: only those rows should be.
# - inside the process (build/release/input_to_frame_bench): an SDL event to the frame in
#   the window's framebuffer, for keys, clicks and a page of the list.
# Target: under one display refresh.
#   bench/input_to_frame.sh [BUILD] [KEYS] [benchmark options]   (BUILD: build/release)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
keys=${2:-40}
shift 2 || shift $# || true
for program in lmd key_damage_probe input_to_frame_bench; do
  [ -x "$build/$program" ] || { echo "input_to_frame.sh: no $build/$program (build it first)" >&2; exit 1; }
done
source "$(dirname "$0")/xvfb.sh"
work=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$work"' EXIT
start_xvfb

mkdir -p "$work/drive/FULL"
for i in $(seq -w 1 450); do : >"$work/drive/FULL/SCENE$i.POV"; done
for i in $(seq -w 1 48); do mkdir "$work/drive/FULL/DIR$i"; done
(cd "$work/drive/FULL" && DISPLAY="$XVFB_DISPLAY" LMD_VIDEO=window LMD_DRIVES="C=$work/drive" \
  exec "$build/lmd") &
lmd_pid=$!
DISPLAY="$XVFB_DISPLAY" "$build/key_damage_probe" "$keys"
kill "$lmd_pid"
wait "$lmd_pid" || true

DISPLAY="$XVFB_DISPLAY" "$build/input_to_frame_bench" "$@"
