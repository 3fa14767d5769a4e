#!/usr/bin/env bash
# An animation spread by frames over three namespace hosts (bench/namespace_hosts.sh) of
# CORES pinned cores each, against the floor measured in the same run: three plain POV-Ray
# renders at once, each of a third of the frames on one host's cores. Prints:
#   - FRAMES frames (default 12) of chess2.pov at WxH (default 400x300, about a second a
#     frame on 5 cores of a quiet machine): the floor, the spread render, and their ratio
#     (target at most 1.15);
#   - 3 cheap frames (64x48) with LMD_RENDER_HOSTS set against the same without it (the
#     adapter renders them here: target at most 1.10).
# Each figure is the best of RUNS runs, with the load (uptime) before it. Needs root
# (namespaces), povray, parallel, rsync, openssh-server, povray-examples.
# Usage: bench/spread_frames.sh [path/to/adapter/povray] [WxH] [FRAMES] [RUNS] [CORES]
set -euo pipefail
calc() { awk "BEGIN { print $* }"; }
die() { echo "spread_frames.sh: $*" >&2; exit 1; }
load() { uptime | sed 's/.*load average: //'; }
root=$(cd "$(dirname "$0")/.." && pwd)
adapter=${1:-$root/build/release/adapter/povray}
size=${2:-400x300}
frames=${3:-12}
runs=${4:-2}
cores=${5:-5}
scene=/usr/share/povray-3.7/scenes/advanced/chess2.pov
# shellcheck source=bench/namespace_hosts.sh
. "$root/bench/namespace_hosts.sh"
check_bench_needs
adapter=$(cd "$(dirname "$adapter")" && pwd)/$(basename "$adapter")
[ "$frames" -ge 3 ] || die "three hosts need three frames at least"

work=$(mktemp -d /tmp/lmd-bench-XXXXXX)
make_namespace_hosts "$work" "$cores"
cd "$work"
cp "$scene" CHESS.POV
# The camera goes round the board with the clock.
sed -i 's/^camera *{/camera { rotate <0, clock * 90, 0> /' CHESS.POV 2>/dev/null || true
export LMD_POVRAY=/usr/bin/povray PATH="$work/bin:$PATH" LMD_FILM=off
export XDG_CACHE_HOME="$work/cache"
width=${size%x*}
height=${size#*x}
hosts=$(IFS=,; echo "${logins[*]}")

# Best wall time of RUNS renders of all frames by the adapter, with the environment given.
best() {
  local options=$1 count=$2 best_time="" start took
  shift 2
  printf '%s' "$options" >LMD.CFG
  printf 'Final_Frame=%s\n' "$count" >CHESS.INI
  for _ in $(seq "$runs"); do
    rm -f CHESS[0-9]*.TGA
    start=$(date +%s.%N)
    env "$@" "$adapter" lmd.cfg 2>run.txt || { tail run.txt >&2; die "a render failed"; }
    took=$(calc "$(date +%s.%N) - $start")
    [ "$(ls CHESS[0-9]*.TGA | wc -l)" = "$count" ] || die "not $count frames: $(tail -3 run.txt)"
    if [ -z "$best_time" ] || [ "$(calc "$took < $best_time")" = 1 ]; then best_time=$took; fi
  done
  echo "$best_time"
}

# The floor: each host's namespace and cores render a third of the frames with POV-Ray itself.
together() {
  local options=$1 best_time="" start took i first last
  for _ in $(seq "$runs"); do
    start=$(date +%s.%N)
    for i in 0 1 2; do
      first=$((i * frames / 3 + 1))
      last=$(((i + 1) * frames / 3))
      ip netns exec "${namespaces[$i]}" taskset -c "$((i * cores))-$((i * cores + cores - 1))" \
        /usr/bin/povray "Final_Frame=$frames" "+sf$first" "+ef$last" $options "+ofloor$i.tga" \
        2>/dev/null &
    done
    wait
    took=$(calc "$(date +%s.%N) - $start")
    if [ -z "$best_time" ] || [ "$(calc "$took < $best_time")" = 1 ]; then best_time=$took; fi
  done
  rm -f floor*.tga
  echo "$best_time"
}

options=" +iCHESS.POV +oCHESS.TGA +w$width +h$height -a +q9 +ft -v -d -c -p"
floor_load=$(load)
floor=$(together " +iCHESS.POV +w$width +h$height -a +q9 +ft -v -d -c -p")
spread_load=$(load)
spread=$(best "$options" "$frames" LMD_SPREAD=always LMD_RENDER_HOSTS="$hosts")
grep -q "frames rendered on the hosts" run.txt || die "not spread: $(tail -3 run.txt)"
printf '%d frames of chess2.pov at %s: floor (three plain renders at once, a third of the frames each on one host'"'"'s %d cores) %.2f s (load %s); spread over 3 hosts %.2f s (load %s): %.2f of the floor (target 1.15)\n' \
  "$frames" "$size" "$cores" "$floor" "$floor_load" "$spread" "$spread_load" "$(calc "$spread / $floor")"
grep "frames rendered on the hosts" run.txt | sed 's/^povray adapter: /  /'

cheap=" +iCHESS.POV +oCHESS.TGA +w64 +h48 -a +q9 +ft -v -d -c -p"
cheap_load=$(load)
plain=$(best "$cheap" 3)
set_hosts=$(best "$cheap" 3 LMD_RENDER_HOSTS="$hosts")
printf '3 cheap frames (64x48) with LMD_RENDER_HOSTS set: %.2f s against %.2f s without: %.2f x (target 1.10; load %s)\n' \
  "$set_hosts" "$plain" "$(calc "$set_hosts / $plain")" "$cheap_load"
grep "not spread" run.txt | sed 's/^povray adapter: /  /' | head -n1
