#!/usr/bin/env bash
# The POV-Ray adapter's own cost of reading POV-Ray's status stream and redrawing its
# progress line, as a share of the render's wall time. Target: under 1%.
# POV-Ray's benchmark scene is rendered once at a small size with +v; its status stream is
# then replayed through the adapter by a stand-in POV-Ray, into a log and onto a terminal
# (script(1)), and the adapter's CPU time is set against the render's wall time. A render
# through the adapter and one without it are timed as well.
# Usage: bench/adapter_status.sh [path/to/adapter/povray] [WIDTHxHEIGHT]
# (default: build/release/adapter/povray, 160x120).
set -euo pipefail
calc() { awk "BEGIN { print $* }"; }
root=$(cd "$(dirname "$0")/.." && pwd)
adapter=${1:-$root/build/release/adapter/povray}
size=${2:-160x120}
scene=/usr/share/povray-3.7/scenes/advanced/benchmark/benchmark.pov
[ -x "$adapter" ] || { echo "adapter_status.sh: no program at $adapter (build it first)" >&2; exit 1; }
[ -f "$scene" ] || { echo "adapter_status.sh: no $scene (package povray-examples)" >&2; exit 1; }
width=${size%x*}
height=${size#*x}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$scene" BENCH.POV
seconds() { date +%s.%N; }

start=$(seconds)
povray +iBENCH.POV +w"$width" +h"$height" -a -f -d -p +v 2>recorded.txt
end=$(seconds)
render_s=$(calc "$end - $start")

printf '#!/bin/sh\ncat %s/recorded.txt >&2\n' "$work" >stub
chmod +x stub
printf ' +iBENCH.POV +oBENCH.TGA +w%s +h%s -a +q9 -f -v -d +b30 +c +p +x' "$width" "$height" >LMD.CFG

# CPU seconds (user + system) of the adapter and the stand-in, best of five.
cpu_of() {
  local best=
  for _ in 1 2 3 4 5; do
    local took
    took=$( { TIMEFORMAT='%U %S'; time "$@" >/dev/null 2>&1; } 2>&1 | awk '{print $1 + $2}')
    if [ -z "$best" ] || [ "$(calc "($took < $best)")" = 1 ]; then best=$took; fi
  done
  echo "$best"
}
export LMD_POVRAY=$work/stub
log_cpu=$(cpu_of "$adapter" lmd.cfg)
# On a terminal: the adapter under script(1), timed inside it so that script is not counted.
terminal_cpu=
for _ in 1 2 3 4 5; do
  script -qc "bash -c 'TIMEFORMAT=\"%U %S\"; { time \"$adapter\" lmd.cfg >/dev/null 2>/dev/tty; } 2>$work/t.txt'" /dev/null >/dev/null
  took=$(tail -n1 "$work/t.txt" | awk '{print $1 + $2}')
  if [ -z "$terminal_cpu" ] || [ "$(calc "($took < $terminal_cpu)")" = 1 ]; then terminal_cpu=$took; fi
done
unset LMD_POVRAY

echo "benchmark.pov at ${width}x${height}: render $(printf %.2f "$render_s") s wall, $(wc -c <recorded.txt) bytes of status"
printf 'adapter CPU, into a log:     %.4f s = %.3f%% of the render\n' "$log_cpu" "$(calc "100 * $log_cpu / $render_s")"
printf 'adapter CPU, on a terminal:  %.4f s = %.3f%% of the render (with the stand-in cat)\n' \
  "$terminal_cpu" "$(calc "100 * $terminal_cpu / $render_s")"

start=$(seconds)
LMD_POVRAY=/usr/bin/povray script -qc "\"$adapter\" lmd.cfg" /dev/null >/dev/null
through=$(calc "$(seconds) - $start")
start=$(seconds)
script -qc "povray +iBENCH.POV +w$width +h$height -a +q9 -f -d -p -v" /dev/null >/dev/null
direct=$(calc "$(seconds) - $start")
printf 'wall, on a terminal: through the adapter %.2f s, POV-Ray alone %.2f s\n' "$through" "$direct"
