#!/bin/bash
# From the start of a program to its first frame in a window, on an Xvfb server of its
# own: the time this script takes just before starting the program, against the wall-clock
# time the display reports for its first present (LMD_TRACE_FIRST_FRAME=1). An input script
# of one Esc ends each run. Side by side, in turns, runs the floor: a bare SDL2 program
# that opens the same window and presents once (bench/floor/bare_sdl_window.cpp).
# Target: within 1.1x of the floor.
#   bench/first_frame.sh PROGRAM [RUNS] [FLOOR]   (FLOOR: bare_sdl_window beside PROGRAM)
set -eu
program=${1:?usage: bench/first_frame.sh PROGRAM [RUNS] [FLOOR]}
runs=${2:-10}
floor=${3:-$(dirname "$program")/bare_sdl_window}
[ -x "$floor" ] || { echo "first_frame.sh: no floor program at $floor (build it first)" >&2; exit 1; }
source "$(dirname "$0")/xvfb.sh"

script=$(mktemp)
trap 'stop_xvfb; rm -f "$script"' EXIT
echo "key Esc" > "$script"
start_xvfb

# Milliseconds from the start of `$@` to the first frame it reports.
first_frame_ms() {
  local start report at
  start=$EPOCHREALTIME
  report=$(DISPLAY="$XVFB_DISPLAY" LMD_VIDEO=window LMD_INPUT="$script" LMD_TRACE_FIRST_FRAME=1 \
           timeout 20 "$@" 2>&1 >/dev/null | grep '^first frame:' || true)
  [ -n "$report" ] || { echo "$1: no first frame reported" >&2; return 1; }
  at=$(sed -E 's/^first frame: at ([0-9.]+) s.*/\1/' <<< "$report")
  awk -v a="$start" -v b="$at" 'BEGIN { printf "%.1f", (b - a) * 1000 }'
}

times=()
floor_times=()
for run in $(seq "$runs"); do
  ms=$(first_frame_ms "$program")
  floor_ms=$(first_frame_ms "$floor")
  times+=("$ms")
  floor_times+=("$floor_ms")
  echo "run $run: $ms ms (floor $floor_ms ms)"
done
median() { printf '%s\n' "$@" | sort -n | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }
m=$(median "${times[@]}")
f=$(median "${floor_times[@]}")
awk -v m="$m" -v f="$f" -v n="$runs" 'BEGIN {
  printf "first frame: median %.1f ms, floor %.1f ms: %.2fx over %d runs each (target within 1.1x)\n", m, f, m / f, n }'
