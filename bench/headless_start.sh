#!/usr/bin/env bash
# Headless start to exit of lmd against its floor, side by side in one run: a C++ program
# that does nothing, linked to libstdc++ alone (bench/floor/do_nothing.cpp, built here with
# the system compiler). lmd runs a script of `key Esc` in an empty directory; both are
# started the same way, in turns, and the medians are compared. Target: at most 1.5x.
#   bench/headless_start.sh [LMD] [RUNS]   (default build/release/lmd, 200 runs each)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
lmd=${1:-$root/build/release/lmd}
lmd=$(cd "$(dirname "$lmd")" && pwd)/$(basename "$lmd")
runs=${2:-200}
[ -x "$lmd" ] || { echo "headless_start.sh: no program at $lmd (build it first)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
c++ -O2 -o "$work/do_nothing" "$root/bench/floor/do_nothing.cpp"
mkdir -p "$work/drive/WORK"
printf 'key Esc\n' >"$work/script"
export LMD_VIDEO=headless LMD_INPUT="$work/script" LMD_DRIVES="C=$work/drive"
cd "$work/drive/WORK"
"$lmd" || { echo "headless_start.sh: lmd ended with $? instead of 0" >&2; exit 1; }

echo "libraries mapped at start: lmd $(LD_TRACE_LOADED_OBJECTS=1 "$lmd" | wc -l)," \
  "floor $(LD_TRACE_LOADED_OBJECTS=1 "$work/do_nothing" | wc -l)"
: >"$work/lmd.times"
: >"$work/floor.times"
for _ in $(seq "$runs"); do
  start=$EPOCHREALTIME
  "$lmd"
  end=$EPOCHREALTIME
  echo "$start $end" >>"$work/lmd.times"
  start=$EPOCHREALTIME
  "$work/do_nothing"
  end=$EPOCHREALTIME
  echo "$start $end" >>"$work/floor.times"
done
median() {
  awk '{ printf "%.3f\n", ($2 - $1) * 1000 }' "$1" | sort -n |
    awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'
}
lmd_ms=$(median "$work/lmd.times")
floor_ms=$(median "$work/floor.times")
awk -v l="$lmd_ms" -v f="$floor_ms" -v n="$runs" 'BEGIN {
  printf "headless start to exit over %d runs each: lmd median %.2f ms, floor %.2f ms: %.2fx (target at most 1.5x)\n", n, l, f, l / f }'
