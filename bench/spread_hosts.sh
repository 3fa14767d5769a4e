#!/usr/bin/env bash
# Spread renders over three real separate hosts against a plain render on one of them:
# each host a network namespace with its own sshd and home (a tmpfs over /root), pinned
# to cores of its own (5 each by default), as tests/support/namespace_hosts.h makes them. Prints:
#   - chess2.pov at WxH (default 1280x960): the plain render on CORES cores against the
#     spread render over the three hosts, and their ratio (target at most 0.45);
#   - three plain renders at once, one on each host's cores: the floor the machine allows;
#   - what a strip adds over ssh beyond a strip here (marginal, target at most 0.3 s), and
#     what a render over ssh pays once (the connection, sending the scene, the removal);
#   - a 320x240 render with LMD_RENDER_HOSTS set (rendered here: target at most 1.1 x plain).
# Each figure is the best of RUNS runs. Needs root (namespaces), povray, parallel, rsync,
# openssh-server, povray-examples.
# Usage: bench/spread_hosts.sh [path/to/adapter/povray] [WxH] [RUNS] [CORES]
set -euo pipefail
calc() { awk "BEGIN { print $* }"; }
die() { echo "spread_hosts.sh: $*" >&2; exit 1; }
root=$(cd "$(dirname "$0")/.." && pwd)
adapter=${1:-$root/build/release/adapter/povray}
size=${2:-1280x960}
runs=${3:-2}
cores=${4:-5}
scene=/usr/share/povray-3.7/scenes/advanced/chess2.pov
[ "$(id -u)" = 0 ] || die "needs root to make network namespaces"
[ -x "$adapter" ] || die "no program at $adapter (build it first)"
adapter=$(cd "$(dirname "$adapter")" && pwd)/$(basename "$adapter")
[ -f "$scene" ] || die "no $scene (package povray-examples)"
for program in parallel rsync /usr/sbin/sshd ip taskset; do
  command -v "$program" >/dev/null || die "no $program"
done
[ $((3 * cores)) -le "$(nproc)" ] || die "three hosts of $cores cores need $((3 * cores)) cores"

work=$(mktemp -d /tmp/lmd-bench-XXXXXX)
# shellcheck source=bench/namespace_hosts.sh
. "$root/bench/namespace_hosts.sh"
make_namespace_hosts "$work" "$cores"
# The plain render runs in the first host's namespace on its cores, as the hosts do.
plain_ns=${namespaces[0]}
plain_cores="0-$((cores - 1))"

cd "$work"
cp "$scene" CHESS.POV
export LMD_POVRAY=/usr/bin/povray PATH="$work/bin:$PATH"
# The adapter's cost records of this run stay in it, not in the user's cache.
export XDG_CACHE_HOME="$work/cache"
width=${size%x*}
height=${size#*x}

# Best wall time of RUNS runs of the adapter on OPTIONS, with the environment given.
best() {
  local options=$1 best_time="" start took
  shift
  printf '%s' "$options" >LMD.CFG
  for _ in $(seq "$runs"); do
    rm -f CHESS.TGA
    start=$(date +%s.%N)
    env "$@" "$adapter" lmd.cfg 2>run.txt || { tail run.txt >&2; die "a render failed"; }
    took=$(calc "$(date +%s.%N) - $start")
    [ -f CHESS.TGA ] || die "no picture: $(tail -3 run.txt)"
    if [ -z "$best_time" ] || [ "$(calc "$took < $best_time")" = 1 ]; then best_time=$took; fi
  done
  echo "$best_time"
}
hosts=$(IFS=,; echo "${logins[*]}")
options=" +iCHESS.POV +oCHESS.TGA +w$width +h$height -a +q9 +ft -v -d -c -p"
plain=$(best "$options" ip netns exec "$plain_ns" taskset -c "$plain_cores" env)
# Forced: with the plain render just recorded, auto would weigh it against this machine's
# own cores, not the one host's the plain render ran on.
spread=$(best "$options" LMD_SPREAD=always LMD_RENDER_HOSTS="$hosts")
strips=$(grep -o 'in [0-9]* strips' run.txt | head -n1)
printf 'chess2.pov %s: plain on %d cores %.2f s; spread over 3 hosts of %d cores %.2f s (%s): %.2f of plain\n' \
  "$size" "$cores" "$plain" "$cores" "$spread" "$strips" "$(calc "$spread / $plain")"

# What the machine gives at best: three plain renders at once, one on each host's cores
# in its namespace, as the strips run. Cores that share caches and memory slow each other,
# so a third of this time, not a third of the plain render, is the floor of a spread.
together() {
  local best_time="" start took i
  for _ in $(seq "$runs"); do
    start=$(date +%s.%N)
    for i in 0 1 2; do
      ip netns exec "${namespaces[$i]}" taskset -c "$((i * cores))-$((i * cores + cores - 1))" \
        /usr/bin/povray $options "+oCHESS$i.TGA" 2>/dev/null &
    done
    wait
    took=$(calc "$(date +%s.%N) - $start")
    if [ -z "$best_time" ] || [ "$(calc "$took < $best_time")" = 1 ]; then best_time=$took; fi
  done
  rm -f CHESS0.TGA CHESS1.TGA CHESS2.TGA
  echo "$best_time"
}
three=$(together)
printf 'three plain renders at once, one a host: %.2f s, so a spread can reach %.2f of plain at best (%.2f of that floor)\n' \
  "$three" "$(calc "$three / 3 / $plain")" "$(calc "$spread / ($three / 3)")"

# What a strip adds over ssh, and what a render pays once: on one host with one job slot a
# picture of 2 rows is 1 strip and one of 3 rows 2 strips, the same renders run here (':')
# too. ssh's extra time is fixed + strips x marginal; two strip counts give both.
# These renders take about half a second: best of 5 x RUNS, as their difference is small.
extra() {
  local rows=$1 here far runs=$((5 * runs))
  local options=" +iCHESS.POV +oCHESS.TGA +w64 +h$rows -a +q9 +ft -v -d -c -p"
  here=$(best "$options" LMD_SPREAD=always LMD_RENDER_HOSTS=":")
  grep -q "in $2 strips" run.txt || die "64x$rows is not $2 strips here: $(tail -3 run.txt)"
  far=$(best "$options" LMD_SPREAD=always LMD_RENDER_HOSTS="${logins[1]}")
  grep -q "in $2 strips" run.txt || die "64x$rows is not $2 strips over ssh: $(tail -3 run.txt)"
  calc "$far - $here"
}
one=$(extra 2 1)
two=$(extra 3 2)
printf 'a strip over ssh adds %.2f s (marginal); a render over ssh pays %.2f s once (ssh beyond here: %.2f s for 1 strip, %.2f s for 2)\n' \
  "$(calc "$two - $one")" "$(calc "2 * $one - $two")" "$one" "$two"

small=" +iCHESS.POV +oCHESS.TGA +w320 +h240 -a +q9 +ft -v -d -c -p"
small_plain=$(best "$small")
small_set=$(best "$small" LMD_RENDER_HOSTS="$hosts")
printf '320x240 with LMD_RENDER_HOSTS set: %.2f s against %.2f s plain: %.2f x\n' \
  "$small_set" "$small_plain" "$(calc "$small_set / $small_plain")"
