#!/usr/bin/env bash
# A render spread in strips on this machine alone against one plain render through the
# adapter, on POV-Ray's benchmark scene: the ratio of wall times for several numbers of
# strips (LMD_RENDER_HOSTS=S/:, S at a time, LMD_SPREAD=always), and the parse and trace
# times of the plain render, from which what k equal hosts would give follows.
# Usage: bench/spread_render.sh [path/to/adapter/povray] [WIDTHxHEIGHT] [SLOTS...]
# (default: build/release/adapter/povray, 320x240, slots 1 2 4).
set -euo pipefail
calc() { awk "BEGIN { print $* }"; }
root=$(cd "$(dirname "$0")/.." && pwd)
adapter=${1:-$root/build/release/adapter/povray}
size=${2:-320x240}
shift $(($# < 2 ? $# : 2))
if [ $# -gt 0 ]; then slot_counts=("$@"); else slot_counts=(1 2 4); fi
scene=/usr/share/povray-3.7/scenes/advanced/benchmark/benchmark.pov
[ -x "$adapter" ] || { echo "spread_render.sh: no program at $adapter (build it first)" >&2; exit 1; }
[ -f "$scene" ] || { echo "spread_render.sh: no $scene (package povray-examples)" >&2; exit 1; }
command -v parallel >/dev/null || { echo "spread_render.sh: no GNU parallel (package parallel)" >&2; exit 1; }
width=${size%x*}
height=${size#*x}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$scene" BENCH.POV
printf ' +iBENCH.POV +oBENCH.TGA +w%s +h%s -a +q9 +ft -v -d +b30 +c +p +x' "$width" "$height" >LMD.CFG
export LMD_POVRAY=/usr/bin/povray

wall() {
  local start
  start=$(date +%s.%N)
  "$@"
  calc "$(date +%s.%N) - $start"
}

rm -f BENCH.TGA
plain=$(wall "$adapter" lmd.cfg 2>plain.txt)
seconds_of() { tr '\r' '\n' <plain.txt | grep "$1" | sed 's/.*(\([0-9.]*\) seconds).*/\1/' | head -n1; }
parse=$(seconds_of "Parse Time")
trace=$(seconds_of "Trace Time")
photons=$(tr '\r' '\n' <plain.txt | grep "Photon Time" | sed -n 's/.*(\([0-9.]*\) seconds).*/\1/p' | head -n1)
photons=${photons:-0}
printf 'benchmark.pov %sx%s, one plain render: %.2f s wall (parse %.2f s, photons %.2f s, trace %.2f s)\n' \
  "$width" "$height" "$plain" "$parse" "$photons" "$trace"

for slots in "${slot_counts[@]}"; do
  rm -f BENCH.TGA
  took=$(LMD_SPREAD=always LMD_RENDER_HOSTS="$slots/:" wall "$adapter" lmd.cfg 2>spread.txt)
  [ -f BENCH.TGA ] || { echo "spread_render.sh: the spread render failed:" >&2; tail spread.txt >&2; exit 1; }
  printf '%3d strips, %d at a time: %.2f s wall, %.2f x the plain render\n' \
    "$(grep -o 'in [0-9]* strips' spread.txt | head -n1 | tr -dc 0-9)" "$slots" "$took" \
    "$(calc "$took / $plain")"
done
