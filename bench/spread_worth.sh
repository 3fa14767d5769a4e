#!/usr/bin/env bash
# How close the adapter's estimates of a render here and spread come to the wall times they
# stand for, on this machine alone, and what the decision costs. For each size: a plain
# render through the adapter (which records the scene's costs), two spread ones forced with
# LMD_SPREAD=always over HOSTS (the first records the host list's, the second is timed
# against it), then one with LMD_SPREAD=auto, whose line gives both estimates and which
# renders here (target: at most 1.1x the plain render). The cache is a fresh one of its own.
# Usage: bench/spread_worth.sh [path/to/adapter/povray] [HOSTS] [WxH...]
# (default: build/release/adapter/povray, 2/:, 320x240 640x480 1280x960).
set -euo pipefail
calc() { awk "BEGIN { print $* }"; }
root=$(cd "$(dirname "$0")/.." && pwd)
adapter=${1:-$root/build/release/adapter/povray}
hosts=${2:-2/:}
shift $(($# < 2 ? $# : 2))
if [ $# -gt 0 ]; then sizes=("$@"); else sizes=(320x240 640x480 1280x960); fi
scene=/usr/share/povray-3.7/scenes/advanced/chess2.pov
adapter=$(realpath -e "$adapter" 2>/dev/null || echo "$adapter")
[ -x "$adapter" ] || { echo "spread_worth.sh: no program at $adapter (build it first)" >&2; exit 1; }
[ -f "$scene" ] || { echo "spread_worth.sh: no $scene (package povray-examples)" >&2; exit 1; }
command -v parallel >/dev/null || { echo "spread_worth.sh: no GNU parallel (package parallel)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$scene" CHESS.POV
export LMD_POVRAY=/usr/bin/povray XDG_CACHE_HOME=$work/cache

wall() {
  local start
  start=$(date +%s.%N)
  "$@"
  calc "$(date +%s.%N) - $start"
}

printf '%-9s %8s %8s %10s %10s %8s  %s\n' size plain spread "est. here" "est. spread" auto "auto/plain"
for size in "${sizes[@]}"; do
  printf ' +iCHESS.POV +oCHESS.TGA +w%s +h%s -a +q9 +ft -v -d +b30 -p +x' "${size%x*}" "${size#*x}" >LMD.CFG
  plain=$(wall "$adapter" lmd.cfg 2>plain.txt)
  LMD_SPREAD=always LMD_RENDER_HOSTS=$hosts "$adapter" lmd.cfg 2>/dev/null
  spread=$(LMD_SPREAD=always LMD_RENDER_HOSTS=$hosts wall "$adapter" lmd.cfg 2>spread.txt)
  auto=$(LMD_SPREAD=auto LMD_RENDER_HOSTS=$hosts wall "$adapter" lmd.cfg 2>auto.txt)
  line=$(grep -o 'about [0-9.]* s spread against [0-9.]* s here' auto.txt || echo "spread")
  read -r est_spread est_here < <(echo "$line" | awk '{ print $2, $6 }')
  printf '%-9s %7.2fs %7.2fs %9ss %9ss %7.2fs  %.2f\n' "$size" "$plain" "$spread" \
    "${est_here:-?}" "${est_spread:-?}" "$auto" "$(calc "$auto / $plain")"
done
