#!/bin/bash
# From the start of a program to its first frame in a window, on an Xvfb server of its
# own: the time this script takes just before starting the program, against the wall-clock
# time the display reports for its first present (LMD_TRACE_FIRST_FRAME=1). An input script
# of one Esc ends each run. The goal is under 100 ms.
#   bench/first_frame.sh PROGRAM [RUNS]
set -eu
program=${1:?usage: bench/first_frame.sh PROGRAM [RUNS]}
runs=${2:-10}
source "$(dirname "$0")/xvfb.sh"

script=$(mktemp)
trap 'stop_xvfb; rm -f "$script"' EXIT
echo "key Esc" > "$script"
start_xvfb

times=()
for run in $(seq "$runs"); do
  start=$EPOCHREALTIME
  report=$(DISPLAY="$XVFB_DISPLAY" LMD_VIDEO=window LMD_INPUT="$script" LMD_TRACE_FIRST_FRAME=1 \
           timeout 20 "$program" 2>&1 >/dev/null | grep '^first frame:' || true)
  if [ -z "$report" ]; then
    echo "run $run: no first frame reported" >&2
    exit 1
  fi
  at=$(sed -E 's/^first frame: at ([0-9.]+) s.*/\1/' <<< "$report")
  inside=$(sed -E 's/.*, ([0-9.-]+) ms after.*/\1/' <<< "$report")
  ms=$(awk -v a="$start" -v b="$at" 'BEGIN { printf "%.1f", (b - a) * 1000 }')
  times+=("$ms")
  echo "run $run: $ms ms (the process itself counts $inside ms from its start)"
done
printf '%s\n' "${times[@]}" | sort -n |
  awk '{ t[NR] = $1 } END { printf "first frame: median %.1f ms, slowest %.1f ms over %d runs\n", t[int((NR + 1) / 2)], t[NR], NR }'
