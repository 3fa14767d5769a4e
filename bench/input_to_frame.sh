#!/bin/bash
# From a host key or click to the presented frame that shows it, in the window on an Xvfb
# server of its own (see bench/input_to_frame_bench.cpp). Target: under one display
# refresh (the refresh_ms counter).
#   bench/input_to_frame.sh [path/to/input_to_frame_bench] [benchmark options]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-$root/build/release/input_to_frame_bench}
shift || true
[ -x "$program" ] || { echo "input_to_frame.sh: no program at $program (build it first)" >&2; exit 1; }
source "$(dirname "$0")/xvfb.sh"
trap stop_xvfb EXIT
start_xvfb
DISPLAY="$XVFB_DISPLAY" "$program" "$@"
