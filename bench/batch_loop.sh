#!/usr/bin/env bash
# The start batch's own cost for one round of its loop, POV-Ray left out: lmdbat runs
# start.bat, the headless lmd starts, renders (F10) and ends, a stub povray that does
# nothing runs, and the loop goes round again; the last round quits (Esc). In turns with
# each run of lmdbat runs its floor: the same programs started one after another by a plain
# fork, exec and wait (bench/floor/plain_loop.cpp), so that the difference is what lmdbat
# itself adds. Target: at most 8 ms a round.
# Usage: bench/batch_loop.sh [BUILD_DIR] [ROUNDS] [RUNS] (default: build/release, 20 rounds,
# 5 runs).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/release}" && pwd)
rounds=${2:-20}
runs=${3:-5}
for program in lmd lmdbat; do
  [ -x "$build/$program" ] || { echo "batch_loop.sh: no $build/$program (build it first)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
drive=$work/drive
mkdir -p "$drive/LUMIDESK" "$drive/POVRAY"
ln -s "$build/lmd" "$drive/LUMIDESK/lmd"
printf '#!/bin/sh\nexit 0\n' >"$drive/POVRAY/povray"
chmod +x "$drive/POVRAY/povray"
printf '@echo off\r\n:LUMIDESK\r\nC:\r\ncd \\\r\ncd LUMIDESK\r\nlmd.exe\r\n' >"$drive/START.BAT"
printf 'if errorlevel 0 if not errorlevel 1 goto EXIT\r\nC:\\POVRAY\\povray lmd.cfg\r\n' >>"$drive/START.BAT"
printf 'goto LUMIDESK\r\n:EXIT' >>"$drive/START.BAT"

printf 'key F10\n' >"$work/render"
printf 'key Esc\n' >"$work/quit"
scripts=
for _ in $(seq $((rounds - 1))); do scripts+="$work/render;"; done
scripts+="$work/quit"
# D: holds the build, so that the link to lmd stays on the DOS drives.
export LMD_VIDEO=headless LMD_INPUT="$scripts" LMD_DRIVES="C=$drive;D=$build"
cd "$drive"

# One run first, to see that every round ran.
printf '#!/bin/sh\necho >>"%s"\n' "$work/renders" >"$drive/POVRAY/povray"
"$build/lmdbat" START.BAT >/dev/null
renders=$(wc -l <"$work/renders")
[ "$renders" -eq $((rounds - 1)) ] || { echo "batch_loop.sh: $renders renders instead of $((rounds - 1))" >&2; exit 1; }
printf '#!/bin/sh\nexit 0\n' >"$drive/POVRAY/povray"

c++ -O2 -o "$work/plain_loop" "$root/bench/floor/plain_loop.cpp"
floor() {
  "$work/plain_loop" "$drive/LUMIDESK" "$rounds" "$drive/LUMIDESK/lmd" "${scripts%;*}" \
    "$work/quit" "$drive/POVRAY/povray" >/dev/null
}
floor || { echo "batch_loop.sh: the floor did not run" >&2; exit 1; }

: >"$work/loop.times"
: >"$work/floor.times"
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  "$build/lmdbat" START.BAT >/dev/null
  echo $(($(date +%s%N) - start)) >>"$work/loop.times"
  start=$(date +%s%N)
  floor
  echo $(($(date +%s%N) - start)) >>"$work/floor.times"
done
# Mean and best of one round, in microseconds.
per_round() {
  sort -n "$1" | awk -v r="$rounds" '{ s += $1; if (NR == 1) b = $1 }
    END { printf "%d %d\n", s / NR / r / 1000, b / r / 1000 }'
}
read -r loop_mean loop_best < <(per_round "$work/loop.times")
read -r floor_mean floor_best < <(per_round "$work/floor.times")
echo "start.bat loop, $rounds rounds a run, $runs runs in turns with the floor:" \
  "mean $loop_mean us a round, best $loop_best us (target at most 8000 us);" \
  "floor mean $floor_mean us, best $floor_best us; lmdbat adds $((loop_best - floor_best)) us" \
  "a round at best"
